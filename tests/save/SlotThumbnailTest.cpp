// The picture beside a slot file: the screen shrunk to a thumbnail, written as a PNG keyed to its
// slot file, and refused whenever it is damaged, foreign or left over from another save; a picture
// that cannot be written never fails the save or costs the old slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/image/LuPngWrite.h"
#include "save/TSaveCodec.h"
#include "save/TSaveFiles.h"
#include "save/TSlotThumbnail.h"
#include "tests/save/SaveTestSupport.h"

using namespace save_test;
namespace thumb = slot_thumbnail;

namespace {

using Bytes = std::vector<uint8_t>;

// The colour every pixel of the ten-by-ten block (bx, by) of the test screen has, so the
// thumbnail's pixel (bx, by) must come out exactly this colour.
uint32_t BlockRgb(int32_t bx, int32_t by)
{
    return static_cast<uint32_t>(bx * 2) << 16 | static_cast<uint32_t>(by * 3) << 8 |
           static_cast<uint32_t>((bx * 5 + by * 7) & 0xFF);
}

std::unique_ptr<LuImage> KnownScreen(int32_t format = kLuFormatX888)
{
    auto screen = std::make_unique<LuImage>();
    EXPECT_TRUE(screen->SetFormat(format) && screen->SetSize(1280, 720) && screen->Create());
    for (int32_t by = 0; by < 72; ++by)
        for (int32_t bx = 0; bx < 128; ++bx)
            screen->FillRect(bx * 10, by * 10, bx * 10 + 9, by * 10 + 9, LuColourToPixel(BlockRgb(bx, by), format));
    return screen;
}

uint32_t RgbAt(LuImage& image, int32_t x, int32_t y)
{
    return LuPixelToArgb(image.GetPixel(x, y), image.Format()) & 0xFFFFFF;
}

// Compares every pixel with the known screen's blocks and reports the first that differs.
::testing::AssertionResult ShowsKnownScreen(LuImage& image)
{
    if (!image.IsCreated() || image.Width() != thumb::kWidth || image.Height() != thumb::kHeight)
        return ::testing::AssertionFailure() << "not a " << thumb::kWidth << " x " << thumb::kHeight << " picture";
    for (int32_t y = 0; y < thumb::kHeight; ++y)
        for (int32_t x = 0; x < thumb::kWidth; ++x)
            if (RgbAt(image, x, y) != BlockRgb(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << std::hex
                                                     << RgbAt(image, x, y) << " instead of " << BlockRgb(x, y);
    return ::testing::AssertionSuccess();
}

Bytes EncodedKnownThumbnail(const TSlotKey& key)
{
    LuImage small;
    EXPECT_TRUE(MakeSlotThumbnail(*KnownScreen(), small));
    return EncodeSlotThumbnail(small, key);
}

TEST(SlotThumbnail, ShrinkAveragesEachBlockInEveryFormat)
{
    for (const int32_t format : {kLuFormat888, kLuFormatX888, kLuFormatA888}) {
        SCOPED_TRACE(format);
        LuImage src;
        ASSERT_TRUE(src.SetFormat(format) && src.SetSize(4, 2) && src.Create());
        // Left block: four greys 10, 20, 30, 41 (mean 25.25 -> 25); right block: 0 and 255 twice
        // (mean 127.5 rounds up to 128).
        const uint32_t left[4] = {0x0A0A0A, 0x141414, 0x1E1E1E, 0x292929};
        src.FillRect(0, 0, 0, 0, LuColourToPixel(left[0], format));
        src.FillRect(1, 0, 1, 0, LuColourToPixel(left[1], format));
        src.FillRect(0, 1, 0, 1, LuColourToPixel(left[2], format));
        src.FillRect(1, 1, 1, 1, LuColourToPixel(left[3], format));
        src.FillRect(2, 0, 3, 0, LuColourToPixel(0x000000, format));
        src.FillRect(2, 1, 3, 1, LuColourToPixel(0xFFFFFF, format));
        LuImage out;
        ASSERT_TRUE(ShrinkImage(src, 2, out));
        EXPECT_EQ(out.Width(), 2);
        EXPECT_EQ(out.Height(), 1);
        EXPECT_EQ(out.Format(), format);
        EXPECT_EQ(RgbAt(out, 0, 0), 0x191919u);
        EXPECT_EQ(RgbAt(out, 1, 0), 0x808080u);
        EXPECT_FALSE(ShrinkImage(src, 3, out)) << "a size that is not a multiple of the factor";
    }
    LuImage notMade, out;
    EXPECT_FALSE(ShrinkImage(notMade, 2, out));
    LuImage other;
    ASSERT_TRUE(other.SetFormat(kLuFormatX888) && other.SetSize(640, 480) && other.Create());
    EXPECT_FALSE(MakeSlotThumbnail(other, out)) << "only a whole 1280 x 720 screen makes a thumbnail";
}

TEST(SlotThumbnail, RoundTripsOnlyWithTheKeyOfItsSlotFile)
{
    const TSlotKey key{4321, 0xDEADBEEF};
    const Bytes png = EncodedKnownThumbnail(key);
    ASSERT_FALSE(png.empty());

    LuImage shown;
    shown.SetFormat(kLuFormatX888);
    ASSERT_TRUE(DecodeSlotThumbnail(png.data(), png.size(), key, shown));
    EXPECT_TRUE(ShowsKnownScreen(shown));
    // Any pixel format the screen uses gets the same colours.
    LuImage shown3;
    shown3.SetFormat(kLuFormat888);
    ASSERT_TRUE(DecodeSlotThumbnail(png.data(), png.size(), key, shown3));
    EXPECT_TRUE(ShowsKnownScreen(shown3));

    for (const TSlotKey& other : {TSlotKey{4321, 0xDEADBEEE}, TSlotKey{4320, 0xDEADBEEF}, TSlotKey{}}) {
        LuImage refused;
        EXPECT_FALSE(DecodeSlotThumbnail(png.data(), png.size(), other, refused));
        EXPECT_FALSE(refused.IsCreated());
    }

    const Bytes data = {1, 2, 3, 4, 5};
    EXPECT_EQ(SlotKeyOf(data.data(), data.size()), (TSlotKey{5, 0x470B99F4}));   // zlib's CRC-32 of 01..05
}

TEST(SlotThumbnail, DamagedAndForeignPicturesAreRefused)
{
    const TSlotKey key{100, 7};
    const Bytes good = EncodedKnownThumbnail(key);
    ASSERT_GT(good.size(), 200u);
    const size_t keyChunkLength = 33;   // the length field of the text chunk behind the header

    // A plain PNG of the right size carries no key.
    LuImage small;
    ASSERT_TRUE(MakeSlotThumbnail(*KnownScreen(), small));
    std::vector<uint8_t> bgra(thumb::kWidth * thumb::kHeight * 4, 0x40);
    Bytes plain;
    ASSERT_TRUE(LuEncodePngBgra(bgra.data(), thumb::kWidth, thumb::kHeight, thumb::kWidth * 4, plain));

    struct Case {
        const char* what;
        std::function<Bytes()> bytes;
    };
    const Case cases[] = {
        {"empty", [] { return Bytes(); }},
        {"not a PNG", [&] { Bytes b = good; b[1] = 'Q'; return b; }},
        {"cut inside the signature", [&] { return Bytes(good.begin(), good.begin() + 7); }},
        {"cut inside the key", [&] { return Bytes(good.begin(), good.begin() + 40); }},
        {"cut inside the picture data", [&] { return Bytes(good.begin(), good.begin() + good.size() / 2); }},
        {"cut near the end of the picture data", [&] { return Bytes(good.begin(), good.end() - 30); }},
        {"another width in the header", [&] { Bytes b = good; b[19] = 64; return b; }},
        {"a chunk longer than the file", [&] { Bytes b = good; b[keyChunkLength] = 0x7F; return b; }},
        {"no key", [&] { return plain; }},
        {"too large to be one",
         [&] { Bytes b = good; b.resize(static_cast<size_t>(thumb::kFileLimit) + 1); return b; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.bytes();
        LuImage out;
        out.SetFormat(kLuFormatX888);
        EXPECT_FALSE(DecodeSlotThumbnail(bytes.data(), bytes.size(), key, out));
        EXPECT_FALSE(out.IsCreated());
    }
    LuImage out;
    out.SetFormat(kLuFormatX888);
    EXPECT_TRUE(DecodeSlotThumbnail(good.data(), good.size(), key, out)) << "the positive control";
}

class SlotPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.Path().empty());
        ASSERT_TRUE(MakeSlotThumbnail(*KnownScreen(), picture_));
    }

    // Peeks the slot and its picture as the save menu does.
    bool PictureShown(int32_t number, LuImage* out = nullptr)
    {
        LuImage local;
        LuImage& image = out != nullptr ? *out : local;
        image.SetFormat(kLuFormatX888);
        return files_.PeekThumbnail(number, files_.PeekSlot(number), image);
    }

    TempFolder folder_;
    TSaveFiles files_{folder_.Path()};
    LuImage picture_;
};

TEST_F(SlotPictures, ASaveWritesThePictureBesideTheUnchangedSlotFile)
{
    auto live = PlayedState(0);
    auto start = PlayedState(1);
    ASSERT_TRUE(files_.SaveSlot(37, *live, *start, &picture_));
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"QLCn37.png", "QLCn37.sav"}));
    EXPECT_EQ(ReadFile(folder_ / "QLCn37.sav"), EncodeSlotSave(*live, *start)) << "the slot file is as before";
    EXPECT_EQ(files_.ThumbnailPath(37), folder_ / "QLCn37.png");

    LuImage shown;
    ASSERT_TRUE(PictureShown(37, &shown));
    EXPECT_TRUE(ShowsKnownScreen(shown));

    // Saving again without a picture takes the old one away with it.
    ASSERT_TRUE(files_.SaveSlot(37, *start, *start));
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"QLCn37.sav"}));
    EXPECT_FALSE(PictureShown(37));
}

