// Picture, mask and animation-table loading from small files made in the test, and refusal of
// broken ones without a crash or an exception.
#include "ImageTestSupport.h"

#include "engine/image/LuAnimeTable.h"
#include "engine/image/LuImageLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace image_test;

namespace {

// B, G, R of a w x h picture whose pixel (x, y) is easy to recognise.
std::vector<uint8_t> Pattern(int32_t w, int32_t h)
{
    // Pixel (x, y) has B 10x + 1, G 20y + 2 and R 200 - x - y. For example, (2, 1) gives 21, 22,
    // 197. Each value fits a byte for the small sizes used here.
    std::vector<uint8_t> bgr;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            bgr.push_back(static_cast<uint8_t>(10 * x + 1));
            bgr.push_back(static_cast<uint8_t>(20 * y + 2));
            bgr.push_back(static_cast<uint8_t>(200 - x - y));
        }
    }
    return bgr;
}

uint32_t PatternArgb(int32_t x, int32_t y, uint32_t alpha)
{
    // The same pixel packed from the high byte down as alpha, red, green, blue. Loaded pixels are
    // compared against this layout.
    return alpha << 24 | uint32_t(200 - x - y) << 16 | uint32_t(20 * y + 2) << 8 | uint32_t(10 * x + 1);
}

// Picks the loader by kind, and any kind other than BMP or JPEG goes to PNG. `wantMask` only
// reaches the PNG loader. A failure throws, so an uncaught exception fails the test, and callers
// can use the result directly.
LuDecodedPicture Decode(const std::vector<uint8_t>& file, int32_t kind, int32_t format, bool wantMask = false)
{
    LuMemoryStream stream;
    Fill(stream, file);
    LuDecodedPicture out;
    const bool ok = kind == kLuImageBmp    ? LoadBmp(stream, format, out)
                    : kind == kLuImageJpeg ? LoadJpeg(stream, format, out)
                                           : LoadPng(stream, format, out, wantMask);
    if (!ok) {
        throw std::runtime_error("not loaded");
    }
    return out;
}

std::vector<uint8_t> Vec(const LuPixelBuffer& b)
{
    return std::vector<uint8_t>(b.data(), b.data() + b.size());
}

// Rows are packed at width × bytes-per-pixel with no padding. For example, (2, 1) in a 3-wide
// 4-byte picture starts at byte (1 × 3 + 2) × 4 = 20.
uint32_t PixelAt(const LuDecodedPicture& p, int32_t x, int32_t y)
{
    const int32_t bpp = LuFormatBytes(p.format);
    return LuLoadPixel(p.pixels.data() + (static_cast<size_t>(y) * p.width + x) * bpp, bpp);
}

// Loads through the never-throwing path into a fresh image of `format`.
bool LoadsInto(const std::vector<uint8_t>& file, int32_t kind, int32_t format = 6)
{
    // Unlike Decode, this path reports failure as false. That lets the broken-file cases be
    // checked with EXPECT_FALSE.
    LuMemoryStream stream;
    Fill(stream, file);
    LuImage image;
    image.SetFormat(format);
    return LoadImageFromStream(image, kind, stream, 0, 0, nullptr);
}

// Colour type 2 stores R, G, B in that order. The samples are the red, green and blue bytes of
// PatternArgb, so the decoded pixels can be checked against PatternArgb.
PngFixture RgbPng(int32_t w, int32_t h)
{
    PngFixture fixture;
    fixture.w = w;
    fixture.h = h;
    fixture.colourType = 2;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = PatternArgb(x, y, 0);
            fixture.samples.insert(fixture.samples.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    }
    return fixture;
}

