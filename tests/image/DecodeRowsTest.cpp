// Decoded rows reach the picture unchanged whatever the way in: every pixel format agrees with
// the B, G, R, A decode, streams read in blocks agree with memory, offsets into an existing
// picture agree with a fresh one; and the vector row helpers agree with byte-by-byte work at
// every length and alignment.
#include "ImageTestSupport.h"

#include "engine/image/LuDecodeRows.h"
#include "engine/image/LuImageLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace image_test;

namespace {

// A stream over bytes that hands out at most `chunk` bytes a read, like a file read in pieces.
class ChunkedStream : public LuStream {
public:
    ChunkedStream(std::vector<uint8_t> bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    bool IsOpen() const override { return true; }
    bool IsSeekable() const override { return true; }
    int32_t Read(void* buffer, int32_t count) override
    {
        const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), chunk_, bytes_.size() - position_});
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<int32_t>(n);
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, int32_t origin) override
    {
        const int64_t base = origin == kBegin ? 0 : origin == kCurrent ? int64_t(position_) : int64_t(bytes_.size());
        position_ = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, int64_t(bytes_.size())));
        return int64_t(position_);
    }
    int64_t GetSize() override { return int64_t(bytes_.size()); }
    bool SetSize(int64_t) override { return false; }
    int64_t GetPosition() override { return int64_t(position_); }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t chunk_;
    size_t position_ = 0;
};

// Decodes into a fresh picture of `format` (rows straight into the image) and answers its rows.
std::vector<uint8_t> LoadRows(LuStream& stream, int32_t kind, int32_t format, LuAlpha* mask = nullptr)
{
    LuImage image;
    image.SetFormat(format);
    if (!LoadImageFromStream(image, kind, stream, 0, 0, mask))
        return {};
    return Bytes(image);
}

std::vector<uint8_t> LoadRows(const std::vector<uint8_t>& file, int32_t kind, int32_t format, LuAlpha* mask = nullptr)
{
    LuMemoryStream stream;
    Fill(stream, file);
    return LoadRows(stream, kind, format, mask);
}

