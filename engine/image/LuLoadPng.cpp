// PNG pictures through libpng. libpng reports errors with longjmp back into the two small
// functions that call it (no C++ object lives across those calls); the stream is read through a
// callback that never lets an exception into libpng.
#include "engine/image/LuImageLoad.h"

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
    int bitDepth = 0;
    int colourType = 0;
    size_t rowBytes = 0;
    int paletteCount = 0;
    png_colorp palette = nullptr;
};

// Reads the chunks before the image data and sets up 16 -> 8 bit reduction and interlace
// handling. False when libpng rejects the file.
bool ReadPngHeader(const PngReader& reader, PngHeader* header)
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
    header->bitDepth = png_get_bit_depth(png, info);
    header->colourType = png_get_color_type(png, info);
    if (header->bitDepth == 16) {
        png_set_strip_16(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    if (header->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_get_PLTE(png, info, &header->palette, &header->paletteCount);
    }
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

// Converts one decoded row to B, G, R, A pixels (alpha as the rules of the target format say)
// and, when asked, the file's own alpha values.
void RowToBgra(const PngHeader& h, const std::array<uint32_t, 256>& palette, const uint8_t* raw, bool keepAlpha,
               uint8_t opaque, uint8_t* bgra, uint8_t* mask)
{
    for (png_uint_32 x = 0; x < h.width; ++x) {
        uint8_t* p = bgra + x * 4;
        uint8_t fileAlpha = 255;
        if (h.colourType == PNG_COLOR_TYPE_PALETTE) {
            std::memcpy(p, &palette[raw[x]], 4);
            p[3] = opaque;
        } else if (h.colourType == PNG_COLOR_TYPE_RGB) {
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
    switch (h.colourType) {
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 0;
    }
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
    PngHeader h;
    const bool headerRead = ReadPngHeader(reader, &h);
    ThrowIfReadFailed(reader);
    if (!headerRead) {
        return false;
    }
    if (h.colourType == PNG_COLOR_TYPE_PALETTE && h.bitDepth != 8) {
        throw std::runtime_error("LoadPng Error:Bit Depth.Not Support");
    }
    if (h.colourType == PNG_COLOR_TYPE_GRAY) {
        throw std::runtime_error("LoadPng Error:GrayScale.Not Support");
    }
    if (h.colourType != PNG_COLOR_TYPE_PALETTE && h.colourType != PNG_COLOR_TYPE_RGB &&
        h.colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        return false;  // grey with alpha
    }
    if (h.width == 0 || h.height == 0 || uint64_t{h.width} * h.height > uint64_t(kLuMaxPicturePixels)) {
        return false;
    }
    const uint8_t opaque = LuFormatTakesOpaqueAlpha(format) ? 255 : 0;
    const bool keepAlpha = LuFormatTakesOpaqueAlpha(format);
    // Indices past the palette use entry 0.
    std::array<uint32_t, 256> palette{};
    for (int i = 0; i < 256 && h.paletteCount > 0; ++i) {
        const png_color& c = h.palette[i < h.paletteCount ? i : 0];
        palette[static_cast<size_t>(i)] = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
    }
    const size_t width = h.width;
    const size_t height = h.height;
    std::vector<uint8_t> raw;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> bgra;
    try {
        raw.resize(h.rowBytes * height);
        rows.resize(height);
        bgra.resize(width * 4);
        out.pixels.assign(width * height * static_cast<size_t>(bpp), 0);
        out.mask.assign(wantMask ? width * height : 0, 0);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("LoadPng MemoryAllocError");
    }
    for (size_t y = 0; y < height; ++y) {
        rows[y] = raw.data() + y * h.rowBytes;
    }
    const bool rowsRead = ReadPngRows(reader, rows.data());
    ThrowIfReadFailed(reader);
    if (!rowsRead) {
        return false;
    }
    for (size_t y = 0; y < height; ++y) {
        uint8_t* mask = wantMask ? out.mask.data() + y * width : nullptr;
        RowToBgra(h, palette, rows[y], keepAlpha, opaque, bgra.data(), mask);
        LuRowFromBgra(bgra.data(), out.pixels.data() + y * width * bpp, format, static_cast<int32_t>(width));
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.format = format;
    return true;
}