TEST(ImageLoad, Bmp24ReadsPaddedBottomUpRowsIntoEveryFormat)
{
    // Each row holds 3 pixels × 3 bytes = 9 bytes, padded to a multiple of 4 (12). Two rows follow
    // the 54-byte headers.
    const std::vector<uint8_t> file = Bmp24(3, 2, Pattern(3, 2));
    EXPECT_EQ(file.size(), 54u + 2 * 12);  // 9 pixel bytes and 3 padding bytes a row
    // Formats 6 and 7 have a fourth byte, which is 0 in format 6 and 255 in format 7. Format 5 has
    // no alpha byte, so it is compared with alpha 0.
    for (int32_t format : {5, 6, 7}) {
        const LuDecodedPicture p = Decode(file, kLuImageBmp, format);
        ASSERT_EQ(p.width, 3);
        ASSERT_EQ(p.height, 2);
        const uint32_t alpha = format == 7 ? 255 : 0;
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 3; ++x) {
                EXPECT_EQ(PixelAt(p, x, y), format == 5 ? PatternArgb(x, y, 0) : PatternArgb(x, y, alpha));
            }
        }
    }
    // Format 1 packs colours differently, so the expected value comes from LuColourToPixel, not
    // from a literal.
    const LuDecodedPicture p565 = Decode(file, kLuImageBmp, 1);
    EXPECT_EQ(PixelAt(p565, 2, 1), LuColourToPixel(PatternArgb(2, 1, 0), 1));
}

TEST(ImageLoad, Bmp8MapsIndicesThroughItsColourTable)
{
    std::vector<uint8_t> palette(256 * 4);
    for (int i = 0; i < 256; ++i) {
        // BMP table entries are B, G, R, reserved. Entry i is therefore blue i, green 0x40 and red
        // 0x80.
        palette[i * 4] = static_cast<uint8_t>(i), palette[i * 4 + 1] = 0x40, palette[i * 4 + 2] = 0x80;
    }
    const std::vector<uint8_t> indices = {0, 7, 255, 9, 3, 1};
    const LuDecodedPicture full = Decode(Bmp8(3, 2, indices, palette, 0), kLuImageBmp, 6);  // 0 means 256
    // Pixel (2, 0) is index 255, giving blue 0xFF. Pixel (0, 1) is index 9, the first index of the
    // second row.
    EXPECT_EQ(PixelAt(full, 2, 0), 0x008040FFu);
    EXPECT_EQ(PixelAt(full, 0, 1), 0x00804009u);

    // Two colours only: indices past the table take entry 0.
    const std::vector<uint8_t> two = {0x10, 0x20, 0x30, 0, 0x11, 0x21, 0x31, 0};
    // Indices 7, 255, 9 and 3 lie past the two-entry table, so they take entry 0. Only pixel (2,
    // 1), which is index 1, takes entry 1.
    const LuDecodedPicture small = Decode(Bmp8(3, 2, indices, two, 2), kLuImageBmp, 6);
    EXPECT_EQ(PixelAt(small, 0, 0), 0x00302010u);
    EXPECT_EQ(PixelAt(small, 2, 1), 0x00312111u);
    EXPECT_EQ(PixelAt(small, 2, 0), 0x00302010u);

    LuMemoryStream stream;
    Fill(stream, Bmp8(3, 2, indices, two, 2));
    LuDecodedPicture mask;
    // LoadAlpha stores one byte per pixel: the integer mean of the table colour's three bytes.
    // Entry 1 gives (17 + 33 + 49) / 3 = 33, and entry 0 gives 96 / 3 = 32.
    ASSERT_TRUE(LoadAlpha(stream, mask));
    EXPECT_EQ(mask.pixels[1 * 3 + 2], (0x11 + 0x21 + 0x31) / 3);
    EXPECT_EQ(mask.pixels[1 * 3 + 1], (0x10 + 0x20 + 0x30) / 3);
}

