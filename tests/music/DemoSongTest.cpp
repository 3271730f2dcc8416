// The demo game's song, when the demo data has been built into this build folder.
#include "MusicFixture.h"

#include "engine/base/LuFileSystem.h"
#include "engine/pack/LuPack.h"
#include "music/TMusicSimIO.h"
#include "music/TMusicUnit.h"
#include "music/TSongLoad.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = fs::path(LUCENT_BINARY_DIR) / "game";
const fs::path kSong = kGame / "Song" / "QL01";

class DemoSong : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kSong / "song.pak"))
            GTEST_SKIP() << "the demo data is not built (target demo-data)";
        LuPackRegister();
    }
};

} // namespace

TEST_F(DemoSong, ChecksAndPlaysToAClearedResultInAutoMode)
{
    TSimMusicClock clock;
    TSimMusicSound sound(clock);
    {
        TSongData data;
        TSongLog log;
        EXPECT_TRUE(CheckSong(LuStrW::FromUtf8(kSong.string()), "QL01", {}, sound, data, log)) << log.First();
        EXPECT_GT(data.noteCount, 10);
        ReleaseSong(data, sound);
    }
    TestUnitHost host;
    LuFileSystem files;
    ASSERT_TRUE(files.MountPacks(LuStrW::FromUtf8((kGame / "Game.pak").string()),
                                 LuStrW::FromUtf8((kGame / "Game_Cn.pak").string())));
    host.gameFiles = &files;
    TSimMusicInput input;
    TMusicUnit unit(host, TMusicDevices{&sound, &clock, &input});
    unit.Settings().autoMode = true;
    unit.Settings().waveTiming = false;
    unit.SetSongFolder(LuStrW::FromUtf8(kSong.string()));
    ASSERT_TRUE(unit.Init("QL01")) << unit.LoadLog().First();
    unit.Start();
    for (int i = 0; i < 10000 && !host.unitDone; ++i) {
        clock.Advance();
        unit.Keys(1, nullptr);
    }
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{0});
    EXPECT_GE(unit.Result(), 40);
    unit.Finish();
}

TEST_F(DemoSong, ABrokenCopyFailsWithAClearMessage)
{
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