// What a picture of `format` holds for B, G, R, A rows: 4-byte formats keep the alpha only in
// format 7, the others are converted with alpha 255 where the format takes it.
std::vector<uint8_t> Expected(std::vector<uint8_t> bgra, int32_t format, int32_t w)
{
    const uint8_t opaque = LuFormatTakesOpaqueAlpha(format) ? 255 : 0;
    if (format == kLuFormatX888) {
        for (size_t i = 3; i < bgra.size(); i += 4)
            bgra[i] = 0;
        return bgra;
    }
    if (format == kLuFormatA888)
        return bgra;
    for (size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = opaque;
    const size_t pixels = bgra.size() / 4;
    std::vector<uint8_t> out(pixels * static_cast<size_t>(LuFormatBytes(format)));
    const size_t rows = pixels / static_cast<size_t>(w);
    for (size_t y = 0; y < rows; ++y) {
        LuRowFromBgra(bgra.data() + y * w * 4, out.data() + y * w * LuFormatBytes(format), format, w);
    }
    return out;
}

struct JpegCase {
    const char* name;
    int32_t w;
    int32_t h;
    int components;
    int quality;
};

class JpegRows : public testing::TestWithParam<JpegCase> {
protected:
    std::vector<uint8_t> File() const
    {
        std::mt19937 rng(7);
        const JpegCase& c = GetParam();
        return Jpeg(c.w, c.h, RandomBytes(static_cast<size_t>(c.w) * c.h * c.components, rng), c.components, c.quality);
    }
};

TEST_P(JpegRows, EveryFormatHoldsTheBgraDecode)
{
    const std::vector<uint8_t> file = File();
    const std::vector<uint8_t> bgra = LoadRows(file, kLuImageJpeg, kLuFormatA888);
    ASSERT_EQ(bgra.size(), size_t(GetParam().w) * GetParam().h * 4);
    for (size_t i = 3; i < bgra.size(); i += 4)
        ASSERT_EQ(bgra[i], 255);
    for (int32_t format = 1; format <= 6; ++format) {
        EXPECT_EQ(LoadRows(file, kLuImageJpeg, format), Expected(bgra, format, GetParam().w)) << "format " << format;
    }
}

TEST_P(JpegRows, StreamsReadInPiecesAndPicturesAfterOtherBytesDecodeAlike)
{
    const std::vector<uint8_t> file = File();
    for (int32_t format : {kLuFormat565, kLuFormat888, kLuFormatX888, kLuFormatA888}) {
        SCOPED_TRACE(format);
        const std::vector<uint8_t> whole = LoadRows(file, kLuImageJpeg, format);
        ASSERT_FALSE(whole.empty());
        for (size_t chunk : {size_t{1000}, size_t{1} << 20}) {
            ChunkedStream pieces(file, chunk);
            EXPECT_EQ(LoadRows(pieces, kLuImageJpeg, format), whole) << chunk;
        }
        // A picture that starts inside a memory stream decodes from where the stream stands.
        std::vector<uint8_t> prefixed(13, 0xEE);
        prefixed.insert(prefixed.end(), file.begin(), file.end());
        LuMemoryStream stream;
        Fill(stream, prefixed);
        stream.SetPosition(13);
        EXPECT_EQ(LoadRows(stream, kLuImageJpeg, format), whole);
    }
}

TEST_P(JpegRows, AnOffsetIntoAnExistingPictureHoldsTheSameRows)
{
    const std::vector<uint8_t> file = File();
    const int32_t w = GetParam().w;
    const int32_t h = GetParam().h;
    for (int32_t format : {kLuFormatX888, kLuFormatA888, kLuFormat888}) {
        const std::vector<uint8_t> whole = LoadRows(file, kLuImageJpeg, format);
        const int32_t bpp = LuFormatBytes(format);
        // Offsets of 0 to 4 pixels put the rows at every alignment the copy can meet.
        for (int32_t x = 0; x <= 4; ++x) {
            SCOPED_TRACE(testing::Message() << "format " << format << " at x " << x);
            LuImage image;
            image.SetFormat(format);
            image.SetSize(w + 5, h + 1);
            ASSERT_TRUE(image.Create());
            LuMemoryStream stream;
            Fill(stream, file);
            ASSERT_TRUE(LoadImageFromStream(image, kLuImageJpeg, stream, x, 1, nullptr));
            const std::vector<uint8_t> all = Bytes(image);
            const size_t rowBytes = size_t(w + 5) * bpp;
            for (int32_t y = 0; y < h; ++y) {
                const uint8_t* row = all.data() + (y + 1) * rowBytes + size_t(x) * bpp;
                ASSERT_TRUE(std::equal(row, row + size_t(w) * bpp, whole.begin() + y * size_t(w) * bpp)) << "row " << y;
                // The pixels around the picture stay as the image was made.
                EXPECT_EQ(std::count(all.data() + (y + 1) * rowBytes, row, 0), x * bpp);
            }
        }
    }
}

TEST_P(JpegRows, BottomUpPicturesHoldTheSameRows)
{
    const std::vector<uint8_t> file = File();
    for (int32_t format : {kLuFormatX888, kLuFormatA888, kLuFormat888, kLuFormat565}) {
        LuDibImage image;
        image.SetFormat(format);
        LuMemoryStream stream;
        Fill(stream, file);
        ASSERT_TRUE(LoadImageFromStream(image, kLuImageJpeg, stream, 0, 0, nullptr));
        ASSERT_LT(image.Stride(), 0);
        EXPECT_EQ(Bytes(image), LoadRows(file, kLuImageJpeg, format)) << "format " << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegRows,
                         testing::Values(JpegCase{"odd", 67, 35, 3, 90}, JpegCase{"grey", 21, 9, 1, 80},
                                         // More than 64 KiB of file: several blocks from a stream.
                                         JpegCase{"large", 333, 171, 3, 98}),
                         [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

TEST(PngRows, AlphaGoesToTheMaskAndOnlyFormatSevenKeepsIt)
{
    // 37 pixels wide: whole vectors and a tail in every row.
    std::mt19937 rng(3);
    PngFixture rgba;
    rgba.w = 37, rgba.h = 5, rgba.colourType = 6;
    rgba.samples = RandomBytes(37 * 5 * 4, rng);
    const std::vector<uint8_t> file = Png(rgba);
    LuAlpha mask;
    const std::vector<uint8_t> bgra = LoadRows(file, kLuImagePng, kLuFormatA888, &mask);
    ASSERT_EQ(bgra.size(), size_t(37) * 5 * 4);
    std::vector<uint8_t> alpha;
    for (size_t i = 0; i < rgba.samples.size(); i += 4) {
        EXPECT_EQ(bgra[i], rgba.samples[i + 2]);
        alpha.push_back(rgba.samples[i + 3]);
    }
    EXPECT_EQ(Bytes(mask), alpha);
    for (size_t i = 3; i < bgra.size(); i += 4)
        ASSERT_EQ(bgra[i], alpha[i / 4]);
    LuAlpha mask6;
    EXPECT_EQ(LoadRows(file, kLuImagePng, kLuFormatX888, &mask6), Expected(bgra, kLuFormatX888, 37));
    EXPECT_EQ(Bytes(mask6), alpha);
}

TEST(PngRows, AlphaGoesIntoAnExistingMaskWhereItFitsAndIsClippedWhereNot)
{
    std::mt19937 rng(4);
    PngFixture rgba;
    rgba.w = 19, rgba.h = 6, rgba.colourType = 6;
    rgba.samples = RandomBytes(19 * 6 * 4, rng);
    const std::vector<uint8_t> file = Png(rgba);
    struct Case {
        const char* name;
        int32_t w;
        int32_t h;
        int32_t x;
        int32_t y;
    };
    // Larger than the picture at an offset (filled in place), and smaller (clipped).
    for (const Case& c : {Case{"fits", 24, 9, 3, 2}, Case{"clipped", 12, 4, 2, 1}}) {
        SCOPED_TRACE(c.name);
        LuImage image;
        image.SetFormat(kLuFormatA888);
        image.SetSize(c.w, c.h);
        ASSERT_TRUE(image.Create());
        LuAlpha mask;
        ASSERT_TRUE(mask.SetSize(c.w, c.h));
        ASSERT_TRUE(mask.Create());
        LuMemoryStream stream;
        Fill(stream, file);
        {
            // Only a picture that fits goes straight in, with no mask of its own.
            LuDecodedPicture picture;
            picture.SetTarget(&image, c.x, c.y);
            picture.SetMaskTarget(&mask);
            ASSERT_TRUE(LoadPng(stream, kLuFormatA888, picture, true));
            EXPECT_EQ(picture.MaskWentToTarget(), c.w == 24);
            EXPECT_EQ(picture.mask.empty(), c.w == 24);
            EXPECT_TRUE(c.w != 24 || mask.IsLocked());
        }
        EXPECT_FALSE(mask.IsLocked());
        stream.Rewind();
        ASSERT_TRUE(LoadImageFromStream(image, kLuImagePng, stream, c.x, c.y, &mask));
        EXPECT_FALSE(mask.IsLocked());
        EXPECT_FALSE(image.IsLocked());
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                const int32_t px = x - c.x;
                const int32_t py = y - c.y;
                const bool inside = px >= 0 && py >= 0 && px < rgba.w && py < rgba.h;
                const uint8_t expected = inside ? rgba.samples[(size_t(py) * rgba.w + px) * 4 + 3] : 255;
                ASSERT_EQ(mask.GetValue(x, y), expected) << x << ", " << y;
                if (inside) {
                    ASSERT_EQ(image.GetPixel(x, y) >> 24, expected);
                }
            }
        }
    }
}

TEST(PngRows, AFileCutInItsRowsLeavesNoMaskBehind)
{
    std::mt19937 rng(6);
    PngFixture rgba;
    rgba.w = 40, rgba.h = 30, rgba.colourType = 6;
    rgba.samples = RandomBytes(40 * 30 * 4, rng);
    std::vector<uint8_t> file = Png(rgba);
    file.resize(file.size() / 2);
    LuMemoryStream stream;
    Fill(stream, file);
    LuImage image;
    image.SetFormat(kLuFormatA888);
    LuAlpha mask;
    EXPECT_FALSE(LoadImageFromStream(image, kLuImagePng, stream, 0, 0, &mask));
    EXPECT_FALSE(mask.IsCreated());
}

// Every cut and every changed byte of a small file, through memory and through a stream read in
// pieces, into a picture with a mask: an answer, never a crash or a read outside the data.
TEST(BrokenFiles, EveryCutAndEveryChangedByteGivesAnAnswer)
{
    std::mt19937 rng(8);
    PngFixture rgba;
    rgba.w = 24, rgba.h = 16, rgba.colourType = 6;
    rgba.samples = RandomBytes(24 * 16 * 4, rng);
    const std::vector<uint8_t> png = Png(rgba);
    const std::vector<uint8_t> jpeg = Jpeg(24, 16, RandomBytes(24 * 16 * 3, rng), 3, 90);
    // The PNG's image data ends where its last chunk starts.
    const size_t pngRowsEnd = png.size() - 12;
    // A changed byte may change the size the header gives; a cut never does.
    const auto load = [](const std::vector<uint8_t>& file, int32_t kind, bool pieces, bool sameSize = true) {
        LuImage image;
        image.SetFormat(kLuFormatX888);
        LuAlpha mask;
        ChunkedStream chunked(file, 7);
        LuMemoryStream memory;
        Fill(memory, file);
        LuStream& stream = pieces ? static_cast<LuStream&>(chunked) : memory;
        const bool loaded = LoadImageFromStream(image, kind, stream, 0, 0, kind == kLuImagePng ? &mask : nullptr);
        EXPECT_EQ(mask.IsCreated(), loaded && kind == kLuImagePng);
        EXPECT_TRUE(!loaded || !sameSize || (image.Width() == 24 && image.Height() == 16));
        return loaded;
    };
    for (bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "read in pieces" : "in memory");
        for (size_t keep = 0; keep < png.size(); ++keep) {
            const bool loaded = load(std::vector<uint8_t>(png.begin(), png.begin() + keep), kLuImagePng, pieces);
            EXPECT_TRUE(keep >= pngRowsEnd || !loaded) << "png cut to " << keep;
        }
        for (size_t keep = 0; keep < jpeg.size(); keep += 3)
            load(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + keep), kLuImageJpeg, pieces);
        for (size_t at = 0; at < jpeg.size(); at += 2) {
            std::vector<uint8_t> changed = jpeg;
            changed[at] ^= 0x5A;
            load(changed, kLuImageJpeg, pieces, false);
        }
    }
}