TEST(ImageLoad, PngColourTypesBecomeBgraWithTheFilesAlpha)
{
    // RGB, with and without interlacing.
    for (bool interlaced : {false, true}) {
        PngFixture fixture = RgbPng(5, 4);
        // Interlaced and plain files must give identical pixels and masks.
        fixture.interlaced = interlaced;
        const LuDecodedPicture p = Decode(Png(fixture), kLuImagePng, 7, true);
        EXPECT_EQ(PixelAt(p, 4, 3), PatternArgb(4, 3, 255)) << interlaced;
        // An RGB file has no alpha, so all 20 mask bytes are 255.
        EXPECT_EQ(Vec(p.mask), std::vector<uint8_t>(20, 255));
        EXPECT_EQ(PixelAt(Decode(Png(fixture), kLuImagePng, 6), 1, 2), PatternArgb(1, 2, 0));
    }

    // 16-bit RGBA keeps the high byte of each sample; the alpha fills the mask.
    PngFixture deep;
    deep.w = 2, deep.h = 1, deep.colourType = 6, deep.bitDepth = 16;
    // Pixel 0 has samples 0x1234, 0x5678, 0x9ABC and alpha 0x8001, so the high bytes give
    // 0x8012569A. Pixel 1 gives 01, 03, 05 with alpha 0x00.
    deep.samples = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x80, 0x01, 1, 2, 3, 4, 5, 6, 0x00, 0xFF};
    const LuDecodedPicture p7 = Decode(Png(deep), kLuImagePng, 7, true);
    EXPECT_EQ(PixelAt(p7, 0, 0), 0x8012569Au);
    EXPECT_EQ(PixelAt(p7, 1, 0), 0x00010305u);
    EXPECT_EQ(Vec(p7.mask), (std::vector<uint8_t>{0x80, 0x00}));
    EXPECT_EQ(PixelAt(Decode(Png(deep), kLuImagePng, 6), 0, 0), 0x0012569Au);  // no alpha in format 6

    // 8-bit palette; an index past the palette takes entry 0.
    PngFixture indexed;
    indexed.w = 3, indexed.h = 1, indexed.colourType = 3, indexed.bitDepth = 8;
    // Index 1 takes 01 02 03, index 0 takes AA BB CC, and index 200 is past the two entries, so it
    // also takes AA BB CC.
    indexed.paletteRgb = {0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03};
    indexed.samples = {1, 0, 200};
    const LuDecodedPicture pal = Decode(Png(indexed), kLuImagePng, 7, true);
    EXPECT_EQ(PixelAt(pal, 0, 0), 0xFF010203u);
    EXPECT_EQ(PixelAt(pal, 1, 0), 0xFFAABBCCu);
    EXPECT_EQ(PixelAt(pal, 2, 0), 0xFFAABBCCu);
}

