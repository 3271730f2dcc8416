// Key translation, picture coordinates, folders and the single-instance lock.
#include "os/OsInput.h"
#include "os/OsInstance.h"
#include "os/OsPaths.h"
#include "os/OsWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// SDL scancodes are USB HID usage numbers; the values are fixed.
constexpr int kScanA = 4, kScanZ = 29, kScan1 = 30, kScanReturn = 40, kScanEscape = 41,
              kScanSlash = 56, kScanF1 = 58, kScanF12 = 69, kScanPageUp = 75, kScanRight = 79,
              kScanUp = 82, kScanKpEnter = 88, kScanKp1 = 89, kScanKp8 = 96, kScanLCtrl = 224;

TEST(OsKeys, VirtualAndPositionalCodes)
{
    struct Case { int scancode; int keycode; bool numLock; int vk; int positional; };
    const Case cases[] = {
        {kScanA, 'a', false, 'A', 0x1E},
        {kScanA, 'q', false, 'Q', 0x1E},        // a layout with Q there: the letter follows the layout
        {kScanA, 0x444, false, 'A', 0x1E},      // a Cyrillic letter: the key's place decides
        {kScanZ, 'z', false, 'Z', 0x2C},
        {kScan1, '1', false, '1', 0x02},
        {kScanReturn, '\r', false, 0x0D, 0x1C},
        {kScanKpEnter, 0x40000058, false, 0x0D, 0x9C},
        {kScanEscape, 27, false, 0x1B, 0x01},
        {kScanSlash, '/', false, 0xBF, 0x35},
        {kScanF1, 0x4000003A, false, 0x70, 0x3B},
        {kScanF12, 0x40000045, false, 0x7B, 0x58},
        {kScanPageUp, 0x4000004B, false, 0x21, 0xC9},
        {kScanRight, 0x4000004F, false, 0x27, 0xCD},
        {kScanUp, 0x40000052, false, 0x26, 0xC8},
        {kScanKp1, 0x40000059, true, 0x61, 0x4F},
        {kScanKp1, 0x40000059, false, 0x23, 0x4F},   // NumLock off: End
        {kScanKp8, 0x40000060, false, 0x26, 0x48},   // NumLock off: Up
        {kScanLCtrl, 0x400000E0, false, 0x11, 0x1D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::VirtualKeyFor(c.scancode, c.keycode, c.numLock), c.vk) << "scancode " << c.scancode;
        EXPECT_EQ(os::PositionalKeyFor(c.scancode), c.positional) << "scancode " << c.scancode;
    }
}

TEST(OsWindow, PictureCoordinatesInEveryMode)
{
    struct Case { int outW, outH, screenH; double wx, wy; int px, py; };
    const Case cases[] = {
        {1280, 720, 720, 10, 20, 10, 20},         // window
        {1280, 1024, 1024, 0, 152, 0, 0},         // letterboxed: the picture starts at row 152
        {1280, 1024, 1024, 5, 100, 5, -52},       // in the band above the picture
        {1920, 1080, 720, 15, 30, 10, 20},        // full screen on a larger desktop: scaled by 1.5
        {1920, 1200, 720, 0, 60, 0, 0},           // 16:10 desktop: bars of 60 rows
    };
    for (const Case& c : cases) {
        const os::ScreenFit fit = os::FitScreen(c.outW, c.outH, c.screenH, (c.screenH - 720) / 2);
        int px = 0, py = 0;
        os::PictureFromWindow(fit, c.wx, c.wy, px, py);
        EXPECT_EQ(px, c.px) << c.outW << "x" << c.outH;
        EXPECT_EQ(py, c.py) << c.outW << "x" << c.outH;
        int wx = 0, wy = 0;
        os::WindowFromPicture(fit, px, py, wx, wy);
        os::PictureFromWindow(fit, wx, wy, px, py);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
    }
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("lucent-os-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

using OsFolders = TempDir;

TEST_F(OsFolders, UserFolderLivesUnderTheDataHomeAndIsCreated)
{
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    const std::string user = os::UserDataDir("TALVEN", "QLIntl");
    EXPECT_EQ(user, dir_.string() + "/TALVEN/QLIntl/");
    EXPECT_TRUE(std::filesystem::is_directory(user));
    // A relative data home is not valid and is ignored in favour of the home folder.
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    ::setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(os::UserDataDir("V", "P"), dir_.string() + "/.local/share/V/P/");
}

TEST_F(OsFolders, ProgramFolderCanBeChosen)
{
    os::SetProgramDir(dir_.string());
    EXPECT_EQ(os::ProgramDir(), dir_.string() + "/");
}

using OsInstance = TempDir;

TEST_F(OsInstance, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    auto first = std::make_unique<os::SingleInstance>();
    ASSERT_TRUE(first->Acquire("LUCENTTEST"));
    os::SingleInstance second;
    EXPECT_FALSE(second.Acquire("LUCENTTEST"));
    first.reset();
    EXPECT_TRUE(second.Acquire("LUCENTTEST"));
}

}  // namespace
