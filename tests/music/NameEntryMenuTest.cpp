/*
 * Tests the name entry menu: typing and arrow keys, clicks on the glyph grid, the preview of the
 * cell under the cursor, and recording a new best score into the system data and reading it back.
 * The fixture mounts a folder holding a synthetic glyph strip as the game files, shows the menu,
 * and gives it a score. The drawn glyphs are checked through the grey level that the strip gives
 * each cell.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuPngWrite.h"
#include "music/TNameEntryMenu.h"
#include "save/TSongList.h"
#include "tests/support/TestUnitHost.h"

namespace {

namespace fs = std::filesystem;

// Each Folder gets its own temporary directory, made unique by process id and a counter, and
// removes it with all its contents when destroyed.
struct Folder {
    Folder()
    {
        static std::atomic<int> n{0};
        path = fs::temp_directory_path() / ("lucent-nameentry-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// A glyph strip of 45 cells, 10 x 12 each, cell k filled with grey level k + 1.
void WriteStrip(const fs::path& file)
{
    const int32_t w = 10, h = 12 * 45;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Blue, green and red all hold the cell number plus one, so a drawn pixel's low byte
            // tells which cell was copied.
            p[0] = p[1] = p[2] = static_cast<uint8_t>(y / 12 + 1);
            p[3] = 255;
        }
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(LuEncodePngBgra(px.data(), w, h, w * 4, png));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
}

class NameEntryTest : public ::testing::Test {
protected:
    // game and saves are declared before host, so both folders exist before host is built on the
    // saves path.
    NameEntryTest() : host(saves.path.string())
    {
        WriteStrip(game.path / "NameAlphabet.png");
        files.MountFolder(LuStrW::FromUtf8(game.path.string()));
        host.gameFiles = &files;
        menu = std::make_unique<TNameEntryMenu>(host);
        EXPECT_TRUE(menu->Initialize());
        menu->UnitPanel()->Show();
        menu->SetScore(123456);
    }

    Folder game, saves;
    TestUnitHost host;
    LuFileSystem files;
    std::unique_ptr<TNameEntryMenu> menu;
};

TEST_F(NameEntryTest, TypedCharactersBecomeCapitalsAndMoveTheFrameToEnd)
{
    menu->KeyPress('a');
    // Typing a character moves the frame to the End cell.
    EXPECT_EQ(menu->FrameCell(), TNameEntryMenu::kEndCell);
    menu->KeyPress('b');
    menu->KeyPress('1');
    menu->KeyPress('%');   // not offered: ignored
    EXPECT_EQ(menu->Name(), "AB1");
    menu->KeyPress('?');
    menu->KeyPress('z');   // a fifth character is refused
    EXPECT_EQ(menu->Name(), "AB1?");
    // The glyphs drawn: A (cell 0), B (1), 1 (34), ? (32).
    LuBaseImage* shown = menu->NamePanel()->Image();
    ASSERT_NE(shown, nullptr);
    // Four glyphs of 10 pixels make the name panel 40 wide.
    EXPECT_EQ(menu->NamePanel()->Width(), 40);
    // x 25 lies in the third glyph, cell 34 of the strip, so its grey is 35; x 35 lies in the
    // fourth, cell 32, so its grey is 33.
    EXPECT_EQ(shown->GetPixel(25, 5) & 0xFF, 35u);
    EXPECT_EQ(shown->GetPixel(35, 5) & 0xFF, 33u);
}

TEST_F(NameEntryTest, ArrowsEnterAndTheCursorPreview)
{
    menu->PointAt(0);
    menu->KeyDown(0x25);   // left wraps to column 7
    EXPECT_EQ(menu->FrameCell(), 7);
    menu->KeyDown(0x26);   // up wraps to row 5
    // The grid has eight columns, so going up from column 7 wraps to row 5: 5 * 8 + 7 = 47.
    EXPECT_EQ(menu->FrameCell(), 47);
    menu->KeyDown(0x25);
    EXPECT_EQ(menu->FrameCell(), TNameEntryMenu::kBackSpaceCell);
    menu->PointAt(25);     // "Z"
    menu->KeyDown(0x0D);
    menu->KeyDown(0x0D);
    menu->KeyDown(0x0D);
    EXPECT_EQ(menu->Name(), "ZZZ");
    EXPECT_EQ(menu->ShownText(), "ZZZZ") << "the cursor's character shows as a preview";
    menu->PointAt(TNameEntryMenu::kBackSpaceCell);
    EXPECT_EQ(menu->ShownText(), "ZZZ");
    menu->KeyDown(0x0D);
    EXPECT_EQ(menu->Name(), "ZZ");
    menu->KeyDown(0x08);
    menu->KeyDown(0x08);
    menu->KeyDown(0x08);   // on an empty name: only the sound
    EXPECT_EQ(menu->Name(), "");
    menu->PointAt(TNameEntryMenu::kEndCell);
    menu->KeyDown(0x0D);
    EXPECT_TRUE(host.unitDone);
    EXPECT_EQ(host.nextAction, 0);
}

TEST_F(NameEntryTest, TheScreenTakesTypedKeys)
{
    host.root.KeyPress('q');
    host.root.KeyDown(0x08, 0);
    host.root.KeyPress('x');
    EXPECT_EQ(menu->Name(), "X");
}

TEST_F(NameEntryTest, ClickingTheCells)
{
    auto click = [&](int32_t x, int32_t y) {
        host.root.MouseMove(0, x, y);
        host.root.MouseDown(0, 0, x, y);
        host.root.MouseUp(0, 0, x, y);
    };
    // Cells are 92 pixels apart across and 85 down from (430, 89), and the +10 puts each click
    // inside its cell.
    click(430 + 92 * 2 + 10, 89 + 10);            // "C"
    click(430 + 92 * 5 + 10, 89 + 85 * 5 + 10);   // the space
    // Column 1 of row 4 is cell 4 * 8 + 1 = 33.
    click(430 + 92 * 1 + 10, 89 + 85 * 4 + 10);   // cell 33: "0"
    EXPECT_EQ(menu->Name(), "C 0");
    click(430 + 92 * 6 + 10, 89 + 85 * 5 + 10);   // back space
    EXPECT_EQ(menu->Name(), "C ");
    click(430 + 92 * 7 + 10, 89 + 85 * 5 + 10);   // end
    EXPECT_TRUE(host.unitDone);
}

// A new best score goes into the table at its song's place in the collection order, keeps the
// other songs' records aligned, and is still there after the system save is read back.
TEST_F(NameEntryTest, NewBestScoreEntersTheTableAndSurvivesARestart)
{
    TSystemData& data = host.system;
    ASSERT_TRUE(NameEntryRecord(data, 0, "QL03", 5000, 77, "AAA", 10));
    ASSERT_TRUE(NameEntryRecord(data, 0, "MW01", 9000, 77, "BBB", 11));
    // A score only counts as a new best when it is strictly higher than the one stored.
    EXPECT_FALSE(NameEntryIsNewBest(data, 0, "QL03", 5000)) << "an equal score is not a new best";
    EXPECT_TRUE(NameEntryIsNewBest(data, 0, "QL03", 5001));
    EXPECT_TRUE(NameEntryIsNewBest(data, 1, "QL03", 1));
    // Rank 3 is refused at any score.
    EXPECT_FALSE(NameEntryIsNewBest(data, 3, "QL03", 99999));

    // The player types the name for a new best of QL01, which sorts before QL03.
    menu->SetScore(7000);
    for (char c : std::string("kai"))
        menu->KeyPress(c);
    ASSERT_TRUE(NameEntryRecord(data, 0, "QL01", 7000, 0x1234, menu->Name(), 42));
    EXPECT_EQ(song_list::FindOrAdd(data, "QL01", false), 0);
    EXPECT_EQ(song_list::FindOrAdd(data, "QL03", false), 1);
    EXPECT_EQ(song_list::FindOrAdd(data, "MW01", false), 2);
    // Inserting QL01 at slot 0 moved the QL03 and MW01 records to slots 1 and 2 with their songs.
    EXPECT_EQ(data.scores[0][1].score, 5000);
    EXPECT_EQ(data.scores[0][2].score, 9000);
    ASSERT_TRUE(host.WriteSystemSave());

    TSystemData reread{};
    ResetSystemData(reread);
    TReadHistory history;
    ASSERT_TRUE(host.saveFiles.LoadSystem(reread, history));
    EXPECT_EQ(NameEntryBestScore(reread, 0, "QL01"), 7000);
    const THighScore& record = reread.scores[0][0];
    EXPECT_EQ(std::string(record.name, 4), std::string("KAI\0", 4));
    EXPECT_EQ(record.tick, 42);
    // check stores the tick XORed with the key passed to NameEntryRecord.
    EXPECT_EQ(record.check, 42 ^ 0x1234);
    EXPECT_EQ(NameEntryBestScore(reread, 0, "MW01"), 9000);
}

}  // namespace