// Grey, grey with alpha, shallow palettes and transparency chunks, as libpng's own expansion
// gives them.
TEST(ImageLoad, PngOfEveryColourTypeAndDepth)
{
    PngFixture grey;
    // Pixel (1, 1) is grey 4, which gives 0xFF040404 in format 7. Pixel (0, 1) is grey 3, which
    // has no alpha in format 5.
    grey.w = 2, grey.h = 2, grey.colourType = 0, grey.samples = {1, 2, 3, 4};
    PngFixture greyAlpha;
    greyAlpha.w = 1, greyAlpha.h = 1, greyAlpha.colourType = 4, greyAlpha.samples = {9, 0x40};
    PngFixture shallow;
    shallow.w = 2, shallow.h = 1, shallow.colourType = 3, shallow.bitDepth = 4;
    shallow.paletteRgb = {1, 2, 3, 4, 5, 6};
    // At 4 bits, 0x10 packs index 1 and then index 0. Pixel 0 therefore takes entry 1 (4, 5, 6)
    // and pixel 1 takes entry 0.
    shallow.samples = {0x10};
    PngFixture twoBitGrey;
    twoBitGrey.w = 4, twoBitGrey.h = 1, twoBitGrey.colourType = 0, twoBitGrey.bitDepth = 2;
    // Two-bit greys are scaled by 0x55, so 1 becomes 0x55 and 3 becomes 0xFF.
    twoBitGrey.samples = {0x1B};  // 0, 1, 2, 3

    EXPECT_EQ(PixelAt(Decode(Png(grey), kLuImagePng, 7), 1, 1), 0xFF040404u);
    EXPECT_EQ(PixelAt(Decode(Png(grey), kLuImagePng, 5), 0, 1), 0x030303u);
    const LuDecodedPicture ga = Decode(Png(greyAlpha), kLuImagePng, 7, true);
    EXPECT_EQ(PixelAt(ga, 0, 0), 0x40090909u);
    EXPECT_EQ(Vec(ga.mask), std::vector<uint8_t>{0x40});
    const LuDecodedPicture pal4 = Decode(Png(shallow), kLuImagePng, 7);
    EXPECT_EQ(PixelAt(pal4, 0, 0), 0xFF040506u);
    EXPECT_EQ(PixelAt(pal4, 1, 0), 0xFF010203u);
    const LuDecodedPicture g2 = Decode(Png(twoBitGrey), kLuImagePng, 6);
    EXPECT_EQ(PixelAt(g2, 0, 0), 0x000000u);
    EXPECT_EQ(PixelAt(g2, 1, 0), 0x555555u);
    EXPECT_EQ(PixelAt(g2, 3, 0), 0xFFFFFFu);

    struct Case {
        std::vector<uint8_t> file;
        int32_t bytes;
    };
    PngFixture rgba = RgbPng(1, 1);
    rgba.colourType = 6, rgba.samples.push_back(7);
    PngFixture palette8 = shallow;
    palette8.bitDepth = 8, palette8.samples = {0, 1};
    // PngBytesPerPixel answers 3 for RGB and grey, 4 for RGBA and grey with alpha, and 1 for an
    // 8-bit palette. It answers 0 for three bytes that are not a PNG.
    const Case cases[] = {{Png(RgbPng(2, 2)), 3}, {Png(rgba), 4},     {Png(palette8), 1},
                          {Png(grey), 3},         {Png(greyAlpha), 4}, {{1, 2, 3}, 0}};
    LuMemoryStream stream;
    for (const Case& c : cases) {
        Fill(stream, c.file);
        EXPECT_EQ(PngBytesPerPixel(stream), c.bytes);
    }
}

TEST(ImageLoad, JpegDecodesToBgrAndRefusesWhatItCannotShow)
{
    std::vector<uint8_t> rgb;
    // A single flat colour keeps the lossy error within the tolerance of 8 used below.
    for (int i = 0; i < 16 * 8; ++i) {
        rgb.insert(rgb.end(), {200, 100, 50});
    }
    const std::vector<uint8_t> file = Jpeg(16, 8, rgb, 3, 95);
    for (int32_t format : {5, 6, 7, 1}) {
        const LuDecodedPicture p = Decode(file, kLuImageJpeg, format);
        ASSERT_EQ(p.width, 16);
        // LuPixelToArgb turns each format back into ARGB, so the 2-byte format 1 is checked on the
        // same 8-bit scale.
        const uint32_t argb = LuPixelToArgb(PixelAt(p, 9, 5), format);
        EXPECT_NEAR(static_cast<int>(argb >> 16 & 0xFF), 200, 8) << format;
        EXPECT_NEAR(static_cast<int>(argb >> 8 & 0xFF), 100, 8) << format;
        EXPECT_NEAR(static_cast<int>(argb & 0xFF), 50, 8) << format;
        // Only formats 6 and 7 hold an alpha byte, and only format 7 sets it opaque.
        if (format >= 6) {
            EXPECT_EQ(argb >> 24, format == 7 ? 255u : 0u);
        }
    }
    const std::vector<uint8_t> greyFile = Jpeg(8, 8, std::vector<uint8_t>(64, 90), 1, 90);
    const uint32_t grey = PixelAt(Decode(greyFile, kLuImageJpeg, 6), 3, 3);
    // A grey JPEG must come out with equal blue and green.
    EXPECT_EQ(grey & 0xFF, grey >> 8 & 0xFF);

    LuMemoryStream empty;
    LuDecodedPicture out;
    try {
        // Calling LoadJpeg directly throws std::runtime_error on an empty stream, while
        // LoadImageFromStream returns false. The message text must match exactly.
        LoadJpeg(empty, 6, out);
        ADD_FAILURE() << "empty stream accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Jpeg Error. Imput empty.");
    }

    // A file cut in its image data ends as if the end-of-image marker came early: it still loads.
    std::mt19937 rng(2);
    // Random pixels make the coded data large, so cutting at two thirds lands inside the image
    // data rather than in the headers.
    const std::vector<uint8_t> noisy = Jpeg(64, 64, RandomBytes(64 * 64 * 3, rng), 3, 90);
    std::vector<uint8_t> cut(noisy.begin(), noisy.begin() + static_cast<ptrdiff_t>(noisy.size() * 2 / 3));
    EXPECT_TRUE(LoadsInto(cut, kLuImageJpeg));
}

