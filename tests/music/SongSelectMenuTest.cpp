/*
 * Tests TSongSelectMenu on temporary song folders. It checks which folders Prepare lists and in
 * what order, and how the shown index wraps at both ends. It checks that Play records the chosen
 * tag, the current rank and kPlay, while Leave records kLeave, whether called directly or reached
 * by key presses. It also checks that an invalid folder is logged when LUCENT_DEBUG is set, that
 * Prepare fails with nothing playable, and how FindAttribute looks up names.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/host/Settings.h"
#include "music/TSongSelectMenu.h"
#include "tests/support/TestUnitHost.h"

namespace {

namespace fs = std::filesystem;

class SongSelectTest : public ::testing::Test {
protected:
    SongSelectTest()
    {
        static std::atomic<int> n{0};
        // A pid and counter make a unique directory per fixture, which the destructor removes.
        root = fs::temp_directory_path() / ("lucent-songselect-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(root);
    }
    ~SongSelectTest() override { fs::remove_all(root); }

    // A song folder whose "song" chart set holds a SONG.ID of version 300.
    void Song(const std::string& tag, const std::string& attributes, const std::string& idTag = {})
    {
        const fs::path set = root / tag / "song";
        fs::create_directories(set);
        // Passing idTag writes a SONG.ID tag that differs from the folder name, which is how the
        // tests build an invalid folder.
        std::ofstream(set / "SONG.ID") << "VER3.00\n" << (idTag.empty() ? tag : idTag) << " title\n" << attributes
                                      << "\n3\n4\n5\n6\n7\n";
    }

    fs::path root;
    TestUnitHost host;
};

TEST_F(SongSelectTest, ListsValidSongsInCollectionOrderAndChoosesWithTheRank)
{
    Song("QL05", "FREEPLAY=ON");
    Song("QL02", "FREEPLAY=OFF");
    Song("QL03", "");
    Song("QL07", "");
    Song("ZZ01", "");
    Song("MX01", "");
    Song("MW01", "COMPATIBLE=on");
    Song("MW02", "COMPATIBLE=OFF");
    Song("QL30", "FREEPLAY=ON");
    Song("NB01", "", "XXXX");   // its SONG.ID names another song: not valid
    host.system.songUnlocked[3] = 1;
    host.system.songUnlocked[2] = 1;

    TSongSelectMenu menu(host, root.string());
    ASSERT_TRUE(menu.Initialize());
    ASSERT_TRUE(menu.Prepare());
    // The expected list puts the QL folders first, then MW01, MX01 and ZZ01, so it follows the
    // collection and not plain alphabetical order.
    EXPECT_EQ(menu.Songs(), (std::vector<std::string>{"QL03", "QL05", "MW01", "MX01", "ZZ01"}));
    EXPECT_TRUE(menu.TitleReplaced()) << "no title picture: the tag is shown instead";
    EXPECT_NE(menu.TitlePanel()->Image(), nullptr);

    menu.Back();
    EXPECT_EQ(menu.Index(), 4) << "back from the first shows the last";
    // From index 4 the first Next wraps to 0 and the second reaches 1, which is QL05 in the list
    // above.
    menu.Next();
    menu.Next();
    // The rank mode is changed only just before Play, and the chosen rank is expected to follow
    // it: it is 1, not the mode at Prepare.
    host.config.musicRankMode = 1;
    menu.Play();
    EXPECT_EQ(menu.ChosenTag(), "QL05");
    EXPECT_EQ(menu.ChosenRank(), 1);
    EXPECT_EQ(host.nextAction, TSongSelectMenu::kPlay);
    // Leave after Play overwrites the next action, so the last call decides what the host sees.
    menu.Leave();
    EXPECT_EQ(host.nextAction, TSongSelectMenu::kLeave);
}

TEST_F(SongSelectTest, KeysStepPlayAndLeave)
{
    Song("QL01", "FREEPLAY=ON");
    Song("MW01", "");
    TSongSelectMenu menu(host, root.string());
    ASSERT_TRUE(menu.Initialize());
    ASSERT_TRUE(menu.Prepare());
    // Keys are sent through host.root, and the menu's panel is shown before any key is pressed.
    menu.UnitPanel()->Show();
    // With two songs, right goes 0 to 1 and wraps back to 0. Left then wraps to 1, MW01, and space
    // plays it.
    host.root.KeyDown(0x27, 0);   // right
    EXPECT_EQ(menu.Index(), 1);
    host.root.KeyDown(0x27, 0);
    EXPECT_EQ(menu.Index(), 0);
    host.root.KeyDown(0x25, 0);   // left
    host.root.KeyDown(0x20, 0);   // space plays
    EXPECT_EQ(menu.ChosenTag(), "MW01");
    EXPECT_EQ(host.nextAction, TSongSelectMenu::kPlay);
    host.root.KeyDown(0x1B, 0);   // escape leaves
    EXPECT_EQ(host.nextAction, TSongSelectMenu::kLeave);
}

TEST_F(SongSelectTest, AnInvalidFolderIsLeftOutAndLogged)
{
    Song("QL01", "FREEPLAY=ON");
    // The MW07 folder's SONG.ID names MW08, so only QL01 is listed.
    Song("MW07", "", "MW08");
    ::setenv("LUCENT_DEBUG", "1", 1);
    TSongSelectMenu menu(host, root.string());
    ASSERT_TRUE(menu.Initialize());
    ::testing::internal::CaptureStderr();
    // Stderr is captured only around Prepare, while LUCENT_DEBUG is set, so the log holds just
    // what listing the folders printed.
    ASSERT_TRUE(menu.Prepare());
    const std::string log = ::testing::internal::GetCapturedStderr();
    ::unsetenv("LUCENT_DEBUG");
    EXPECT_EQ(menu.Songs(), std::vector<std::string>{"QL01"});
    EXPECT_NE(log.find("MW07"), std::string::npos) << log;
}

TEST_F(SongSelectTest, NoPlayableSongFailsPrepare)
{
    // This is the only song, with no attributes and no unlock flag, so nothing is playable and
    // Prepare returns false.
    Song("QL04", "");   // not unlocked
    TSongSelectMenu menu(host, root.string());
    ASSERT_TRUE(menu.Initialize());
    EXPECT_FALSE(menu.Prepare());
}

TEST(SongSelectMenu, FindsAttributesIgnoringCase)
{
    // Attributes are colon-separated NAME=value pairs. The name matches ignoring case and the
    // value comes back upper-cased; an empty attribute string gives an empty result.
    EXPECT_EQ(TSongSelectMenu::FindAttribute("a=1:FreePlay=on:COMPATIBLE=Off", "FREEPLAY"), "ON");
    EXPECT_EQ(TSongSelectMenu::FindAttribute("a=1:FreePlay=on:COMPATIBLE=Off", "compatible"), "OFF");
    EXPECT_EQ(TSongSelectMenu::FindAttribute("", "FREEPLAY"), "");
}

}  // namespace
