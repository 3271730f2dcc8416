// Picture and mask loading: BMP, JPEG and PNG decoders over streams, and the operations that put
// decoded pictures into images and masks from a file system.
#pragma once

#include "engine/base/LuStr.h"
#include "engine/base/LuStream.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

#include <cstdint>
#include <memory>
#include <vector>

class LuFileSystem;

// The picture kind a file name's extension names (compared without regard to case).
enum LuImageKind : int32_t { kLuImageNone = 0, kLuImageBmp = 1, kLuImageJpeg = 2, kLuImagePng = 3 };
int32_t LuImageKindFromName(const char* name);

// Pictures larger than this are refused before anything is allocated for them.
constexpr int32_t kLuMaxPictureSide = 16384;
constexpr int64_t kLuMaxPicturePixels = int64_t{1} << 28;

// Pixel memory that is not cleared when it is made: decoders write every byte of it, so a picture
// whose file ends early never costs the time of clearing memory it will not use.
class LuPixelBuffer {
public:
    // False (nothing held) when the memory is not there.
    bool Allocate(size_t size);
    void clear();
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size_; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// A decoded picture: width x height pixels of `format`, top row first, rows of width x bytes
// per pixel with no padding. `mask` holds one alpha value per pixel when one was asked for.
// With a target image the rows go straight into the image instead (and `pixels` stays empty)
// when the whole picture fits there in the image's format; with a target mask the alpha values
// go straight into it the same way (and `mask` stays empty).
class LuDecodedPicture {
public:
    LuDecodedPicture() = default;
    ~LuDecodedPicture();
    LuDecodedPicture(const LuDecodedPicture&) = delete;
    LuDecodedPicture& operator=(const LuDecodedPicture&) = delete;
    LuDecodedPicture(LuDecodedPicture&& other) noexcept;
    LuDecodedPicture& operator=(LuDecodedPicture&&) = delete;

    // Asks for the rows to go into the image at (x, y); an image that is not created yet is
    // created at x + width by y + height once the size is known.
    void SetTarget(LuBaseImage* image, int32_t x, int32_t y);
    // Asks for the alpha values to go into the mask at the target image's (x, y), which must be
    // set first; a mask that is not created yet is created to fit as the image is.
    void SetMaskTarget(LuBaseAlpha* mask);
    // Decoders: the size is known. Throws std::runtime_error(failure) when memory is short or a
    // target cannot be created.
    void Begin(int32_t w, int32_t h, int32_t fmt, bool withMask, const char* failure);
    // The row to fill (width x bytes per pixel of the format; 1 byte a pixel for format 0).
    uint8_t* Row(int32_t y);
    uint8_t* MaskRow(int32_t y);
    // True when the rows went into the target image; its changed area is marked by EndTarget.
    bool WentToTarget() const { return direct_ || wentToTarget_; }
    // True when the alpha values went into the target mask.
    bool MaskWentToTarget() const { return maskDirect_ || maskWentToTarget_; }
    // Marks the image's changed area and lets both targets go.
    void EndTarget();

    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;  // 1-7, or 0 for a mask decoded by LoadAlpha
    LuPixelBuffer pixels;
    LuPixelBuffer mask;

private:
    // Creates the target mask to fit when needed and locks it when the picture fits there.
    bool BeginMaskTarget(const char* failure);

    LuBaseImage* target_ = nullptr;
    LuBaseAlpha* maskTarget_ = nullptr;
    int32_t targetX_ = 0;
    int32_t targetY_ = 0;
    bool direct_ = false;
    bool wentToTarget_ = false;
    bool maskDirect_ = false;
    bool maskWentToTarget_ = false;
    size_t rowBytes_ = 0;
};

// The decoders read from the stream's current position. They answer false for what they do
// not load (a format outside 1-7, an unsupported bit depth, a picture over the size limits, a
// file the PNG or JPEG library rejects) and throw std::runtime_error for short reads and
// allocation failures. Opaque pictures get alpha 255 in formats 4 and 7 and 0 otherwise.
// BMP with a 12- to 124-byte info header: 1, 4, 8, 16, 24 and 32 bits per pixel, RLE8 and RLE4
// compression, bit-field masks, bottom-up or top-down rows, pixel data at the header's offset.
// Pictures whose data cannot hold what the header claims are refused before any allocation.
bool LoadBmp(LuStream& stream, int32_t format, LuDecodedPicture& out);
bool LoadJpeg(LuStream& stream, int32_t format, LuDecodedPicture& out);
// Every PNG libpng reads: grey, grey with alpha, palette (with transparency), RGB, RGBA, 1 to 16
// bits a sample, interlaced or not. Alpha (also from a transparency chunk) is kept in formats 4
// and 7. With wantMask the mask receives each pixel's alpha (255 for files without alpha).
bool LoadPng(LuStream& stream, int32_t format, LuDecodedPicture& out, bool wantMask);
// 4 for a PNG with alpha (its own channel or a transparency chunk), 1 for a palette PNG without,
// 3 for the others, 0 when it is not a PNG; reads the header only.
int32_t PngBytesPerPixel(LuStream& stream);
// A BMP of up to 8 bits per pixel (plain or RLE) as a mask: each colour becomes the grey
// (B + G + R) / 3.
bool LoadAlpha(LuStream& stream, LuDecodedPicture& out);

// Decodes a picture of `kind` into the image at (x, y), creating the image (and the mask, filled
// from a PNG's alpha) at x + width by y + height when it is not created yet; an image already
// created keeps its size and the picture is clipped. Never throws; false on any failure.
bool LoadImageFromStream(LuBaseImage& image, int32_t kind, LuStream& stream, int32_t x, int32_t y,
                         LuBaseAlpha* mask);
// The same from a file system; a name without a picture extension answers false.
bool LoadImageFile(LuBaseImage& image, const LuStrA& name, int32_t x, int32_t y, LuFileSystem& files,
                   LuBaseAlpha* mask);
// A new image in the screen's bytes per pixel, plus a mask for PNG files with alpha. On failure
// both outputs are empty.
bool CreateImageFromFile(const LuStrA& name, LuFileSystem& files, std::unique_ptr<LuImage>& image,
                         std::unique_ptr<LuAlpha>& mask);
// An 8-bit BMP into the mask at (x, y), creating it at x + width by y + height when needed.
bool LoadMaskFile(LuBaseAlpha& mask, const LuStrA& name, LuFileSystem& files, int32_t x, int32_t y);
bool LoadMaskFromStream(LuBaseAlpha& mask, LuStream& stream, int32_t x, int32_t y);