// Locates a PNG chunk by type.
size_t ChunkOffset(const std::vector<uint8_t>& png, const char* type)
{
    // Chunks start after the 8-byte signature. Each chunk takes 4 length bytes, 4 type bytes, its
    // data and 4 CRC bytes, which is 12 + length. A result of 0 means the chunk was not found,
    // since no chunk starts at 0.
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
                                png[at + 3];
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) {
            return at;
        }
        at += 12 + length;
    }
    return 0;
}

void Put32Be(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    // PNG fields are big-endian.
    v[at] = uint8_t(x >> 24), v[at + 1] = uint8_t(x >> 16), v[at + 2] = uint8_t(x >> 8), v[at + 3] = uint8_t(x);
}

void Put32Le(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    // BMP fields are little-endian.
    v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8), v[at + 2] = uint8_t(x >> 16), v[at + 3] = uint8_t(x >> 24);
}

TEST(ImageLoad, BrokenFilesAnswerFalse)
{
    const std::vector<uint8_t> bmp = Bmp24(4, 3, Pattern(4, 3));
    const std::vector<uint8_t> png = Png(RgbPng(9, 7));
    std::vector<uint8_t> rgb(32 * 32 * 3, 77);
    const std::vector<uint8_t> jpeg = Jpeg(32, 32, rgb, 3, 80);

    // Writes a 32-bit value at a header offset of either the 24-bit 4 × 3 file or an 8-bit 4 × 3
    // file with a two-colour table. In the info header, 14 is the header size, 18 the width, 22
    // the height, 30 the compression and 46 the colour count.
    auto bmpWith = [&](size_t at, uint32_t value, int bits = 24) {
        std::vector<uint8_t> f = bits == 24 ? bmp : Bmp8(4, 3, std::vector<uint8_t>(12, 0), std::vector<uint8_t>(8), 2);
        Put32Le(f, at, value);
        return f;
    };
    // Claims 16384 × 16384 pixels while the file holds only 12 index bytes, so the loader must not
    // trust the size in the header.
    auto bmpHuge = [&](uint32_t compression) {
        std::vector<uint8_t> f = Bmp8(4, 3, std::vector<uint8_t>(12, 0), std::vector<uint8_t>(8), 2);
        Put32Le(f, 18, 16384);
        Put32Le(f, 22, 16384);
        Put32Le(f, 30, compression);
        return f;
    };
    auto bmpDepth = [&](uint16_t bits) {
        std::vector<uint8_t> f = bmp;
        // Bits per pixel is the 16-bit field at offset 28.
        f[28] = static_cast<uint8_t>(bits), f[29] = 0;
        return f;
    };
    auto pngSized = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> f = png;
        const size_t ihdr = ChunkOffset(f, "IHDR");
        // Width and height follow IHDR's length and type, at 8 and 12 bytes into the chunk. The
        // CRC is recomputed so that only the size is wrong.
        Put32Be(f, ihdr + 8, w);
        Put32Be(f, ihdr + 12, h);
        FixPngCrc(f, ihdr);
        return f;
    };
    auto pngBadCrc = [&] {
        std::vector<uint8_t> f = png;
        // Changes a byte of the IDAT data without fixing the CRC.
        f[ChunkOffset(f, "IDAT") + 10] ^= 0x55;
        return f;
    };
    auto jpegSized = [&](uint16_t w, uint16_t h) {
        std::vector<uint8_t> f = jpeg;
        for (size_t i = 2; i + 9 < f.size(); ++i) {
            // After the marker (2 bytes), the length (2) and the precision (1), the height sits at
            // i + 5 and the width at i + 7, both big-endian.
            if (f[i] == 0xFF && f[i + 1] == 0xC0) {  // baseline frame header: height, then width
                f[i + 5] = uint8_t(h >> 8), f[i + 6] = uint8_t(h), f[i + 7] = uint8_t(w >> 8), f[i + 8] = uint8_t(w);
                break;
            }
        }
        return f;
    };
    auto truncated = [](const std::vector<uint8_t>& f, size_t keep) {
        return std::vector<uint8_t>(f.begin(), f.begin() + static_cast<ptrdiff_t>(keep));
    };
    // Keeps only the 2-byte start marker and follows it with 300 filler bytes.
    std::vector<uint8_t> garbageJpeg = truncated(jpeg, 2);
    garbageJpeg.insert(garbageJpeg.end(), 300, 0x42);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t kind;
    };
    const Case cases[] = {
        {"empty bmp", {}, kLuImageBmp},
        {"bmp headers cut", truncated(bmp, 30), kLuImageBmp},
        {"bmp last row cut", truncated(bmp, bmp.size() - 3), kLuImageBmp},
        {"bmp zero width", bmpWith(18, 0), kLuImageBmp},
        {"bmp height -2^31", bmpWith(22, 0x80000000u), kLuImageBmp},
        {"bmp 16384 x 16384 claimed by a short file", bmpHuge(0), kLuImageBmp},
        {"bmp rle8 16384 x 16384 claimed by a short file", bmpHuge(1), kLuImageBmp},
        {"bmp embedded jpeg", bmpWith(30, 4), kLuImageBmp},
        {"bmp run-length on 24 bits", bmpWith(30, 1), kLuImageBmp},
        {"bmp info header of 8 bytes", bmpWith(14, 8), kLuImageBmp},
        {"bmp huge width", bmpWith(18, 1000000), kLuImageBmp},
        {"bmp width x height past the pixel limit", bmpWith(18, 16384), kLuImageBmp},
        {"bmp 257 colours", bmpWith(46, 257, 8), kLuImageBmp},
        {"bmp 2^32-1 colours", bmpWith(46, 0xFFFFFFFF, 8), kLuImageBmp},
        {"bmp 7-bit", bmpDepth(7), kLuImageBmp},
        {"bmp 32-bit with 24-bit data", bmpDepth(32), kLuImageBmp},
        {"empty png", {}, kLuImagePng},
        {"png signature only", truncated(png, 8), kLuImagePng},
        {"png cut in the image data", truncated(png, png.size() - 20), kLuImagePng},
        {"png bad crc", pngBadCrc(), kLuImagePng},
        {"png 100000 wide", pngSized(100000, 7), kLuImagePng},
        {"png 16384 x 16385", pngSized(16384, 16385), kLuImagePng},
        {"png 16384 x 16384 claimed by a short file", pngSized(16384, 16384), kLuImagePng},
        {"png zero height", pngSized(9, 0), kLuImagePng},
        {"bmp read as png", bmp, kLuImagePng},
        {"empty jpeg", {}, kLuImageJpeg},
        {"jpeg garbage after the start marker", garbageJpeg, kLuImageJpeg},
        {"jpeg 20000 wide", jpegSized(20000, 32), kLuImageJpeg},
        {"jpeg zero high", jpegSized(32, 0), kLuImageJpeg},
        {"jpeg 16384 x 16384 claimed by a short file", jpegSized(16384, 16384), kLuImageJpeg},
        {"png read as jpeg", png, kLuImageJpeg},
        {"unknown kind", bmp, 9},
    };
    for (const Case& c : cases) {
        // Every case must answer false rather than throw or crash.
        EXPECT_FALSE(LoadsInto(c.file, c.kind)) << c.what;
    }
    // The unchanged files load, so each failure above comes from its change.
    EXPECT_TRUE(LoadsInto(bmp, kLuImageBmp));
    EXPECT_TRUE(LoadsInto(png, kLuImagePng));
    EXPECT_TRUE(LoadsInto(jpeg, kLuImageJpeg));
    // Format 0 gives no pixel format to decode into.
    EXPECT_FALSE(LoadsInto(bmp, kLuImageBmp, 0));  // no pixel format to decode into
}

