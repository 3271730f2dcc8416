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

// A decoded picture: width x height pixels of `format`, top row first, rows of width x bytes
// per pixel with no padding. `mask` holds one alpha value per pixel when one was asked for.
struct LuDecodedPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;  // 1-7, or 0 for a mask decoded by LoadAlpha
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
};

// The decoders read from the stream's current position. They answer false for what they do
// not load (a format outside 1-7, an unsupported bit depth, a picture over the size limits, a
// file the PNG or JPEG library rejects) and throw std::runtime_error for short reads and
// allocation failures. Opaque pictures get alpha 255 in formats 4 and 7 and 0 otherwise.
// 8-bit or 24-bit bottom-up BMP with a 40-byte info header; pixel data right after the colours.
bool LoadBmp(LuStream& stream, int32_t format, LuDecodedPicture& out);
bool LoadJpeg(LuStream& stream, int32_t format, LuDecodedPicture& out);
// RGB, RGBA or 8-bit palette PNG; RGBA keeps its alpha in formats 4 and 7. With wantMask the
// mask receives each pixel's alpha (255 for files without alpha).
bool LoadPng(LuStream& stream, int32_t format, LuDecodedPicture& out, bool wantMask);
// 1 for a palette PNG, 3 for RGB, 4 for RGBA, 0 otherwise; reads the header only.
int32_t PngBytesPerPixel(LuStream& stream);
// An 8-bit BMP as a mask: each colour becomes the grey (B + G + R) / 3.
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
