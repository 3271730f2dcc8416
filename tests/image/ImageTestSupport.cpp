/*
 * Builds inputs for the image tests. It fills images and masks with seeded random content through
 * Row, takes row-by-row byte snapshots, loads memory streams, and encodes small BMP, PNG and JPEG
 * files in memory with libpng, zlib and libjpeg. A failed create or PNG encode throws
 * std::runtime_error, so a broken fixture stops the test instead of feeding it an empty input.
 */
#include "ImageTestSupport.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

#include <jpeglib.h>

#include <cstring>
#include <stdexcept>

namespace image_test {

// The output depends only on the generator's state, so a fixed seed gives the same bytes on every
// run.
std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) {
        b = static_cast<uint8_t>(byte(rng));
    }
    return out;
}

void MakeImage(LuImage& image, int32_t format, int32_t w, int32_t h, std::mt19937& rng)
{
    image.SetFormat(format);
    image.SetSize(w, h);
    if (!image.Create()) {
        throw std::runtime_error("test image not created");
    }
    // Only Width × BytesPerPixel bytes per row are written, so stride padding keeps whatever
    // Create left there.
    const int32_t bpp = image.BytesPerPixel();
    for (int32_t y = 0; y < h; ++y) {
        const std::vector<uint8_t> row = RandomBytes(static_cast<size_t>(w * bpp), rng);
        std::memcpy(image.Row(y), row.data(), row.size());
    }
}

// Each step picks from ten kinds. Two of them (20%) write a run of 0 or 255, 1 to 40 long and cut
// at the row end. Two more (20%) write one value from kEdges. The other six (60%) write one random
// byte.
void MakeMask(LuAlpha& mask, int32_t w, int32_t h, std::mt19937& rng)
{
    mask.SetSize(w, h);
    if (!mask.Create()) {
        throw std::runtime_error("test mask not created");
    }
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> runLength(1, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    static const uint8_t kEdges[] = {0, 1, 127, 128, 129, 254, 255};
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = mask.Row(y);
        for (int32_t x = 0; x < w;) {
            const int kind = pick(rng);
            if (kind < 2) {  // a run of fully clear or fully opaque values
                const int32_t n = std::min(w - x, runLength(rng));
                std::memset(row + x, kind == 0 ? 0 : 255, static_cast<size_t>(n));
                x += n;
            } else if (kind < 4) {
                // A random byte modulo the 7 entries picks an edge value.
                row[x++] = kEdges[static_cast<size_t>(byte(rng)) % sizeof kEdges];
            } else {
                row[x++] = static_cast<uint8_t>(byte(rng));
            }
        }
    }
}

// Concatenates only the visible bytes of each row through Row, so images with different padding or
// stride sign compare equal when their pixels match.
std::vector<uint8_t> Bytes(LuBaseImage& image)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = static_cast<size_t>(image.Width()) * image.BytesPerPixel();
    for (int32_t y = 0; y < image.Height(); ++y) {
        out.insert(out.end(), image.Row(y), image.Row(y) + rowBytes);
    }
    return out;
}

std::vector<uint8_t> Bytes(LuBaseAlpha& mask)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < mask.Height(); ++y) {
        out.insert(out.end(), mask.Row(y), mask.Row(y) + mask.Width());
    }
    return out;
}

void Fill(LuMemoryStream& stream, const std::vector<uint8_t>& bytes)
{
    // Truncating first makes the stream hold exactly these bytes. An empty vector skips Write and
    // leaves an empty stream.
    stream.SetSize(0);
    if (!bytes.empty()) {
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    stream.Rewind();
}

namespace {

// Writes the value low byte first, as BMP headers need.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Writes the 14-byte file header and then a 40-byte info header, 54 bytes in all. Compression and
// image size are 0, and the height is positive, which in BMP means the rows are stored bottom-up.
std::vector<uint8_t> BmpHeaders(int32_t w, int32_t h, int bits, uint32_t colorsUsed, uint32_t dataOffset)
{
    std::vector<uint8_t> v = {'B', 'M'};
    Put32(v, 0);  // file size: not consulted
    Put32(v, 0);
    Put32(v, dataOffset);
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    Put32(v, static_cast<uint32_t>(h));
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(bits));
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, colorsUsed);
    Put32(v, 0);
    return v;
}

}  // namespace

