/*
 * Tests TSongScoreMenu against a temporary song collection. The fixture makes a fresh directory
 * for each test and removes it in its destructor, and Song writes a minimal chart set into it. The
 * test stores scores through song_list::WriteScore before the menu is built, then calls Initialize
 * and Prepare in that order. After that it drives paging, rank switching and exit by firing the
 * menu's buttons.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "music/TSongScoreMenu.h"
#include "save/TSongList.h"
#include "tests/support/TestUnitHost.h"

namespace {

namespace fs = std::filesystem;

class SongScoreTest : public ::testing::Test {
protected:
    SongScoreTest()
    {
        static std::atomic<int> n{0};
        // The process id and a shared counter keep directories apart, both for test processes
        // running side by side and for fixtures in one process.
        root = fs::temp_directory_path() / ("lucent-songscore-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(root);
    }
    ~SongScoreTest() override { fs::remove_all(root); }

    void Song(const std::string& tag)
    {
        const fs::path set = root / tag / "song";
        fs::create_directories(set);
        // The SONG.ID has a version line, then the tag with a title, then an empty attributes
        // line, then five numeric lines.
        std::ofstream(set / "SONG.ID") << "VER3.00\n" << tag << " title\n\n3\n4\n5\n6\n7\n";
    }

    fs::path root;
    TestUnitHost host;
};

TEST_F(SongScoreTest, ElevenScoredSongsMakeTwoPages)
{
    // This writes twelve rank-0 scores, QL01..QL12, scored 1000*k. Only eleven have folders, so
    // there are eleven rows, and at ten rows a page that makes two pages: QL01..QL10, then QL11
    // alone.
    for (int k = 1; k <= 12; ++k) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "QL%02d", k);
        if (k != 12)
            Song(tag);   // QL12 has a score but no longer a song folder: not listed
        song_list::WriteScore(host.system, 0, tag, 1000 * k, 0, "AB", 5);
    }
    // This is the only score for rank 1, so switching to that rank later shows one page with 77.
    song_list::WriteScore(host.system, 1, "QL01", 77, 0, "Z", 5);

    TSongScoreMenu menu(host, root.string());
    ASSERT_TRUE(menu.Initialize());
    // The rank mode is set between Initialize and Prepare, and Prepare is expected to open on rank
    // 0.
    host.config.musicRankMode = 0;
    ASSERT_TRUE(menu.Prepare());
    EXPECT_EQ(menu.Rank(), 0);
    EXPECT_EQ(menu.Pages(), 2);
    EXPECT_EQ(menu.RowTag(0), "QL01");
    // Row 9 is the tenth song, QL10, whose score was 1000 * 10 = 10000.
    EXPECT_EQ(menu.RowScore(9)->Number(), 10000);
    EXPECT_TRUE(menu.Button("BtnNormal")->Selected());
    EXPECT_FALSE(menu.Button("BtnBack")->Enabled());
    EXPECT_TRUE(menu.Button("BtnFwd")->Enabled());
    EXPECT_EQ(menu.CurrentPage()->Number(), 1);
    EXPECT_EQ(menu.MaxPage()->Number(), 2);

    // The second page holds only QL11, so only row 0 stays visible and the forward arrow is
    // disabled.
    menu.Button("BtnFwd")->FireClick();
    EXPECT_EQ(menu.Page(), 1);
    EXPECT_EQ(menu.RowTag(0), "QL11");
    EXPECT_TRUE(menu.RowBase(0)->IsVisible());
    for (int row = 1; row < 10; ++row)
        EXPECT_FALSE(menu.RowBase(row)->IsVisible()) << row;
    EXPECT_FALSE(menu.Button("BtnFwd")->Enabled());

    menu.Button("BtnHard")->FireClick();
    EXPECT_EQ(menu.Rank(), 1);
    EXPECT_EQ(menu.Pages(), 1);
    EXPECT_EQ(menu.RowScore(0)->Number(), 77);

    // No score was written for this rank, so the page count and both page numbers drop to 0 and
    // neither arrow is enabled.
    menu.Button("BtnEasy")->FireClick();
    EXPECT_EQ(menu.Pages(), 0);
    EXPECT_EQ(menu.CurrentPage()->Number(), 0);
    EXPECT_EQ(menu.MaxPage()->Number(), 0);
    EXPECT_FALSE(menu.Button("BtnBack")->Enabled());
    EXPECT_FALSE(menu.Button("BtnFwd")->Enabled());

    // Exit ends the unit with next action 0.
    menu.Button("BtnExit")->FireClick();
    EXPECT_TRUE(host.unitDone);
    EXPECT_EQ(host.nextAction, 0);
}

}  // namespace
