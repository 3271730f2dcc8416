/*
 * Reads and writes the player's preferences in the settings file through LuIniFile, turning
 * word-valued keys into numbers and flags through small word tables and clamping plain integers to
 * their ranges. Each reader and writer opens the file afresh, so no state is kept between calls.
 * The game configuration is driven by one table, kConfigKeys, which both ReadGameConfig and
 * WriteGameConfig walk. Adding a key there adds it to both directions at once. Writers set their
 * keys and then call Save once.
 */
#include "game/host/Settings.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/base/LuIniFile.h"

namespace {

constexpr const char* kGame = "Game";
constexpr const char* kGameDebug = "Game Debug";
constexpr const char* kFullscreen = "Fullscreen";

// One word of a word-valued key: the upper-case form it is read as, the form it is written as,
// and the field value it stands for.
struct Word {
    // Upper case because ReadWord upper-cases the file's text before comparing, so "on", "On" and
    // "ON" all match "ON".
    const char* read;
    const char* written;
    int32_t value;
};

// The first word of each list is what WrittenWord falls back on when a value is not in the list.
// For example, an fpsMode of 5 would be written as "NoSync".
const std::initializer_list<Word> kOnOff = {{"ON", "ON", 1}, {"OFF", "OFF", 0}};
const std::initializer_list<Word> kAutoWords = {{"NOAUTO", "NoAuto", 0}, {"AUTO", "Auto", 1}};
const std::initializer_list<Word> kSkipWords = {{"READ", "READ", 0}, {"ALL", "ALL", 1}, {"OFF", "OFF", 2}};
const std::initializer_list<Word> kRankWords = {{"NORMAL", "Normal", 0}, {"HARD", "Hard", 1}, {"EASY", "Easy", 2}};
const std::initializer_list<Word> kWordModeWords = {
    {"NORMAL", "Normal", 1}, {"HIGHQUALITY", "HighQuality", 2}, {"NOTHING", "Nothing", 0}};
const std::initializer_list<Word> kTimingWords = {{"WAVE", "Wave", 1}, {"TIMER", "Timer", 0}};
const std::initializer_list<Word> kFpsWords = {
    {"NOSYNC", "NoSync", 3}, {"FULL", "Full", 2}, {"30FPS", "30fps", 1}, {"15FPS", "15fps", 0}};
const std::initializer_list<Word> kWindowModeWords = {{"ON", "ON", 2}, {"OFF", "OFF", 0}};

// The raw text of a key; empty when missing or empty.
LuStrA ReadText(const LuIniFile& ini, const char* section, const char* key)
{
    return ini.GetString(section, key, LuStrA());
}

// Reads a word key into value; an empty or unknown word leaves value unchanged.
void ReadWord(const LuIniFile& ini, const char* section, const char* key, std::initializer_list<Word> words,
              int32_t& value)
{
    LuStrA text = ReadText(ini, section, key);
    if (text.IsEmpty())
        return;
    text.ToUpper();
    for (const Word& word : words) {
        if (text.Equals(word.read)) {
            value = word.value;
            return;
        }
    }
}

// The flag goes through the word table as 1 or 0, and any non-zero result reads as true. With
// kTimingWords, "WAVE" gives true and "TIMER" gives false, while an unknown word keeps the flag as
// it was.
void ReadWordFlag(const LuIniFile& ini, const char* section, const char* key, std::initializer_list<Word> words,
                  bool& flag)
{
    int32_t value = flag ? 1 : 0;
    ReadWord(ini, section, key, words, value);
    flag = value != 0;
}

// Written forms are looked up by value. The list must have at least one word, because begin() is
// dereferenced when no value matches.
const char* WrittenWord(std::initializer_list<Word> words, int32_t value)
{
    for (const Word& word : words) {
        if (word.value == value)
            return word.written;
    }
    return words.begin()->written;
}

// Reads an integer key with defaultValue for text that is not a number, then puts the default
// back when the value (read or unchanged) lies outside [low, high].
void ReadRanged(const LuIniFile& ini, const char* key, int32_t low, int32_t high, int32_t defaultValue, int32_t& value)
{
    // Always read from section "Game". For example, "abc" gives the default, and "150" for
    // MesBoxTrans (0..100) also ends as the default of 25. A missing key keeps the current value
    // unless that value is itself out of range.
    LuStrA text = ReadText(ini, kGame, key);
    if (!text.IsEmpty())
        value = text.ToIntDef(defaultValue);
    if (value < low || value > high)
        value = defaultValue;
}

void WriteInt(LuIniFile& ini, const char* key, int32_t value)
{
    ini.SetString(kGame, key, LuStrA::FromInt(value).View());
}

void WriteWord(LuIniFile& ini, const char* key, std::initializer_list<Word> words, int32_t value)
{
    ini.SetString(kGame, key, WrittenWord(words, value));
}

// One key of the configuration record, in the record's order: a word-valued number, an on/off
// word flag, or a plain integer with its range.
struct ConfigKey {
    // Exactly one of number and flag is set. Both loops test flag first, then words, so a flag
    // entry is never treated as a plain integer. low and high matter only for plain integers;
    // word-valued numbers can only take the values in their table.
    const char* key;
    std::initializer_list<Word> words; // empty for plain integers
    int32_t TGameConfig::*number;
    bool TGameConfig::*flag;
    int32_t low;
    int32_t high;
};

// With these bounds the range check in ReadRanged can never fire, so any integer read for
// LastSavePos is kept.
constexpr int32_t kNoLow = INT32_MIN;
constexpr int32_t kNoHigh = INT32_MAX;

const ConfigKey kConfigKeys[] = {
    {"MesBoxTrans", {}, &TGameConfig::mesBoxTrans, nullptr, 0, 100},
    {"AvgAutoMode", kAutoWords, &TGameConfig::avgAutoMode, nullptr, 0, 1},
    {"UserTextSpeed", {}, &TGameConfig::userTextSpeed, nullptr, 0, 1000},
    {"AutoPlayWait", {}, &TGameConfig::autoPlayWait, nullptr, 0, 5000},
    {"SimpleDisplay", kOnOff, nullptr, &TGameConfig::simpleDisplay, 0, 1},
    {"ShowPlaceName", kOnOff, nullptr, &TGameConfig::showPlaceName, 0, 1},
    {"AllTextSkip", kOnOff, nullptr, &TGameConfig::allTextSkip, 0, 1},
    {"EffectCanSkip", kOnOff, nullptr, &TGameConfig::effectCanSkip, 0, 1},
    {"SkipMode", kSkipWords, &TGameConfig::skipMode, nullptr, 0, 2},
    {"RightClickType", {}, &TGameConfig::rightClickType, nullptr, 0, 4},
    {"ExitConfirm", kOnOff, nullptr, &TGameConfig::exitConfirm, 0, 1},
    {"SaveConfirm", kOnOff, nullptr, &TGameConfig::saveConfirm, 0, 1},
    {"LoadConfirm", kOnOff, nullptr, &TGameConfig::loadConfirm, 0, 1},
    {"AvgClickSound", kOnOff, nullptr, &TGameConfig::avgClickSound, 0, 1},
    {"LastSavePos", {}, &TGameConfig::lastSavePos, nullptr, kNoLow, kNoHigh},
    {"VolumeMainPlay", {}, &TGameConfig::volumeMainPlay, nullptr, 0, 100},
    {"VolumeKeyboard", {}, &TGameConfig::volumeKeyboard, nullptr, 0, 100},
    {"MusicRankMode", kRankWords, &TGameConfig::musicRankMode, nullptr, 0, 2},
    {"MusicAutoMode", kAutoWords, &TGameConfig::musicAutoMode, nullptr, 0, 1},
    {"MusicWordMode", kWordModeWords, &TGameConfig::musicWordMode, nullptr, 0, 2},
    {"MusicAnime", kOnOff, nullptr, &TGameConfig::musicAnime, 0, 1},
    {"MusicTimingMode", kTimingWords, nullptr, &TGameConfig::musicTimingMode, 0, 1},
    {"MusicKeyTimestamps", kOnOff, nullptr, &TGameConfig::musicKeyTimestamps, 0, 1},
    {"MusicAudioOffset", {}, &TGameConfig::musicAudioOffset, nullptr, -500, 500},
    {"Rollback", kOnOff, nullptr, &TGameConfig::rollback, 0, 1},
    {"VoiceReplay", kOnOff, nullptr, &TGameConfig::voiceReplay, 0, 1},
};

// The five window volumes, each read back within 0..100 with the TWindowSettings default as the
// fallback.
struct VolumeKey {
    const char* key;
    int32_t TWindowSettings::*field;
};

const VolumeKey kVolumeKeys[] = {
    {"VolumeSys", &TWindowSettings::volumeSys},     {"VolumeBGM", &TWindowSettings::volumeBgm},
    {"VolumeSE", &TWindowSettings::volumeSe},       {"VolumeVoice", &TWindowSettings::volumeVoice},
    {"VolumeRear", &TWindowSettings::volumeRear},
};

} // namespace

