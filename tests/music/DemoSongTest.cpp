// The demo game's song, when the demo data has been built into this build folder.
#include "MusicFixture.h"

#include "engine/base/LuFileSystem.h"
#include "engine/pack/LuPack.h"
#include "music/TMusicSimIO.h"
#include "music/TMusicUnit.h"
#include "music/TSongLoad.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace {

// The demo data lies in the build folder's game directory, and the song folder is QL01 under Song.
const fs::path kGame = fs::path(LUCENT_BINARY_DIR) / "game";
const fs::path kSong = kGame / "Song" / "QL01";

class DemoSong : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the built song pack every test here is skipped rather than failed, and
        // LuPackRegister runs only when the data exists.
        if (!fs::exists(kSong / "song.pak"))
            GTEST_SKIP() << "the demo data is not built (target demo-data)";
        LuPackRegister();
    }
};

// The demo's first song in a unit on simulated devices, played by itself.
struct AutoPlayRig {
    // Members are declared in dependency order: the sound takes the clock, and the unit takes
    // host, sound, clock and input, so each is constructed before whatever holds it.
    TSimMusicClock clock;
    TSimMusicSound sound{clock};
    TestUnitHost host;
    LuFileSystem files;
    TSimMusicInput input;
    TMusicUnit unit{host, TMusicDevices{&sound, &clock, &input}};

    bool Init()
    {
        // Both game packs must mount before Init, since the unit reaches the file system through
        // host.gameFiles.
        if (!files.MountPacks(LuStrW::FromUtf8((kGame / "Game.pak").string()),
                              LuStrW::FromUtf8((kGame / "Game_Cn.pak").string())))
            return false;
        host.gameFiles = &files;
        // The settings are changed before Init so the loaded song uses them.
        unit.Settings().autoMode = true;
        unit.Settings().waveTiming = false;
        unit.SetSongFolder(LuStrW::FromUtf8(kSong.string()));
        return unit.Init("QL01");
    }
};

} // namespace

TEST_F(DemoSong, ChecksAndPlaysToAClearedResultInAutoMode)
{
    AutoPlayRig rig;
    TSimMusicClock& clock = rig.clock;
    TSimMusicSound& sound = rig.sound;
    {
        TSongData data;
        TSongLog log;
        // CheckSong loads the song on its own first, and the data is released against the same
        // sound before the unit loads it again.
        EXPECT_TRUE(CheckSong(LuStrW::FromUtf8(kSong.string()), "QL01", {}, sound, data, log)) << log.First();
        EXPECT_GT(data.noteCount, 10);
        ReleaseSong(data, sound);
    }
    ASSERT_TRUE(rig.Init()) << rig.unit.LoadLog().First();
    TestUnitHost& host = rig.host;
    TMusicUnit& unit = rig.unit;
    unit.Start();
    // Each step advances the simulated clock once and runs one unit step with no input; 10000
    // steps bound the loop if the song never finishes.
    for (int i = 0; i < 10000 && !host.unitDone; ++i) {
        clock.Advance();
        unit.Keys(1, nullptr);
    }
    // The unit must have ended exactly once, with value 0, and auto play must score at least 40.
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{0});
    EXPECT_GE(unit.Result(), 40);
    unit.Finish();
}

namespace {

// The distinct colours of an area of a 4-byte picture (the fourth byte is ignored).
size_t ColoursIn(const LuImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Only the first three bytes form the key, so pixels that differ only in the fourth byte count
    // as one colour; bytes 10, 20, 30 give 0x1E140A.
    std::set<uint32_t> colours;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint8_t* p = image.Row(y) + x * 4;
            colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    return colours.size();
}

// Compares whole rows of Width()*4 bytes from top up to, but not including, bottom; b must be at
// least as wide as a.
bool SameArea(const LuImage& a, const LuImage& b, int32_t top, int32_t bottom)
{
    for (int32_t y = top; y < bottom; ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.Width() * 4, b.Row(y)))
            return false;
    return true;
}

} // namespace

// The flow paints the unit's panel for the transition into the song before the unit is on the
// root panel, then shows it: both pictures hold the stage and the staff, and notes move over it.
TEST_F(DemoSong, TheUnitsPanelDrawsTheStageAndMovingNotes)
{
    AutoPlayRig rig;
    ASSERT_TRUE(rig.Init()) << rig.unit.LoadLog().First();
    TSimMusicClock& clock = rig.clock;
    TestUnitHost& host = rig.host;
    TMusicUnit& unit = rig.unit;
    LuDisplayPanel& panel = *unit.UnitPanel();
    // Each picture is a fresh 1280x720 image of 4 bytes per pixel, cleared first, so only what the
    // panel paints differs between pictures.
    auto paint = [&panel](LuImage& image) {
        ASSERT_TRUE(image.SetBytesPerPixel(4) && image.SetSize(1280, 720) && image.Create());
        image.Clear();
        panel.Show();
        panel.PaintAll(image);
    };
    LuImage before;
    paint(before);
    EXPECT_GT(ColoursIn(before, 0, 0, 1280, 720), 16u) << "the curtain and the frame before the song";

    unit.Start();
    LuImage first, second;
    constexpr int32_t kStaffTop = 450, kStaffBottom = 720;
    // Pictures are taken at steps 900 and 910, ten clock steps apart, so notes moving over the
    // staff change it between them; the loop stops right after the second.
    for (int i = 0; i < 3000 && !host.unitDone; ++i) {
        clock.Advance();
        unit.Keys(1, nullptr);
        if (i == 900)
            paint(first);
        if (i == 910) {
            paint(second);
            break;
        }
    }
    // If the song ended before step 910, the second picture was never created.
    ASSERT_TRUE(second.IsCreated()) << "the song ended before its notes were drawn";
    EXPECT_GT(ColoursIn(first, 0, 0, 1280, kStaffTop), 16u) << "the stage";
    EXPECT_GT(ColoursIn(first, 0, kStaffTop, 1280, kStaffBottom), 16u) << "the staff";
    EXPECT_FALSE(SameArea(first, second, kStaffTop, kStaffBottom)) << "notes move over the staff";
    unit.Finish();
}

TEST_F(DemoSong, ABrokenCopyFailsWithAClearMessage)
{
    // A copy in the test's own fresh folder is damaged: song.ogg is removed and key.pak is cut to
    // 100 bytes, and the log must name both problems.
    const fs::path copy = musictest::TestFolder() / "QL01";
    fs::copy(kSong, copy, fs::copy_options::recursive);
    fs::remove(copy / "song.ogg");
    fs::resize_file(copy / "key.pak", 100);
    TSimMusicClock clock;
    TSimMusicSound sound(clock);
    TSongData data;
    TSongLog log;
    EXPECT_FALSE(CheckSong(LuStrW::FromUtf8(copy.string()), "QL01", {}, sound, data, log));
    ASSERT_FALSE(log.Problems().empty());
    std::string all;
    for (const TSongProblem& p : log.Problems())
        all += p.file + ": " + p.message + "\n";
    EXPECT_NE(all.find("key"), std::string::npos) << all;
    EXPECT_NE(all.find("backing track"), std::string::npos) << all;
    ReleaseSong(data, sound);
}