std::vector<uint8_t> Bmp24(int32_t w, int32_t h, const std::vector<uint8_t>& bgr)
{
    // Rows are padded to a multiple of 4 bytes. For example, a width of 3 gives 9 + 3 = 12, which
    // & ~3 keeps at 12, and a width of 5 gives 18 → 20.
    std::vector<uint8_t> v = BmpHeaders(w, h, 24, 0, 54);
    const int32_t rowBytes = (w * 3 + 3) & ~3;
    // The source is top row first, so it is walked from the last row to match the bottom-up
    // layout.
    for (int32_t y = h - 1; y >= 0; --y) {
        const size_t start = v.size();
        v.insert(v.end(), bgr.begin() + y * w * 3, bgr.begin() + (y + 1) * w * 3);
        v.resize(start + static_cast<size_t>(rowBytes), 0xEE);  // padding bytes are never read as pixels
    }
    return v;
}

std::vector<uint8_t> Bmp8(int32_t w, int32_t h, const std::vector<uint8_t>& indices,
                          const std::vector<uint8_t>& palette, uint32_t colorsUsed)
{
    // Pixel data starts after the 54 header bytes and the palette, so a palette of n 4-byte
    // entries puts it at 54 + 4n.
    std::vector<uint8_t> v = BmpHeaders(w, h, 8, colorsUsed, static_cast<uint32_t>(54 + palette.size()));
    v.insert(v.end(), palette.begin(), palette.end());
    const int32_t rowBytes = (w + 3) & ~3;
    for (int32_t y = h - 1; y >= 0; --y) {
        const size_t start = v.size();
        v.insert(v.end(), indices.begin() + y * w, indices.begin() + (y + 1) * w);
        v.resize(start + static_cast<size_t>(rowBytes), 0);
    }
    return v;
}

namespace {

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    // The io pointer set in Png is the output vector, so each write appends to it.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush because every write goes straight into the vector.
void PngFlush(png_structp) {}

bool EncodePng(png_structp png, png_infop info, const PngFixture& fixture, png_bytepp rows)
{
    // libpng reports errors by jumping back here, which turns any encode error into a false
    // return.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.w), static_cast<png_uint_32>(fixture.h), fixture.bitDepth,
                 fixture.colourType, fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Groups the flat bytes into R, G, B triples and drops any incomplete trailing triple. The
    // PLTE chunk is written only if a full triple exists.
    for (size_t i = 0; i + 2 < fixture.paletteRgb.size(); i += 3) {
        palette.push_back({fixture.paletteRgb[i], fixture.paletteRgb[i + 1], fixture.paletteRgb[i + 2]});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<uint8_t> Png(const PngFixture& fixture)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    // Assumes samples holds h rows of equal length, and the row length is taken from that.
    const size_t rowBytes = fixture.samples.size() / static_cast<size_t>(fixture.h);
    std::vector<png_bytep> rows(static_cast<size_t>(fixture.h));
    for (int32_t y = 0; y < fixture.h; ++y) {
        // libpng takes non-const row pointers even though writing only reads from them.
        rows[static_cast<size_t>(y)] = const_cast<uint8_t*>(fixture.samples.data()) + y * rowBytes;
    }
    const bool ok = EncodePng(png, info, fixture, rows.data());
    // The structs are destroyed before the throw, so they are freed on both paths.
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        throw std::runtime_error("test PNG not written");
    }
    return out;
}

// A chunk is a 4-byte big-endian length, a 4-byte type, the data and then the CRC. The CRC covers
// the type and data. For IHDR at offset 8 with length 13, the CRC covers 17 bytes from offset 12
// and is stored at offset 29.
void FixPngCrc(std::vector<uint8_t>& png, size_t chunkOffset)
{
    const uint8_t* p = png.data() + chunkOffset;
    const uint32_t length = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    const uLong crc = crc32(0, p + 4, 4 + length);
    uint8_t* c = png.data() + chunkOffset + 8 + length;
    c[0] = static_cast<uint8_t>(crc >> 24);
    c[1] = static_cast<uint8_t>(crc >> 16);
    c[2] = static_cast<uint8_t>(crc >> 8);
    c[3] = static_cast<uint8_t>(crc);
}

std::vector<uint8_t> Jpeg(int32_t w, int32_t h, const std::vector<uint8_t>& samples, int components, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets buffer and size when compression finishes.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    // The colour space must be set before jpeg_set_defaults, because the defaults depend on it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are packed with no padding, so row y starts at y × w × components.
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) + info.next_scanline * w * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    // The mem destination buffer is malloc'd, so it is freed here after its bytes are copied into
    // the returned vector.
    std::free(buffer);
    return out;
}

}  // namespace image_test
