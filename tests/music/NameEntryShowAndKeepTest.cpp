// The name entry as the game flow uses it: the screen coming up, and the score it signs being kept.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "music/TNameEntryMenu.h"
#include "save/TSongList.h"
#include "tests/support/TestUnitHost.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder()
    {
        static std::atomic<int> n{0};
        path = fs::temp_directory_path() / ("lucent-namekeep-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

TEST(NameEntryShow, EachShowPutsThePointerOnTheFirstKey)
{
    TestUnitHost host;
    TNameEntryMenu menu(host);
    ASSERT_TRUE(menu.Initialize());
    menu.SetScore(4321);
    menu.UnitPanel()->Show();
    EXPECT_EQ(host.pointerX, 430 + 8);
    EXPECT_EQ(host.pointerY, 89 + 8);
    EXPECT_EQ(menu.FrameCell(), 0);
    EXPECT_EQ(menu.Cursor(), 0);
    EXPECT_EQ(menu.ShownText(), "A") << "the key under the pointer shows as a preview";

    // Left on "End" and shown again (the next best score): back on the first key.
    menu.PointAt(TNameEntryMenu::kEndCell);
    menu.UnitPanel()->Hide();
    menu.SetScore(5000);
    menu.UnitPanel()->Show();
    EXPECT_EQ(host.pointerX, 430 + 8);
    EXPECT_EQ(host.pointerY, 89 + 8);
    EXPECT_EQ(menu.FrameCell(), 0);
}

// The best score goes to disk when it is recorded, not when music mode is left.
TEST(NameEntryKeep, ANewBestIsInTheSystemSaveAsSoonAsItIsRecorded)
{
    Folder saves;
    TestUnitHost host(saves.path.string());
    ASSERT_TRUE(NameEntryKeepScore(host, 1, "QL02", 8800, 0x55, "RIN"));
    EXPECT_EQ(host.systemSaves, 1);
    TSystemData reread{};
    ResetSystemData(reread);
    TReadHistory history;
    ASSERT_TRUE(host.saveFiles.LoadSystem(reread, history));
    EXPECT_EQ(NameEntryBestScore(reread, 1, "QL02"), 8800);
    const int32_t slot = song_list::FindOrAdd(reread, "QL02", false);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(std::string(reread.scores[1][slot].name, 4), std::string("RIN\0", 4));
    EXPECT_EQ(reread.scores[1][slot].check, reread.scores[1][slot].tick ^ 0x55);

    // Nothing recorded, nothing written: a rank outside 0..2, or a table with no room left.
    EXPECT_FALSE(NameEntryKeepScore(host, 3, "QL02", 9999, 0, "X"));
    for (int32_t i = song_list::Count(host.system); i < song_list::kCapacity; ++i) {
        const std::string tag = "T" + std::to_string(100 + i);
        ASSERT_GE(song_list::FindOrAdd(host.system, tag, true), 0);
    }
    EXPECT_FALSE(NameEntryKeepScore(host, 0, "QL09", 100, 0, "X"));
    EXPECT_EQ(host.systemSaves, 1);
}

TEST(NameEntryKeep, AScoreThatCannotBeWrittenIsReported)
{
    Folder dir;
    const fs::path notAFolder = dir.path / "file";
    std::ofstream(notAFolder) << "in the way";
    TestUnitHost host(notAFolder.string());
    EXPECT_FALSE(NameEntryKeepScore(host, 0, "QL01", 700, 0, "AB"));
    EXPECT_EQ(NameEntryBestScore(host.system, 0, "QL01"), 700) << "kept in memory for the next save";
}

}  // namespace
