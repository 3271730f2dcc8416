// PNG pictures through libpng. libpng reports errors with longjmp back into the two small
// functions that call it (no C++ object lives across those calls); the stream is read through a
// callback that never lets an exception into libpng.
#include "engine/image/LuImageLoad.h"

#include "engine/image/LuDecodeRows.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

struct PngInput {
    LuStream* stream = nullptr;
    bool readFailed = false;
};

void ReadCallback(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        complete = length <= 0x7FFFFFFF &&
                   input->stream->Read(data, static_cast<int32_t>(length)) == static_cast<int32_t>(length);
    } catch (...) {
        complete = false;
    }
    if (!complete) {
        input->readFailed = true;
        png_error(png, "short read");
    }
}

void ErrorCallback(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

// Owns the libpng read structures.
class PngReader {
public:
    explicit PngReader(LuStream& stream)
    {
        input_.stream = &stream;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
        }
        if (info_ != nullptr) {
            png_set_read_fn(png_, &input_, ReadCallback);
            png_set_user_limits(png_, kLuMaxPictureSide, kLuMaxPictureSide);
        }
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool Ready() const { return info_ != nullptr; }
    bool ReadFailed() const { return input_.readFailed; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    PngInput input_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int fileColourType = 0;  // as the file says
    bool fileHasAlpha = false;  // an alpha channel or a transparency chunk
    bool interlaced = false;
    int channels = 0;  // after the transformations: 1 (palette index), 3 (RGB) or 4 (RGBA)
    size_t rowBytes = 0;
    // Palette files: B, G, R, A of every index (the transparency chunk's alpha, 255 without);
    // indices past the palette take entry 0.
    std::array<uint8_t, 256 * 4> palette{};
};

void ReadPalette(png_structp png, png_infop info, PngHeader* header)
{
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    for (int i = 0; i < 256 && count > 0; ++i) {
        const int entry = i < count ? i : 0;
        uint8_t* p = &header->palette[static_cast<size_t>(i) * 4];
        p[0] = colours[entry].blue, p[1] = colours[entry].green, p[2] = colours[entry].red;
        p[3] = alpha != nullptr && entry < alphaCount ? alpha[entry] : 255;
    }
}

// Reads the chunks before the image data and sets up the transformations that turn every kind
// of PNG into 8-bit RGB or RGBA: palettes and grey expanded, transparency chunks made alpha,
// 16-bit samples cut to 8. False when libpng rejects the file.
// With a filler (0..255) the rows come out as B, G, R, A, the filler standing in for the alpha
// of files without any.
bool ReadPngHeader(const PngReader& reader, PngHeader* header, int filler = -1)
{
    png_structp png = reader.Png();
    png_infop info = reader.Info();
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    header->fileColourType = png_get_color_type(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->fileHasAlpha = (header->fileColourType & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    header->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    const bool palette = header->fileColourType == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        // Indices are mapped here, not by libpng, so that indices past the palette show entry 0.
        if (bitDepth < 8)
            png_set_packing(png);
        ReadPalette(png, info, header);
    }
    if ((header->fileColourType & PNG_COLOR_MASK_COLOR) == 0) {
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (trns && !palette) {
        png_set_tRNS_to_alpha(png);
    }
    if (header->interlaced) {
        png_set_interlace_handling(png);
    }
    if (filler >= 0 && !palette) {
        png_set_bgr(png);
        if (!header->fileHasAlpha)
            png_set_filler(png, static_cast<png_uint_32>(filler), PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    header->channels = png_get_channels(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return palette ? header->channels == 1 : header->channels == 3 || header->channels == 4;
}

// Decodes the next row (non-interlaced files) into `row`.
bool ReadPngRow(const PngReader& reader, png_bytep row)
{
    png_structp png = reader.Png();
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_row(png, row, nullptr);
    return true;
}

// Decodes every row into the given row pointers.
bool ReadPngRows(const PngReader& reader, png_bytepp rows)
{
    png_structp png = reader.Png();
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

bool HasPngSignature(LuStream& stream)
{
    png_byte signature[8];
    return stream.Read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

void ThrowIfReadFailed(const PngReader& reader)
{
    if (reader.ReadFailed()) {
        throw std::runtime_error("Png Error. Read Error.");
    }
}

// Converts one decoded RGB or RGBA row to B, G, R, A pixels (alpha as the rules of the target
// format say) and, when asked, the file's own alpha values.
void RowToBgra(const PngHeader& h, const uint8_t* raw, bool keepAlpha, uint8_t opaque, uint8_t* bgra, uint8_t* mask)
{
    for (png_uint_32 x = 0; x < h.width; ++x) {
        uint8_t* p = bgra + x * 4;
        uint8_t fileAlpha = 255;
        if (h.channels == 1) {
            const uint8_t* e = &h.palette[static_cast<size_t>(raw[x]) * 4];
            p[0] = e[0], p[1] = e[1], p[2] = e[2];
            fileAlpha = e[3];
            p[3] = !h.fileHasAlpha ? opaque : keepAlpha ? fileAlpha : 0;
        } else if (h.channels == 3) {
            p[0] = raw[x * 3 + 2], p[1] = raw[x * 3 + 1], p[2] = raw[x * 3];
            p[3] = opaque;
        } else {
            p[0] = raw[x * 4 + 2], p[1] = raw[x * 4 + 1], p[2] = raw[x * 4];
            fileAlpha = raw[x * 4 + 3];
            p[3] = keepAlpha ? fileAlpha : 0;
        }
        if (mask != nullptr) {
            mask[x] = fileAlpha;
        }
    }
}

// Deflate packs at most about 1032 bytes into one: a file shorter than that share of its rows
// cannot hold the picture its header claims.
bool DataCanHoldRows(LuStream& stream, const PngHeader& h)
{
    const int64_t size = stream.GetSize();
    const int64_t position = stream.GetPosition();
    if (size < 0 || position < 0)
        return true;
    const int64_t rows = (static_cast<int64_t>(h.width) * 4 + 1) * h.height / 8;  // at least 1 bit a pixel
    return (size - position) * 1032 + 4096 >= rows;
}

}  // namespace

int32_t PngBytesPerPixel(LuStream& stream)
{
    if (!HasPngSignature(stream)) {
        return 0;
    }
    PngReader reader(stream);
    PngHeader h;
    if (!reader.Ready() || !ReadPngHeader(reader, &h)) {
        return 0;
    }
    if (h.fileHasAlpha) {
        return 4;
    }
    return h.fileColourType == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
}

bool LoadPng(LuStream& stream, int32_t format, LuDecodedPicture& out, bool wantMask)
{
    const int32_t bpp = LuFormatBytes(format);
    if (bpp == 0 || !HasPngSignature(stream)) {
        return false;
    }
    PngReader reader(stream);
    if (!reader.Ready()) {
        throw std::runtime_error("LoadPng MemoryAllocError");
    }
    const uint8_t opaque = LuFormatTakesOpaqueAlpha(format) ? 255 : 0;
    const bool keepAlpha = LuFormatTakesOpaqueAlpha(format);
    // Four-byte formats are decoded by libpng straight into the picture's rows.
    bool bgraOut = bpp == 4;
    PngHeader h;
    const bool headerRead = ReadPngHeader(reader, &h, bgraOut ? opaque : -1);
    ThrowIfReadFailed(reader);
    if (!headerRead) {
        return false;
    }
    if (h.width == 0 || h.height == 0 || uint64_t{h.width} * h.height > uint64_t(kLuMaxPicturePixels) ||
        !DataCanHoldRows(stream, h)) {
        return false;
    }
    bgraOut = bgraOut && h.channels == 4;  // palette indices are mapped through a row buffer
    const size_t width = h.width;
    const size_t height = h.height;
    // Interlaced files need every row at once; the others are read one row at a time.
    LuPixelBuffer raw;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> bgra;
    try {
        if (!bgraOut && !raw.Allocate(h.rowBytes * (h.interlaced ? height : 1))) {
            throw std::bad_alloc();
        }
        bgra.resize(bgraOut || bpp == 4 ? 0 : width * 4);
        rows.resize(h.interlaced ? height : 0);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("LoadPng MemoryAllocError");
    }
    out.Begin(static_cast<int32_t>(width), static_cast<int32_t>(height), format, wantMask, "LoadPng MemoryAllocError");
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = bgraOut ? out.Row(static_cast<int32_t>(y)) : raw.data() + y * h.rowBytes;
    }
    if (h.interlaced) {
        const bool rowsRead = ReadPngRows(reader, rows.data());
        ThrowIfReadFailed(reader);
        if (!rowsRead) {
            return false;
        }
    }
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = out.Row(static_cast<int32_t>(y));
        uint8_t* source = h.interlaced ? rows[y] : bgraOut ? row : raw.data();
        if (!h.interlaced) {
            const bool rowRead = ReadPngRow(reader, source);
            ThrowIfReadFailed(reader);
            if (!rowRead) {
                return false;
            }
        }
        uint8_t* mask = wantMask ? out.MaskRow(static_cast<int32_t>(y)) : nullptr;
        if (!bgraOut) {
            // Four-byte pictures take the converted pixels as they are, straight into the row.
            if (bpp == 4) {
                RowToBgra(h, source, keepAlpha, opaque, row, mask);
                continue;
            }
            RowToBgra(h, source, keepAlpha, opaque, bgra.data(), mask);
            LuRowFromBgra(bgra.data(), row, format, static_cast<int32_t>(width));
            continue;
        }
        if (mask != nullptr) {
            if (h.fileHasAlpha)
                LuFourthBytes(row, mask, width);
            else
                std::memset(mask, 255, width);
        }
        if (h.fileHasAlpha && !keepAlpha) {
            LuClearFourthBytes(row, width);
        }
    }
    return true;
}
