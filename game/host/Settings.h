// The player's preferences kept in the settings file "QL.ini" in the per-user folder.
#pragma once

#include <cstdint>

#include "engine/base/LuStr.h"

// The game configuration record that the configuration menu edits.
struct TGameConfig {
    int32_t mesBoxTrans = 25;      // 0..100
    int32_t avgAutoMode = 0;       // 0 off, 1 auto (music games the story starts)
    int32_t userTextSpeed = 100;   // 0..1000
    int32_t autoPlayWait = 2000;   // ms, 0..5000
    bool simpleDisplay = false;
    bool showPlaceName = false;
    bool allTextSkip = false;
    bool effectCanSkip = true;
    int32_t skipMode = 0;          // 0 read text only, 1 all text, 2 off
    int32_t rightClickType = 0;    // 0..4
    bool exitConfirm = true;
    bool saveConfirm = true;
    bool loadConfirm = false;
    bool avgClickSound = false;
    int32_t lastSavePos = 0;       // any value
    int32_t volumeMainPlay = 100;  // 0..100
    int32_t volumeKeyboard = 100;  // 0..100
    int32_t musicRankMode = 0;     // 0 normal, 1 hard, 2 easy
    int32_t musicAutoMode = 0;     // 0 off, 1 auto (songs played from music mode)
    int32_t musicWordMode = 1;     // 0 nothing, 1 normal, 2 high quality
    bool musicAnime = true;
    bool musicTimingMode = true;   // true: timed by the wave position, false: by the timer
    bool musicKeyTimestamps = false; // music game: keys judged at the moment they were pressed
    int32_t musicAudioOffset = 0;  // music game: ms added to the song clock, -500..500
    bool rollback = true;          // the story can be stepped back to earlier lines
    bool voiceReplay = true;       // clicking a backlog line plays its voice again
};

// The window's values: frame pacing and five volumes.
struct TWindowSettings {
    int32_t fpsMode = 2;           // 0 15fps, 1 30fps, 2 full, 3 no sync
    int32_t volumeSys = 100;
    int32_t volumeBgm = 70;
    int32_t volumeSe = 100;
    int32_t volumeVoice = 100;
    int32_t volumeRear = 90;
};

// Values read before the window exists.
struct TStartupSettings {
    int32_t windowMode = 2;        // 2 windowed, 0 full screen
    bool showFps = false;
    bool musicMemorySave = false;
    int32_t fullscreenHeight = 720;
};

// The one configuration record of the game.
TGameConfig& GameConfig();

// The settings file inside the per-user folder (the folder path as the application found it).
LuStrW SettingsFilePath(const LuStrW& userFolder);

// Readers leave a field unchanged when its key is missing or empty or its word is unknown,
// and put back the default when a number is out of its range. A missing file reads as empty.
void ReadStartupSettings(const LuStrW& iniPath, TStartupSettings& values);
void ReadWindowSettings(const LuStrW& iniPath, TWindowSettings& values);
void ReadGameConfig(const LuStrW& iniPath, TGameConfig& values);

// Writers set their group's keys in section "Game" (other lines are kept) and replace the file
// as a whole; false, with the old file intact, when the write fails.
bool WriteWindowMode(const LuStrW& iniPath, const TStartupSettings& values);
bool WriteWindowSettings(const LuStrW& iniPath, const TWindowSettings& values);
bool WriteGameConfig(const LuStrW& iniPath, const TGameConfig& values);
