/*
 * Holds the fixed command table and the lookups built on it: a command index to its row, a command
 * name back to its index, a machine operation code to its disassembly name, and a script number to
 * its file name. Row order is the encoding itself, since row i is operation code 64 + i, so
 * inserting, removing or reordering a row renumbers every later command in all compiled scripts.
 */
#include "script/ScriptFormat.h"

#include <cstdio>

namespace script {

namespace {

// Masks for stringArgs: kS1 sets bit 0, so only the first argument is a string reference, and kS4
// (binary 1111) marks all four arguments of Select as string references.
constexpr uint8_t kS1 = 1;
constexpr uint8_t kS4 = 15;

// Each row gives the name, argument count, whether the command leaves a value, and the string
// mask; for example row 0, Text, is code 64 with one string argument, and row 56, Select, is code
// 120.
constexpr CommandInfo kCommands[kCommandCount] = {
    {"Text", 1, false, kS1}, {"NewLine", 0, false, 0}, {"NewPage", 0, false, 0}, {"TextShow", 0, false, 0},
    {"TextHide", 0, false, 0}, {"TextSpeed", 1, false, 0}, {"NovelMode", 1, false, 0}, {"Locate", 2, false, 0},
    {"Wait", 1, false, 0}, {"KeyWait", 0, false, 0}, {"SkipDisable", 1, false, 0}, {"Voice", 1, false, 0},
    {"VoiceVol", 1, false, 0}, {"VoicePos", 2, false, 0}, {"BGMPlayF", 2, false, 0}, {"BGMStopF", 1, false, 0},
    {"BGMVol", 1, false, 0}, {"SongPlayF", 2, false, 0}, {"SongStopF", 1, false, 0}, {"SongVol", 1, false, 0},
    {"SEPlay", 1, false, 0}, {"SEStop", 0, false, 0}, {"SEVol", 1, false, 0}, {"SEPos", 2, false, 0},
    {"EnvPlayF", 2, false, 0}, {"EnvStopF", 1, false, 0}, {"EnvVol", 1, false, 0}, {"EnvPos", 2, false, 0},
    {"SetBG", 1, false, 0}, {"SetWhite", 0, false, 0}, {"SetBlack", 0, false, 0}, {"SetChar", 2, false, 0},
    {"ClrChar", 1, false, 0}, {"Fade", 1, false, 0}, {"FadeBG", 2, false, 0}, {"WhiteOut", 1, false, 0},
    {"BlackOut", 1, false, 0}, {"MoveChar", 3, false, 0}, {"HideChar", 2, false, 0}, {"AllShowChar", 0, false, 0},
    {"AllHideChar", 0, false, 0}, {"Effect", 1, false, 0}, {"ShowCursor", 0, false, 0}, {"HideCursor", 0, false, 0},
    {"ShowPlace", 1, false, 0}, {"SetDate", 1, false, 0}, {"GetDate", 0, true, 0}, {"GetMonth", 0, true, 0},
    {"GetDay", 0, true, 0}, {"GetWeek", 0, true, 0}, {"SetTime", 1, false, 0}, {"GetTime", 0, true, 0},
    {"GetHour", 0, true, 0}, {"GetMin", 0, true, 0}, {"SetWeather", 1, false, 0}, {"GetWeather", 0, true, 0},
    {"Select", 4, true, kS4}, {"ShowOpening", 0, false, 0}, {"ShowEnding", 1, false, 0}, {"GoTitle", 0, false, 0},
    {"MusicGame", 1, true, 0}, {"ClearMap", 0, false, 0}, {"FillMap", 0, false, 0}, {"SetMap", 2, false, 0},
    {"MapMove", 0, true, 0}, {"AddDay", 1, false, 0}, {"AddMin", 1, false, 0}, {"RainVol", 1, false, 0},
    {"SlideCharR", 0, false, 0}, {"SlideCharL", 0, false, 0}, {"DateShow", 1, false, 0}, {"DateHide", 1, false, 0},
    {"TimeShow", 1, false, 0}, {"TimeHide", 1, false, 0}, {"BGMPlay", 1, false, 0}, {"BGMStop", 0, false, 0},
    {"SongPlay", 1, false, 0}, {"SongStop", 0, false, 0}, {"EnvPlay", 1, false, 0}, {"EnvStop", 0, false, 0},
    {"MusicGameEnable", 1, false, 0}, {"SetRainPower", 1, false, 0}, {"GetRainPower", 0, true, 0},
    {"SetRainLevel", 1, false, 0}, {"GetRainLevel", 0, true, 0}, {"AddRainPower", 1, false, 0},
    {"SubRainPower", 1, false, 0}, {"AddRainPowLv", 1, false, 0}, {"SubRainPowLv", 1, false, 0},
};

} // namespace

// The caller keeps index within 0..kCommandCount-1, for example an operation code of 64 or more
// minus kCommandBase.
const CommandInfo& Command(int index) { return kCommands[index]; }

// Linear, case-sensitive scan returning the first exact match; an unknown or differently cased
// name such as "text" gives -1.
int FindCommand(const std::string& name)
{
    for (int i = 0; i < kCommandCount; ++i) {
        if (name == kCommands[i].name)
            return i;
    }
    return -1;
}

// Null comes back for every code without a case: the gaps in the numbering (7, 12, 13, 17, 18, 47
// and 49 to 62) and all command codes from 64 up.
const char* InstructionName(uint16_t op)
{
    switch (op) {
    case kNop: return "nop";
    case kPush: return "push";
    case kDrop: return "drop";
    case kJump: return "jump";
    case kJumpZero: return "jz";
    case kJumpNotZero: return "jnz";
    case kCall: return "call";
    case kDup: return "dup";
    case kSwap: return "swap";
    case kDupSecond: return "dup2";
    case kSwapUnder: return "swapunder";
    case kReturn: return "return";
    case kHalt: return "halt";
    case kNot: return "not";
    case kMul: return "mul";
    case kDiv: return "div";
    case kMod: return "mod";
    case kAdd: return "add";
    case kSub: return "sub";
    case kLess: return "lt";
    case kLessEq: return "le";
    case kGreater: return "gt";
    case kGreaterEq: return "ge";
    case kEqual: return "eq";
    case kNotEqual: return "ne";
    case kAnd: return "and";
    case kOr: return "or";
    case kSetFlag: return "setflag";
    case kGetFlag: return "getflag";
    case kSetSysFlag: return "setsysflag";
    case kGetSysFlag: return "getsysflag";
    case kSetVar: return "setvar";
    case kGetVar: return "getvar";
    case kSetSysVar: return "setsysvar";
    case kGetSysVar: return "getsysvar";
    case kSetString: return "setstr";
    case kSign: return "sign";
    case kSetResult: return "setresult";
    case kGetResult: return "getresult";
    case kGetSavedSysFlag: return "getsavedsysflag";
    case kGetSavedSysVar: return "getsavedsysvar";
    case kGetSecond: return "getsecond";
    case kSceneJump: return "scenejump";
    case kDebug: return "debug";
    default: return nullptr;
    }
}

// Zero-pads to at least four characters: 7 gives "scr0007.vbc", 12345 gives "scr12345.vbc" and -1
// gives "scr-001.vbc"; 32 bytes hold any int32.
std::string ScriptFileName(int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "scr%04d.vbc", number);
    return name;
}

} // namespace script