// The byte-by-byte meaning of the three helpers.
void PlainClear(uint8_t* row, size_t count)
{
    for (size_t x = 0; x < count; ++x)
        row[x * 4 + 3] = 0;
}

TEST(RowHelpers, AgreeWithBytewiseWorkAtEveryLengthAndAlignment)
{
    std::mt19937 rng(5);
    const std::vector<uint8_t> source = RandomBytes(4 * 80 + 64, rng);
    for (size_t count = 0; count <= 70; ++count) {
        for (size_t shift : {0, 1, 4, 8, 12, 16}) {
            SCOPED_TRACE(testing::Message() << count << " pixels, shifted " << shift);
            const uint8_t* from = source.data() + shift;
            // Guard bytes after the row show that nothing past it is written.
            std::vector<uint8_t> expected(from, from + count * 4 + 16);
            PlainClear(expected.data(), count);

            std::vector<uint8_t> inPlace(expected.size() + 16, 0x5A);
            std::copy(from, from + count * 4 + 16, inPlace.begin() + shift);
            LuClearFourthBytes(inPlace.data() + shift, count);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), inPlace.begin() + shift));

            std::vector<uint8_t> copied(expected.size() + 16, 0x5A);
            std::copy(from + count * 4, from + count * 4 + 16, copied.begin() + shift + count * 4);
            LuCopyClearingFourth(from, copied.data() + shift, count);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), copied.begin() + shift));

            std::vector<uint8_t> alpha(count + 1, 0x5A);
            LuFourthBytes(from, alpha.data(), count);
            for (size_t x = 0; x < count; ++x)
                ASSERT_EQ(alpha[x], from[x * 4 + 3]) << x;
            EXPECT_EQ(alpha[count], 0x5A);
        }
    }
}

}  // namespace
