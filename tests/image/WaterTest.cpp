// The water ripple transition: table loading, the ripple mapping and the step schedule.
#include "WaterTestSupport.h"

#include "engine/image/LuWater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace effect_test;

namespace {

// The distance table is 360 x 640, a quarter of this screen, and it is mirrored about the centre,
// as the hand-worked pixels in WaterStep's test show.
constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

TEST(WaterTables, LoadFromFilesAndRefuseShortOrMissingOnes)
{
    struct Case {
        const char* what;
        int distanceExtra;  // bytes added to (or cut from) each file; -1000 removes the file
        int waveExtra;
        int amplitudeExtra;
        bool loads;
    };
    // A cut of -8160 equals 32 x 255, the amplitude file's full size, so that file is left empty.
    const Case cases[] = {
        {"exact sizes", 0, 0, 0, true},
        {"longer files are cut", 9, 1, 300, true},
        {"distance file a byte short", -1, 0, 0, false},
        {"wave file a byte short", 0, -1, 0, false},
        {"amplitude file a byte short", 0, 0, -1, false},
        {"amplitude file empty", 0, 0, -8160, false},
        {"wave file missing", 0, -1000, 0, false},
        {"distance file missing", -1000, 0, 0, false},
    };
    TableFiles content;
    content.Distance(1, 2) = 0x1234;
    // 0xFFFF checks that both bytes of a distance are read, low byte first, as DistanceBytes
    // writes them.
    content.Distance(359, 639) = 0xFFFF;
    content.wave[3] = 201;
    content.Amplitude(5, 6) = 99;
    const auto resized = [](std::vector<uint8_t> bytes, int extra) {
        bytes.resize(static_cast<size_t>(static_cast<int>(bytes.size()) + extra), 0xAB);
        return bytes;
    };
    LuWaterTables tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFiles folder;
        content.WriteTo(folder);
        // Starting each case from loaded tables lets the IsLoaded check show that a failed load
        // leaves nothing loaded.
        ASSERT_TRUE(LoadWaterTables(tables, folder.Files()));  // a loaded record is replaced by each load
        const std::pair<const char*, std::pair<std::vector<uint8_t>, int>> files[] = {
            {"WaterDistTbl.bin", {content.DistanceBytes(), c.distanceExtra}},
            {"WaterSinTbl.bin", {content.wave, c.waveExtra}},
            {"WaterMultiTbl.bin", {content.amplitudes, c.amplitudeExtra}},
        };
        for (const auto& [name, file] : files) {
            // -1000 marks a file to delete rather than resize.
            if (file.second == -1000) {
                folder.Remove(name);
            } else {
                folder.Write(name, resized(file.first, file.second));
            }
        }
        EXPECT_EQ(LoadWaterTables(tables, folder.Files()), c.loads);
        EXPECT_EQ(tables.IsLoaded(), c.loads);
        // Whether the load succeeded or failed, no file may be left open.
        EXPECT_EQ(folder.Files().OpenRecordCount(), 0);
        if (c.loads) {
            EXPECT_EQ(tables.Distance(1, 2), 0x1234);
            EXPECT_EQ(tables.Distance(359, 639), 0xFFFF);
            EXPECT_EQ(tables.Wave(3), 201);
            EXPECT_EQ(tables.AmplitudeEntry(5, 6), 99);
            // This entry was never set, so it keeps the default of 127, which is a move of 0.
            EXPECT_EQ(tables.AmplitudeEntry(31, 254), 127);
        }
    }
    FreeWaterTables(tables);
    EXPECT_FALSE(tables.IsLoaded());
}

TEST(WaterTables, WaveValue255ReadsTheNextRowOrThePaddingAfterTheLast)
{
    TableFiles t;
    std::fill(t.wave.begin(), t.wave.end(), 255);
    t.Amplitude(4, 0) = 127 + 13;  // what amplitude 3 reads for wave value 255
    LuWaterTables tables;
    t.AssignTo(tables);
    // Row 3 read at column 255 lands on row 4 column 0: 140 = 127 + 13.
    EXPECT_EQ(tables.AmplitudeEntry(3, 255), 140);
    // Past the last row the padding reads 127, so there is no move.
    EXPECT_EQ(tables.AmplitudeEntry(31, 255), 127);

    LuImage src, dst;
    MakeCoordinates(src, kW, kH);
    MakeSolid(dst, kW, kH, 0);
    // All distances are 0 and all wave values are 255, so every pixel moves by 13 in both
    // directions.
    Ripple(tables, src.Row(0), src.Stride(), dst.Row(0), dst.Stride(), 0, 3);
    EXPECT_EQ(PixelAt(dst, 100, 200), PixelAt(src, 113, 213));
    Ripple(tables, src.Row(0), src.Stride(), dst.Row(0), dst.Stride(), 0, 31);
    EXPECT_TRUE(SameImage(dst, src));
}

