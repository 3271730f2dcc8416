// Pictures made by an editor library decode to exactly what that library decodes from them, and
// run-length BMPs decode as their format says.
#include "ImageTestSupport.h"

#include "engine/image/LuImageLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace image_test;

namespace {

// Checks the image loader against reference decodes. Each PNG or BMP in the variants directory is
// decoded into the A888 format and compared byte for byte with a sibling .rgba file. Hand-built
// run-length BMPs are decoded and read back as colour-table indices. ReadAll loads whole files and
// DecodeRgba turns a decoded picture into R, G, B, A bytes. RleBmp wraps given pixel data in a BMP
// with a fixed 16-entry table, and Indices recovers each pixel's table index from its green byte.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decodes into a fresh format-7 picture (B, G, R, A) and answers its pixels as R, G, B, A.
bool DecodeRgba(const std::vector<uint8_t>& file, int32_t kind, int32_t& w, int32_t& h, std::vector<uint8_t>& rgba)
{
    LuMemoryStream stream;
    Fill(stream, file);
    LuImage image;
    // The format is set before loading so the decoder writes four-byte pixels, the layout the
    // shifts below unpack.
    image.SetFormat(kLuFormatA888);
    if (!LoadImageFromStream(image, kind, stream, 0, 0, nullptr))
        return false;
    w = image.Width();
    h = image.Height();
    rgba.clear();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = image.GetPixel(x, y);
            // Alpha sits in the top byte and blue in the low byte, so a pixel 0x80112233 is
            // emitted as R 0x11, G 0x22, B 0x33, A 0x80, the order of the .rgba file.
            rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    }
    return true;
}

TEST(ImageVariants, EditorPicturesDecodeAsTheEditorLibraryDecodesThem)
{
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LUCENT_IMAGE_VARIANTS)) {
        const std::filesystem::path path = entry.path();
        const std::string ext = path.extension().string();
        if (ext != ".png" && ext != ".bmp")
            continue;
        SCOPED_TRACE(path.filename().string());
        // The reference holds width and height as two 32-bit values in host byte order, then R, G,
        // B, A bytes; a missing file reads as empty and fails the size check.
        const std::vector<uint8_t> reference = ReadAll(path.string() + ".rgba");
        ASSERT_GE(reference.size(), 8u);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> got;
        ASSERT_TRUE(DecodeRgba(ReadAll(path), ext == ".png" ? kLuImagePng : kLuImageBmp, w, h, got));
        uint32_t rw = 0, rh = 0;
        std::memcpy(&rw, reference.data(), 4);
        std::memcpy(&rh, reference.data() + 4, 4);
        EXPECT_EQ(uint32_t(w), rw);
        EXPECT_EQ(uint32_t(h), rh);
        // The four-iterator std::equal also fails when the byte counts differ, so an extra or
        // missing row cannot pass.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin() + 8, reference.end()));
        ++checked;
    }
    // A floor on the count stops an empty or misnamed directory from passing with nothing checked.
    EXPECT_GE(checked, 15);
}

std::vector<uint8_t> RleBmp(int32_t w, int32_t h, int bits, uint32_t compression, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> table;
    for (int i = 0; i < 16; ++i)
        table.insert(table.end(), {uint8_t(i * 16), uint8_t(i), uint8_t(255 - i), 0});
    std::vector<uint8_t> f = {'B', 'M'};
    // A 14-byte file header, a 40-byte info header and 16 four-byte table entries put the pixel
    // data at byte 118.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size());
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            f.push_back(uint8_t(v >> (8 * k)));
    };
    // put32 writes little-endian, as BMP fields are stored; this first field is the whole file
    // size.
    put32(offset + static_cast<uint32_t>(data.size()));
    put32(0);
    put32(offset);
    put32(40);
    put32(static_cast<uint32_t>(w));
    // A positive height makes the picture bottom-up, so the first data row is the bottom row of
    // the result.
    put32(static_cast<uint32_t>(h));
    // Plane count 1, then the bits per pixel, each a 16-bit field.
    f.insert(f.end(), {1, 0, uint8_t(bits), 0});
    // 1 selects 8-bit run-length data and 2 selects 4-bit, the two values the cases pass.
    put32(compression);
    put32(static_cast<uint32_t>(data.size()));
    put32(2835);
    put32(2835);
    // Sixteen table entries in use, matching the table written after the header.
    put32(16);
    put32(0);
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// The colour-table index of each pixel, top row first (the table above maps index i to blue
// i * 16, green i, red 255 - i).
std::string Indices(const std::vector<uint8_t>& rgba, int32_t w, int32_t h)
{
    std::string rows;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            rows += static_cast<char>('0' + rgba[(size_t(y) * w + x) * 4 + 1]);
        rows += y + 1 < h ? "|" : "";
    }
    return rows;
}

TEST(ImageVariants, RunLengthBmpsFollowTheirEscapes)
{
    struct Case {
        const char* what;
        int32_t w, h;
        int bits;
        uint32_t compression;
        std::vector<uint8_t> data;
        const char* rows;  // top row first
    };
    // First case, bottom row first: 3,1 and 2,4 give 1 1 1 4 4 and 0,0 ends the line; 0,3 is a
    // literal 5 6 7 padded to even length, 2,2 adds 2 2, 0,0 ends the line; 0,2,2,1 moves 2 right
    // and 1 up to x 2 of the top row, where 1,3 writes one 3; 0,1 ends the picture and unwritten
    // pixels stay index 0.
    const Case cases[] = {
        {"rle8 runs, literal, delta, end of picture", 7, 4, 8, 1,
         {3, 1, 2, 4, 0, 0, 0, 3, 5, 6, 7, 0, 2, 2, 0, 0, 0, 2, 2, 1, 1, 3, 0, 1},
         "0030000|0000000|5672200|1114400"},
        {"rle8 run past the row end is cut", 3, 1, 8, 1, {9, 4, 0, 1}, "444"},
        {"rle4 nibble runs and an odd literal", 6, 3, 4, 2, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 0, 0, 1},
         "000000|345660|121210"},
    };
    // In the rle4 case 5,0x12 alternates the two nibbles as 1 2 1 2 1, and the literal 0,3 takes
    // three nibbles 3 4 5 from the bytes 0x34 0x50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(DecodeRgba(RleBmp(c.w, c.h, c.bits, c.compression, c.data), kLuImageBmp, w, h, rgba));
        EXPECT_EQ(Indices(rgba, w, h), c.rows);
    }
    // Data that ends before the end-of-picture mark is a short file.
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(DecodeRgba(RleBmp(4, 2, 8, 1, {4, 1, 0, 0}), kLuImageBmp, w, h, rgba));
}

}  // namespace
