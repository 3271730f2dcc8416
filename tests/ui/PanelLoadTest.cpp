/*
 * Writes real picture and animation files into a folder of its own for each test, mounts that
 * folder in a LuFileSystem and checks the panel loaders against it. SetUp clears and recreates the
 * folder before mounting it, and TearDown removes it, so each test starts from an empty folder.
 * One test checks size, draw mode and ticking after a load. The other checks that missing or
 * malformed files leave the panel without a picture or a loaded table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuTextConv.h"
#include "engine/image/LuPngWrite.h"
#include "engine/ui/LuPanelLoad.h"

namespace {

class PanelLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: ctest runs the tests of this fixture in parallel processes.
        folder = std::filesystem::path(LUCENT_BINARY_DIR) / "panel-load-test" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears anything left by an earlier run of the same test that did not reach TearDown.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::u16string wide;
        // The folder is mounted by a UTF-16 path with a trailing slash.
        ASSERT_TRUE(LuUtf8ToUtf16(folder.string() + "/", wide));
        files.MountFolder(LuStrW(wide));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
    }
    // A 4-cell RGBA strip, 10 x 40, cell i a different grey, half transparent in cell 3.
    void WriteStrip(const std::string& name) {
        std::vector<uint8_t> bgra;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Cell i covers rows 10 i to 10 i + 9 in grey 40 * (i + 1): 40, 80 and 120, then
                // 160 at alpha 128.
                uint8_t v = static_cast<uint8_t>(40 * (y / 10 + 1));
                bgra.insert(bgra.end(), {v, v, v, static_cast<uint8_t>(y >= 30 ? 128 : 255)});
            }
        }
        std::vector<uint8_t> png;
        // A stride of 40 bytes is 10 pixels of 4 bytes each.
        ASSERT_TRUE(LuEncodePngBgra(bgra.data(), 10, 40, 40, png));
        WriteFile(name, png);
    }

    std::filesystem::path folder;
    LuFileSystem files;
};

std::vector<uint8_t> AnmFile(uint16_t blocks, const std::vector<std::array<uint8_t, 4>>& sequence0) {
    std::vector<uint8_t> bytes = {0x00, 0x01, static_cast<uint8_t>(blocks), 0, static_cast<uint8_t>(sequence0.size()), 0,
                                  static_cast<uint8_t>(sequence0.size()), 0};
    bytes.resize(38, 0);
    for (const auto& e : sequence0) bytes.insert(bytes.end(), e.begin(), e.end());
    return bytes;
}

TEST_F(PanelLoadTest, AnimatedPanelTakesPictureAndTable) {
    WriteStrip("Anim.png");
    WriteFile("Anim.anm", AnmFile(4, {{1, 1, 2, 0}, {1, 2, 1, 0}, {3, 3, 1, 0}}));
    LuStdProgram program;
    // The base name selects the .png and .anm written above. A 10 x 40 strip of 4 blocks gives a
    // 10 x 10 panel, and mask drawing is expected.
    ASSERT_TRUE(SetPanelAnimeFile(program, "Anim", files));
    EXPECT_EQ(program.NumBlock(), 4);
    EXPECT_EQ(program.Width(), 10);
    EXPECT_EQ(program.Height(), 10);
    EXPECT_EQ(program.DrawMode(), LuDrawMode::kMask);
    EXPECT_EQ(program.BlockIndex(), 1);
    program.ActivateTree();
    std::vector<int32_t> cells;
    for (int i = 0; i < 6; ++i) {
        program.Tick();
        cells.push_back(program.BlockIndex());
    }
    // After starting on the first entry's cell 1, the run reaches cell 3 and then begins again at
    // cell 1.
    EXPECT_EQ(cells, (std::vector<int32_t>{1, 2, 3, 1, 1, 2}));
    ReleasePanelImage(program);
    EXPECT_FALSE(program.HasImage());
}

TEST_F(PanelLoadTest, MissingOrMalformedFilesLeaveThePanelAlone) {
    WriteStrip("Anim.png");
    std::vector<uint8_t> bad = AnmFile(4, {{1, 1, 2, 0}});
    bad.push_back(0);  // not 38 + 4N bytes
    WriteFile("Bad.anm", bad);
    // Bad.png is a valid picture, so only the table can make this load fail.
    std::filesystem::copy_file(folder / "Anim.png", folder / "Bad.png");
    LuStdProgram program;
    EXPECT_FALSE(SetPanelAnimeFile(program, "Missing", files));
    EXPECT_FALSE(program.HasImage());
    EXPECT_FALSE(SetPanelAnimeFile(program, "Bad", files));
    EXPECT_FALSE(program.Stat().IsLoaded());
    LuStdPanel panel;
    EXPECT_FALSE(SetPanelImageFile(panel, "Nothing.png", files));
    EXPECT_FALSE(panel.HasImage());
    // Creating a 30 x 20 picture with the mask flag set gives the panel a mask as well.
    EXPECT_TRUE(CreatePanelImage(panel, 30, 20, true));
    EXPECT_TRUE(panel.HasImage());
    EXPECT_NE(panel.Mask(), nullptr);
}

}  // namespace