TEST(WaterRipple, UniformDisplacementMovesEveryPixelAlikeAndClampsAtTheEdges)
{
    LuImage src, dst;
    MakeCoordinates(src, kW, kH);
    MakeSolid(dst, kW, kH, 0);
    // -127 and 128 give bytes of 0 and 255, the ends of what 127 + d can hold.
    for (const int d : {-127, -40, 0, 1, 77, 128}) {
        SCOPED_TRACE(d);
        TableFiles t;  // distance 0 everywhere: one wave phase for all pixels
        std::fill(t.wave.begin(), t.wave.end(), 9);
        // The wave is 9 everywhere, so every pixel reads amplitude row 5 and the phase does not
        // matter.
        t.UniformRow(5, d);
        LuWaterTables tables;
        t.AssignTo(tables);
        Ripple(tables, src.Row(0), src.Stride(), dst.Row(0), dst.Stride(), 200, 5);
        for (int32_t i = 0; i < kH; ++i) {
            for (int32_t j = 0; j < kW; ++j) {
                // Each pixel comes from (j + d, i + d), with each coordinate clamped into the
                // picture.
                const uint32_t want = PixelAt(src, std::clamp(j + d, 0, kW - 1), std::clamp(i + d, 0, kH - 1));
                ASSERT_EQ(PixelAt(dst, j, i), want) << j << ", " << i;
            }
        }
    }
}

TEST(WaterRipple, NothingHappensWithoutTables)
{
    LuImage src, dst;
    MakeCoordinates(src, kW, kH);
    MakeSolid(dst, kW, kH, 0x01020304);
    LuWaterTables tables;
    // The tables were never loaded, so dst keeps its fill.
    Ripple(tables, src.Row(0), src.Stride(), dst.Row(0), dst.Stride(), 0, 5);
    EXPECT_EQ(PixelAt(dst, 640, 360), 0x01020304u);
}

// Pixels worked out by hand from HandTables().
TEST(WaterStep, MidStepPixelsFollowTheTables)
{
    LuWaterTables tables;
    HandTables().AssignTo(tables);
    LuImage oldPicture, newPicture, dest;
    MakeCoordinates(oldPicture, kW, kH);
    MakeCoordinates(newPicture, kW, kH);
    newPicture.Negative(0, 0, kW - 1, kH - 1);  // tells the two pictures apart
    MakeSolid(dest, kW, kH, 0);

    // Step 10: phase 80, amplitude 10, the old picture.
    EXPECT_FALSE(WaterStep(dest, 0, nullptr, oldPicture, &newPicture, 10, tables));
    struct Pixel {
        int32_t x, y, fromX, fromY;
    };
    // Each entry says that dest pixel (x, y) must equal the source pixel at (fromX, fromY), which
    // is (x + d, y + d).
    const Pixel step10[] = {
        // table cell (59, 60) has distance 5: (80 + 20) & 255 = 100, wave 50, 127 + 6 - 4 -> d = 2
        {700, 300, 702, 302},
        // the four centre pixels share cell (0, 0), distance 16: 144, wave 72, 127 + 1 - 4 -> d = -3
        {639, 359, 636, 356},
        {640, 359, 637, 356},
        {639, 360, 636, 357},
        {640, 360, 637, 357},
        // distance 0: phase 80, wave 40, 127 + 5 - 4 -> d = 1; the far corner clamps
        {0, 0, 1, 1},
        {1279, 719, 1279, 719},
        // cell (59, 60) mirrored below and left of the centre: row 419 - 360, column 639 - 579
        {579, 419, 581, 421},
    };
    for (const Pixel& p : step10) {
        EXPECT_EQ(PixelAt(dest, p.x, p.y), PixelAt(oldPicture, p.fromX, p.fromY)) << p.x << ", " << p.y;
    }

    // Step 40: phase 320 & 255 = 64, amplitude 30, the new picture. Cell (59, 60): 64 + 20 = 84,
    // wave 42, 127 + 0 - 4 -> d = -4. Its mirror images share it: (579, 300) is column 639 - 60.
    EXPECT_FALSE(WaterStep(dest, 0, nullptr, oldPicture, &newPicture, 40, tables));
    // d = -4 gives (700 - 4, 300 - 4).
    EXPECT_EQ(PixelAt(dest, 700, 300), PixelAt(newPicture, 696, 296));
    EXPECT_EQ(PixelAt(dest, 579, 300), PixelAt(newPicture, 575, 296));
    // Row 419 - 360 = 59 and column 639 - 579 = 60, the same cell as (700, 300).
    EXPECT_EQ(PixelAt(dest, 579, 419), PixelAt(newPicture, 575, 415));
    EXPECT_EQ(PixelAt(dest, 700, 419), PixelAt(newPicture, 696, 415));
}

}  // namespace
