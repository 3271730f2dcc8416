// Menus: where the configuration screen's controls stand and which part of the sprite sheet
// "CfgParts.png" each one shows.
#pragma once

#include <cstdint>

namespace config_layout {

// One part of the sheet: the first cell's corner and size, and the cells stacked below it.
struct Part {
    int32_t x, y, width, height, cells;
};
inline constexpr Part kParts[] = {
    {0, 0, 96, 40, 4},    {96, 0, 96, 40, 4},    {192, 0, 96, 40, 4},  {288, 0, 96, 40, 4},
    {384, 0, 96, 40, 4},  {480, 0, 96, 40, 4},   {0, 160, 96, 40, 4},  {96, 160, 96, 40, 4},
    {192, 160, 96, 40, 4}, {288, 160, 96, 40, 4}, {384, 160, 96, 40, 4}, {480, 160, 14, 18, 10},
    {497, 160, 16, 24, 4}, {517, 160, 14, 16, 4}, {533, 160, 14, 16, 4},
};
inline constexpr int32_t kDigitsPart = 11;
inline constexpr int32_t kKnobPart = 12;
inline constexpr int32_t kSliderWidth = 179;
inline constexpr int32_t kSliderHeight = 24;

// Kinds of control.
enum Kind : int32_t { kButton, kSlider, kNumber };

// A control: its element, kind, part (-1: its own picture) and screen position.
struct Entry {
    const char* name;
    Kind kind;
    int32_t part;
    int32_t x, y;
};
inline constexpr Entry kEntries[] = {
    {"SysBtnNormalSet", kButton, 9, 486, 79},
    {"BGMVBtnL", kButton, 13, 319, 132},     {"BGMVBtnR", kButton, 14, 514, 132},
    {"BGMVSlider", kSlider, 12, 334, 128},   {"BGMVNum", kNumber, 11, 530, 131},
    {"VoiceVBtnL", kButton, 13, 319, 158},   {"VoiceVBtnR", kButton, 14, 514, 158},
    {"VoiceVSlider", kSlider, 12, 334, 154}, {"VoiceVNum", kNumber, 11, 530, 157},
    {"SEVBtnL", kButton, 13, 319, 184},      {"SEVBtnR", kButton, 14, 514, 184},
    {"SEVSlider", kSlider, 12, 334, 180},    {"SEVNum", kNumber, 11, 530, 183},
    {"RearVBtnL", kButton, 13, 319, 209},    {"RearVBtnR", kButton, 14, 514, 209},
    {"RearVSlider", kSlider, 12, 334, 205},  {"RearVNum", kNumber, 11, 530, 208},
    {"DispFullBtn", kButton, 0, 331, 243},   {"DispWindowBtn", kButton, 1, 437, 243},
    {"AdvBtnNormalSet", kButton, 9, 486, 351},
    {"SpeedBtnL", kButton, 13, 319, 402},    {"SpeedBtnR", kButton, 14, 514, 402},
    {"SpeedSlider", kSlider, 12, 334, 398},
    {"MesBoxBtnL", kButton, 13, 319, 487},   {"MesBoxBtnR", kButton, 14, 514, 487},
    {"MesBoxSlider", kSlider, 12, 334, 483}, {"MesBoxNum", kNumber, 11, 530, 486},
    {"APlayBtnL", kButton, 13, 319, 533},    {"APlayBtnR", kButton, 14, 514, 533},
    {"APlaySlider", kSlider, 12, 334, 529},  {"APlayNum", kNumber, 11, 530, 532},
    {"EffectNormal", kButton, 2, 331, 568},  {"EffectSimple", kButton, 3, 437, 568},
    {"PlaceON", kButton, 4, 331, 615},       {"PlaceOFF", kButton, 5, 437, 615},
    {"MusicBtnNormalSet", kButton, 9, 1046, 79},
    {"MainVBtnL", kButton, 13, 879, 145},    {"MainVBtnR", kButton, 14, 1074, 145},
    {"MainVSlider", kSlider, 12, 894, 141},  {"MainVNum", kNumber, 11, 1090, 144},
    {"KeyVBtnL", kButton, 13, 879, 170},     {"KeyVBtnR", kButton, 14, 1074, 170},
    {"KeyVSlider", kSlider, 12, 894, 166},   {"KeyVNum", kNumber, 11, 1090, 169},
    {"AutoAdvON", kButton, 4, 891, 214},     {"AutoAdvOFF", kButton, 5, 997, 214},
    {"AutoFreeON", kButton, 4, 891, 260},    {"AutoFreeOFF", kButton, 5, 997, 260},
    {"RankEasy", kButton, 6, 851, 348},      {"RankNormal", kButton, 2, 962, 348},
    {"RankHard", kButton, 7, 1073, 348},
    {"WordNormal", kButton, 2, 851, 435},    {"WordHiQuality", kButton, 8, 962, 435},
    {"WordOFF", kButton, 5, 1073, 435},
    {"AnimeON", kButton, 4, 891, 521},       {"AnimeOFF", kButton, 5, 997, 521},
    {"BtnExit", kButton, 10, 1090, 676},   // a row of its own at the foot: beside choices it reads as one
};

// The controls of one value: slider, arrows and number (null: none).
struct ValueControls {
    const char* slider;
    const char* left;
    const char* right;
    const char* number;
    int32_t maximum;
};
// In the order of TConfigMenu::Value.
inline constexpr ValueControls kValues[] = {
    {"BGMVSlider", "BGMVBtnL", "BGMVBtnR", "BGMVNum", 100},
    {"VoiceVSlider", "VoiceVBtnL", "VoiceVBtnR", "VoiceVNum", 100},
    {"SEVSlider", "SEVBtnL", "SEVBtnR", "SEVNum", 100},
    {"RearVSlider", "RearVBtnL", "RearVBtnR", "RearVNum", 100},
    {"SpeedSlider", "SpeedBtnL", "SpeedBtnR", nullptr, 100},
    {"MesBoxSlider", "MesBoxBtnL", "MesBoxBtnR", "MesBoxNum", 100},
    {"APlaySlider", "APlayBtnL", "APlayBtnR", "APlayNum", 5000},
    {"MainVSlider", "MainVBtnL", "MainVBtnR", "MainVNum", 100},
    {"KeyVSlider", "KeyVBtnL", "KeyVBtnR", "KeyVNum", 100},
};

// A choice button: its group (TConfigMenu::Group) and the value it stores.
struct Choice {
    const char* name;
    int32_t group;
    int32_t value;
};
inline constexpr Choice kChoices[] = {
    {"EffectNormal", 0, 0}, {"EffectSimple", 0, 1}, {"PlaceON", 1, 1},     {"PlaceOFF", 1, 0},
    {"AutoAdvON", 2, 1},    {"AutoAdvOFF", 2, 0},   {"AutoFreeON", 3, 1},  {"AutoFreeOFF", 3, 0},
    {"RankEasy", 4, 2},     {"RankNormal", 4, 0},   {"RankHard", 4, 1},    {"WordNormal", 5, 1},
    {"WordHiQuality", 5, 2}, {"WordOFF", 5, 0},     {"AnimeON", 6, 1},     {"AnimeOFF", 6, 0},
};

}  // namespace config_layout
