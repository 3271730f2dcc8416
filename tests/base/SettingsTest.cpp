/*
 * Tests the host settings functions that read and write the game's ini file through a path from
 * SettingsFilePath. Each Read call fills a settings struct from the file. Numbers and words are
 * read leniently: invalid, out-of-range or missing values fall back to defaults, while unknown
 * words leave the field unchanged. The range check also runs on fields the file never mentions.
 * Write calls update their own keys and keep every other line, so successive writes and a reread
 * round-trip the values.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/host/Settings.h"
#include "TestSupport.h"

namespace {
class SettingsFixture : public testing::Test {
protected:
    // Ini() is the path the functions use; IniPath() names the QL.ini file in the same folder,
    // which the tests read and write directly.
    LuStrW Ini() const { return SettingsFilePath(dir_.Wide()); }
    std::string IniPath() const { return dir_.File("QL.ini"); }
    TempDir dir_;
};
} // namespace

TEST_F(SettingsFixture, FreshInstallationStartsWithDefaultsAndWritesTheFile)
{
    TStartupSettings startup;
    TWindowSettings window;
    TGameConfig config;
    // With no file present, every field keeps its default.
    ReadStartupSettings(Ini(), startup);
    ReadWindowSettings(Ini(), window);
    ReadGameConfig(Ini(), config);
    EXPECT_EQ(startup.windowMode, 2);
    EXPECT_EQ(startup.fullscreenHeight, 720);
    EXPECT_EQ(window.fpsMode, 2);
    EXPECT_EQ(window.volumeBgm, 70);
    EXPECT_EQ(window.volumeRear, 90);
    EXPECT_EQ(config.userTextSpeed, 100);

    // Writes create the file when it is missing.
    ASSERT_TRUE(WriteWindowMode(Ini(), startup));
    ASSERT_TRUE(WriteWindowSettings(Ini(), window));
    ASSERT_TRUE(WriteGameConfig(Ini(), config));
    std::string text = ReadFile(IniPath());
    // Settings stored as enums or booleans are written as words such as ON, Full or NoAuto, not
    // numbers.
    for (const char* line : {"WindowMode=ON\r\n", "FPSMode=Full\r\n", "VolumeBGM=70\r\n", "SkipMode=READ\r\n",
                             "AvgAutoMode=NoAuto\r\n", "MusicWordMode=Normal\r\n", "MusicTimingMode=Wave\r\n",
                             "EffectCanSkip=ON\r\n", "LoadConfirm=OFF\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // rfind at 0 checks a prefix: the file starts with [Game] followed by WindowMode.
    EXPECT_EQ(text.rfind("[Game]\r\nWindowMode=ON\r\n", 0), 0u);
}

TEST_F(SettingsFixture, ValuesAreReadLeniently)
{
    WriteFile(IniPath(),
              "[Game]\n"
              "WindowMode=off\n"
              "FPSMode=30fps\n"
              "VolumeBGM=150\n"
              "VolumeSE=-1\n"
              "VolumeVoice=55\n"
              ";VolumeSys=10\n"
              "UserTextSpeed=abc\n"
              "AutoPlayWait=99999999999\n"
              "SkipMode=all\n"
              "MusicRankMode=Brutal\n"
              "MusicWordMode=highquality\n"
              "MusicTimingMode=TIMER\n"
              "SaveConfirm=off\n"
              "LastSavePos=-42\n"
              "MesBoxTrans=\n"
              "[Game Debug]\n"
              "ShowFPS=on\n"
              "[Fullscreen]\n"
              "Height=600\n");
    TStartupSettings startup;
    TWindowSettings window;
    TGameConfig config;
    ReadStartupSettings(Ini(), startup);
    ReadWindowSettings(Ini(), window);
    ReadGameConfig(Ini(), config);

    // Words are matched regardless of case ("off" gives 0, "highquality" gives 2). Unparsable
    // numbers such as "abc", the overflowing AutoPlayWait and the empty MesBoxTrans fall back to
    // defaults. The 600 height is not taken, though 1024 is accepted below. LastSavePos keeps -42,
    // so it has no range check here. ShowFPS comes from the [Game Debug] section.
    EXPECT_EQ(startup.windowMode, 0);
    EXPECT_TRUE(startup.showFps);
    EXPECT_FALSE(startup.musicMemorySave);
    EXPECT_EQ(startup.fullscreenHeight, 720);
    EXPECT_EQ(window.fpsMode, 1);
    EXPECT_EQ(window.volumeBgm, 70);   // out of range: default
    EXPECT_EQ(window.volumeSe, 100);
    EXPECT_EQ(window.volumeVoice, 55);
    EXPECT_EQ(window.volumeSys, 100);  // commented out
    EXPECT_EQ(config.userTextSpeed, 100);
    EXPECT_EQ(config.autoPlayWait, 2000);
    EXPECT_EQ(config.skipMode, 1);
    EXPECT_EQ(config.musicRankMode, 0); // unknown word: unchanged
    EXPECT_EQ(config.musicWordMode, 2);
    EXPECT_FALSE(config.musicTimingMode);
    EXPECT_FALSE(config.saveConfirm);
    EXPECT_EQ(config.lastSavePos, -42);
    EXPECT_EQ(config.mesBoxTrans, 25);
}

TEST_F(SettingsFixture, ARangeCheckAlsoCoversValuesLeftUnchanged)
{
    TGameConfig config;
    // volumeKeyboard 400 is out of range and gets reset to 100, while rightClickType 3 is in range
    // and kept.
    config.volumeKeyboard = 400; // not in the file at all
    config.rightClickType = 3;
    ReadGameConfig(Ini(), config);
    EXPECT_EQ(config.volumeKeyboard, 100);
    EXPECT_EQ(config.rightClickType, 3);

    WriteFile(IniPath(), "[Fullscreen]\nHeight=1024\n");
    TStartupSettings startup;
    ReadStartupSettings(Ini(), startup);
    EXPECT_EQ(startup.fullscreenHeight, 1024);
}

TEST_F(SettingsFixture, WritingKeepsOtherLinesAndRoundTrips)
{
    WriteFile(IniPath(),
              "; my notes\r\n"
              "[Game]\r\n"
              "VolumeBGM=10\r\n"
              "Mystery=keep me\r\n"
              "[Joypad]\r\n"
              "Button1=5\r\n");
    TGameConfig config;
    config.mesBoxTrans = 60;
    config.avgAutoMode = 1;
    config.skipMode = 2;
    config.musicRankMode = 2;
    config.musicWordMode = 0;
    config.musicTimingMode = false;
    config.simpleDisplay = true;
    config.lastSavePos = 17;
    // The second write sees the first one's result, because after both the file holds both sets of
    // values.
    ASSERT_TRUE(WriteGameConfig(Ini(), config));
    TWindowSettings window;
    window.fpsMode = 3;
    window.volumeBgm = 33;
    ASSERT_TRUE(WriteWindowSettings(Ini(), window));

    std::string text = ReadFile(IniPath());
    // VolumeBGM is replaced in place, and the comment, the unknown key and the [Joypad] section
    // survive.
    EXPECT_EQ(text.rfind("; my notes\r\n[Game]\r\nVolumeBGM=33\r\nMystery=keep me\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Joypad]\r\nButton1=5\r\n"), std::string::npos);
    // fpsMode 3 is written as NoSync.
    EXPECT_NE(text.find("FPSMode=NoSync\r\n"), std::string::npos);

    // Rereading into fresh structs gives back every value written.
    TGameConfig reread;
    ReadGameConfig(Ini(), reread);
    EXPECT_EQ(reread.mesBoxTrans, 60);
    EXPECT_EQ(reread.avgAutoMode, 1);
    EXPECT_EQ(reread.skipMode, 2);
    EXPECT_EQ(reread.musicRankMode, 2);
    EXPECT_EQ(reread.musicWordMode, 0);
    EXPECT_FALSE(reread.musicTimingMode);
    EXPECT_TRUE(reread.simpleDisplay);
    EXPECT_EQ(reread.lastSavePos, 17);
    TWindowSettings rereadWindow;
    ReadWindowSettings(Ini(), rereadWindow);
    EXPECT_EQ(rereadWindow.fpsMode, 3);
    EXPECT_EQ(rereadWindow.volumeBgm, 33);

    TStartupSettings fullScreen;
    fullScreen.windowMode = 0;
    // windowMode 0 round-trips too.
    ASSERT_TRUE(WriteWindowMode(Ini(), fullScreen));
    TStartupSettings rereadStartup;
    ReadStartupSettings(Ini(), rereadStartup);
    EXPECT_EQ(rereadStartup.windowMode, 0);
}