TEST(ImageLoad, LoadingCreatesToFitOrClipsIntoAnExistingImage)
{
    PngFixture fixture = RgbPng(4, 3);
    fixture.colourType = 6;
    fixture.samples.clear();
    for (int i = 0; i < 12; ++i) {
        // Pixel i has red i and alpha 20i. In 4-wide rows, (3, 2) is i = 11: red 0x0B and alpha
        // 220 (0xDC).
        fixture.samples.insert(fixture.samples.end(), {uint8_t(i), 0, 0, uint8_t(i * 20)});
    }
    LuMemoryStream stream;
    Fill(stream, Png(fixture));
    LuImage image;
    image.SetFormat(7);
    LuAlpha mask;
    // At offset (2, 1), the new image grows to (4 + 2) × (3 + 1) = 6 × 4. Pixel (5, 3) is file
    // pixel (3, 2), and mask (2, 1) is file pixel (0, 0), whose alpha is 0.
    ASSERT_TRUE(LoadImageFromStream(image, kLuImagePng, stream, 2, 1, &mask));
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 4);
    EXPECT_EQ(mask.Width(), 6);
    EXPECT_EQ(image.GetPixel(5, 3), 0xDC0B0000u);
    EXPECT_EQ(mask.GetValue(5, 3), 220);
    EXPECT_EQ(mask.GetValue(2, 1), 0);

    LuImage small;
    small.SetFormat(7);
    small.SetSize(3, 2);
    ASSERT_TRUE(small.Create());
    stream.Rewind();
    // The 3 × 2 image at offset (1, 0) gets file pixel (1, 1), which is i = 5, at (2, 1): red 5,
    // alpha 100 (0x64). Pixel (0, 0) lies outside the picture and keeps its value of 0.
    ASSERT_TRUE(LoadImageFromStream(small, kLuImagePng, stream, 1, 0, nullptr));
    EXPECT_EQ(small.Width(), 3);
    EXPECT_EQ(small.GetPixel(2, 1), 0x64050000u);  // file pixel (1, 1)
    EXPECT_EQ(small.GetPixel(0, 0), 0u);
}