TEST_F(SlotPictures, APictureThatBelongsToAnotherFileIsNotShown)
{
    auto first = PlayedState(0);
    auto second = PlayedState(2);
    ASSERT_TRUE(files_.SaveSlot(37, *first, *first, &picture_));
    ASSERT_TRUE(files_.SaveSlot(38, *second, *second));

    // A picture copied next to another slot.
    std::filesystem::copy_file(folder_ / "QLCn37.png", folder_ / "QLCn38.png");
    EXPECT_FALSE(PictureShown(38));
    // The slot file replaced by another game: its picture is left over.
    const Bytes slot37 = ReadFile(folder_ / "QLCn37.sav");
    WriteFile(folder_ / "QLCn37.sav", ReadFile(folder_ / "QLCn38.sav"));
    EXPECT_FALSE(PictureShown(37));
    WriteFile(folder_ / "QLCn37.sav", slot37);
    EXPECT_TRUE(PictureShown(37)) << "the positive control";
    // A damaged slot shows no picture, however sound the picture is.
    WriteFile(folder_ / "QLCn37.sav", Bytes(slot37.begin(), slot37.begin() + slot37.size() / 2));
    EXPECT_FALSE(PictureShown(37));
}

TEST_F(SlotPictures, AFailedSaveKeepsTheOldSlotAndItsPicture)
{
    auto first = PlayedState(0);
    auto second = PlayedState(3);
    ASSERT_TRUE(files_.SaveSlot(9, *first, *first, &picture_));
    const Bytes slotBefore = ReadFile(folder_ / "QLCn09.sav");
    const Bytes pictureBefore = ReadFile(folder_ / "QLCn09.png");
    {
        const FileSizeLimit limit(64);
        EXPECT_FALSE(files_.SaveSlot(9, *second, *second, &picture_));
    }
    EXPECT_EQ(ReadFile(folder_ / "QLCn09.sav"), slotBefore);
    EXPECT_EQ(ReadFile(folder_ / "QLCn09.png"), pictureBefore);
    EXPECT_TRUE(PictureShown(9));
}