// A function-local static, built on the first call and shared by every caller afterwards.
TGameConfig& GameConfig()
{
    static TGameConfig config;
    return config;
}

// A separator is added only when the folder is not empty and does not already end in one. For
// example, "saves" becomes "saves/QL.ini", "saves\" becomes "saves\QL.ini", and an empty folder
// gives plain "QL.ini".
LuStrW SettingsFilePath(const LuStrW& userFolder)
{
    LuStrW path = userFolder;
    if (!path.IsEmpty() && path.View().back() != u'\\' && path.View().back() != u'/')
        path += u"/";
    path += u"QL.ini";
    return path;
}

void ReadStartupSettings(const LuStrW& iniPath, TStartupSettings& values)
{
    LuIniFile ini(iniPath);
    ReadWord(ini, kGame, "WindowMode", kWindowModeWords, values.windowMode);
    // These two keys can only turn their flags on; an "OFF" or a missing key leaves whatever the
    // caller passed in.
    if (ReadText(ini, kGameDebug, "ShowFPS").ToUpper().Equals("ON"))
        values.showFps = true;
    if (ReadText(ini, kGameDebug, "MusicMemorySave").ToUpper().Equals("ON"))
        values.musicMemorySave = true;
    LuStrA height = ReadText(ini, kFullscreen, "Height");
    // The height has a floor of 720. A missing key or non-number text gives 720, and "600" is
    // raised to 720.
    values.fullscreenHeight = height.IsEmpty() ? 720 : height.ToIntDef(720);
    if (values.fullscreenHeight < 720)
        values.fullscreenHeight = 720;
}