std::vector<uint8_t> Anm(uint16_t blocks, uint16_t entries, std::vector<uint16_t> lengths, size_t entryBytes)
{
    // The file starts with the magic bytes 00 01, then 16-bit little-endian block and entry
    // counts, then sixteen 16-bit lengths, making a 38-byte header.
    std::vector<uint8_t> f = {0x00, 0x01, uint8_t(blocks), uint8_t(blocks >> 8), uint8_t(entries), uint8_t(entries >> 8)};
    // Pads the list to the sixteen lengths the header holds.
    lengths.resize(16, 0);
    for (uint16_t l : lengths) {
        f.push_back(uint8_t(l)), f.push_back(uint8_t(l >> 8));
    }
    for (size_t i = 0; i < entryBytes; i += 4) {
        // Entry j (i = 4j) has kind i % 5, cell j and duration i + 1. Entry 1 is therefore kind 4,
        // cell 1, duration 5.
        f.insert(f.end(), {uint8_t(i % 5), uint8_t(i / 4), uint8_t(i + 1), 0});
    }
    return f;
}

TEST(AnimeTable, SizeMustMatchTheEntryCount)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool loads;
    };
    std::vector<uint8_t> badMagic = Anm(1, 1, {1}, 4);
    badMagic[1] = 2;
    // A header with no entries is 38 bytes, so dropping one byte leaves it short.
    std::vector<uint8_t> short37 = Anm(1, 0, {}, 0);
    short37.pop_back();
    // One 4-byte entry after the 38-byte header loads, but a claim of two entries in the same 42
    // bytes is refused.
    const Case cases[] = {
        {"one entry in 42 bytes", Anm(2, 1, {1}, 4), true},
        {"two entries claimed in 42 bytes", Anm(2, 2, {1}, 4), false},
        {"header only, no entries", Anm(1, 0, {}, 0), true},
        {"37 bytes", short37, false},
        {"bad magic", badMagic, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        LuMemoryStream stream;
        Fill(stream, c.file);
        LuAnimeTable table;
        EXPECT_EQ(table.Load(stream), c.loads) << c.what;
        EXPECT_EQ(table.HasData(), c.loads) << c.what;
    }
}