TEST_F(SlotPictures, APictureThatCannotBeWrittenNeverFailsTheSave)
{
    auto first = PlayedState(0);
    auto second = PlayedState(3);
    ASSERT_TRUE(files_.SaveSlot(9, *first, *first, &picture_));
    // Noise does not compress, so its picture file is larger than the slot file.
    LuImage noise;
    ASSERT_TRUE(noise.SetFormat(kLuFormatX888) && noise.SetSize(thumb::kWidth, thumb::kHeight) && noise.Create());
    uint32_t seed = 12345;
    for (int32_t y = 0; y < thumb::kHeight; ++y)
        for (int32_t x = 0; x < thumb::kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.FillRect(x, y, x, y, (seed >> 8) & 0xFFFFFF);
        }
    const Bytes slot = EncodeSlotSave(*second, *second);
    const Bytes png = EncodeSlotThumbnail(noise, SlotKeyOf(slot.data(), slot.size()));
    ASSERT_LT(slot.size() + 1024, png.size()) << "the limit below must let the slot through but not the picture";
    {
        const FileSizeLimit limit(slot.size() + 512);
        EXPECT_TRUE(files_.SaveSlot(9, *second, *second, &noise));
    }
    EXPECT_EQ(ReadFile(folder_ / "QLCn09.sav"), slot);
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"QLCn09.sav"})) << "the old picture went, no temporary file stayed";
    EXPECT_FALSE(PictureShown(9));

    // A folder in the picture's place: the save still succeeds and nothing is shown.
    std::filesystem::create_directories(folder_ / "QLCn10.png/inside");
    EXPECT_TRUE(files_.SaveSlot(10, *second, *second, &picture_));
    auto live = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    EXPECT_TRUE(files_.LoadSlot(10, *live, *start));
    EXPECT_FALSE(PictureShown(10));
}

}  // namespace