void ReadWindowSettings(const LuStrW& iniPath, TWindowSettings& values)
{
    const TWindowSettings defaults;
    LuIniFile ini(iniPath);
    ReadWord(ini, kGame, "FPSMode", kFpsWords, values.fpsMode);
    // ReadWord can only produce 0..3 from kFpsWords, so this check catches an out-of-range value
    // that was already in values when it was passed in.
    if (values.fpsMode < 0 || values.fpsMode > 3)
        values.fpsMode = defaults.fpsMode;
    for (const VolumeKey& volume : kVolumeKeys)
        ReadRanged(ini, volume.key, 0, 100, defaults.*volume.field, values.*volume.field);
}

void ReadGameConfig(const LuStrW& iniPath, TGameConfig& values)
{
    // The default-constructed record supplies the fallbacks that ReadRanged puts back for
    // out-of-range plain integers.
    const TGameConfig defaults;
    LuIniFile ini(iniPath);
    for (const ConfigKey& key : kConfigKeys) {
        if (key.flag != nullptr)
            ReadWordFlag(ini, kGame, key.key, key.words, values.*key.flag);
        else if (key.words.size() != 0)
            ReadWord(ini, kGame, key.key, key.words, values.*key.number);
        else
            ReadRanged(ini, key.key, key.low, key.high, defaults.*key.number, values.*key.number);
    }
}

bool WriteWindowMode(const LuStrW& iniPath, const TStartupSettings& values)
{
    LuIniFile ini(iniPath);
    // Only mode 2 is written as "ON"; 0 or any other mode is written as "OFF", which reads back as
    // 0.
    ini.SetString(kGame, "WindowMode", values.windowMode == 2 ? "ON" : "OFF");
    return ini.Save();
}

bool WriteWindowSettings(const LuStrW& iniPath, const TWindowSettings& values)
{
    LuIniFile ini(iniPath);
    // Values are written as they are, without range checks.
    WriteWord(ini, "FPSMode", kFpsWords, values.fpsMode);
    for (const VolumeKey& volume : kVolumeKeys)
        WriteInt(ini, volume.key, values.*volume.field);
    return ini.Save();
}

bool WriteGameConfig(const LuStrW& iniPath, const TGameConfig& values)
{
    LuIniFile ini(iniPath);
    for (const ConfigKey& key : kConfigKeys) {
        if (key.flag != nullptr)
            WriteWord(ini, key.key, key.words, values.*key.flag ? 1 : 0);
        else if (key.words.size() != 0)
            WriteWord(ini, key.key, key.words, values.*key.number);
        else
            WriteInt(ini, key.key, values.*key.number);
    }
    return ini.Save();
}