TEST(AnimeTable, SequencesAreConsecutiveRunsCutToTheTable)
{
    LuMemoryStream stream;
    // Three blocks and five entries (20 bytes), with sequence lengths 2, 2, 9, 4 and zeros after
    // them.
    Fill(stream, Anm(3, 5, {2, 2, 9, 4}, 20));
    LuAnimeTable table;
    ASSERT_TRUE(table.Load(stream));
    EXPECT_EQ(table.BlockCount(), 3);
    EXPECT_EQ(table.EntryCount(), 5);
    // Each sequence starts at the sum of the lengths before it, and its end is capped at the entry
    // count. Sequence 2 runs from 4 to 4 + 9 = 13, which is cut to 5.
    EXPECT_EQ(table.SequenceStart(0), 0);
    EXPECT_EQ(table.SequenceEnd(0), 2);
    EXPECT_EQ(table.SequenceStart(1), 2);
    EXPECT_EQ(table.SequenceEnd(1), 4);
    EXPECT_EQ(table.SequenceEnd(2), 5);  // 4 + 9 runs past the five entries
    EXPECT_EQ(table.SequenceEnd(15), 5);
    EXPECT_EQ(table.Entry(1).cell, 1);
    EXPECT_EQ(table.Entry(1).duration, 5);
    EXPECT_EQ(table.Entry(4).kind, 16 % 5);
    EXPECT_EQ(table.Entry(5).kind, LuAnimeEntry::kHold);  // outside the table

    // Three bytes are too short for a header.
    Fill(stream, {1, 2, 3});
    EXPECT_FALSE(table.Load(stream));  // a failed load drops the old table
    EXPECT_EQ(table.Data(), nullptr);
}

TEST(ImageLoad, KindComesFromTheExtensionInAnyCase)
{
    struct Case {
        const char* name;
        int32_t kind;
    };
    // Only the last extension counts, and it must be in the last part of the path. Of the names
    // shown, only png, bmp and jpg are recognised in any case, so "jpeg" is not.
    const Case cases[] = {{"bg001.Png", kLuImagePng}, {"A.BMP", kLuImageBmp}, {"x.bmp.jpg", kLuImageJpeg},
                          {"noextension", kLuImageNone}, {"anim.gif", kLuImageNone}, {"dir.png/file", kLuImageNone},
                          {"photo.jpeg", kLuImageNone}};
    for (const Case& c : cases) {
        EXPECT_EQ(LuImageKindFromName(c.name), c.kind) << c.name;
    }
}

}  // namespace
