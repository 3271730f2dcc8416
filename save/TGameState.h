// Save data: the game state of one play-through, the player-wide system data and the read history.
#pragma once

#include <cstddef>
#include <cstdint>

// One saved call of the script machine (28 bytes).
struct TCallFrame {
    int32_t script;
    uint32_t stamp;
    int32_t returnPc;
    int32_t stackBase;
    int32_t stackPointer;
    int32_t result;
    int32_t second;
};

// Everything one play-through needs, laid out byte for byte as the save files store it. A save slot is a
// copy of this block, so its layout must never change.
struct TGameState {
    static constexpr int kFlags = 512;
    static constexpr int kVars = 64;
    static constexpr int kSysFlags = 64;
    static constexpr int kSysVars = 8;
    static constexpr int kStrVars = 16;
    static constexpr int kStrLen = 192;
    static constexpr int kStack = 256;
    static constexpr int kFrames = 64;
    static constexpr int kLineBytes = 89;  // 88 bytes of text and the terminating zero
    static constexpr int kPageLines = 16;
    static constexpr int kLogLines = 1000;
    static constexpr int kMessageBytes = 256;
    static constexpr int kSceneName = 64;

    int32_t waitKind;                         // 0 none, 1 key wait, 2 choice, 3 map, 4 music game
    uint8_t sceneFlags[kFlags / 8];
    uint8_t savedSysFlags[kSysFlags / 8];
    int32_t sceneVars[kVars];
    int32_t savedSysVars[kSysVars];
    char strVars[kStrVars][kStrLen];
    int32_t result;
    int32_t second;
    int32_t zero0;
    uint8_t month, day, hour, minute;
    int32_t millis;                           // within the minute, 0..59999
    int32_t timeOfDay;                        // 0 day, 1 evening, 2 night, 3 morning
    uint8_t limitMonth, limitDay, limitHour, limitMinute;
    int32_t rainPower;
    char sceneName[kSceneName];
    int32_t stack[kStack];
    int32_t stackBase;
    int32_t stackPointer;
    int32_t scriptNumber;
    uint32_t stamp;
    int32_t pc;
    uint8_t halted;
    uint8_t waiting;
    uint8_t pad0[2];
    TCallFrame frames[kFrames];
    int32_t callDepth;
    int32_t weather;
    int32_t shownBg;                          // background shown by the last fade
    int32_t bg;                               // background number (998 white, 999 black)
    int32_t prevSlots[3];
    int32_t slots[3];
    int32_t changeKind;                       // 0 normal, 1 slide left, 2 slide right, 3 show all, 4 hide all
    uint8_t novelMode, textWindow, dateWindow, timeWindow, cursor, skipDisabled;
    uint8_t pad1[2];
    int32_t place;
    char message[kMessageBytes];              // message text still to be written
    int32_t messageNumber;
    uint8_t readBefore;
    char page[kPageLines][kLineBytes];
    uint8_t pad2[3];
    int32_t line;
    int32_t textSpeed;
    char log[kLogLines][kLineBytes];
    int32_t logWrite;
    int32_t logStart;
    char choices[4][kLineBytes];
    int32_t bgm, bgmVol;
    int32_t voiceVol, voicePos[2];
    int32_t seVol, sePos[2];
    int32_t env, envVol, envPos[2], envPending[2];
    int32_t rainSound, rainVol;
    int32_t zero1;
    uint8_t mapFlags[16];
    int32_t songCode;                         // MusicGame song code or ShowEnding number, -1 none
    int32_t musicResult;
};

static_assert(sizeof(TGameState) == 97580);
static_assert(offsetof(TGameState, strVars) == 364);
static_assert(offsetof(TGameState, result) == 3436);
static_assert(offsetof(TGameState, month) == 3448);
static_assert(offsetof(TGameState, rainPower) == 3464);
static_assert(offsetof(TGameState, stack) == 3532);
static_assert(offsetof(TGameState, halted) == 4576);
static_assert(offsetof(TGameState, frames) == 4580);
static_assert(offsetof(TGameState, callDepth) == 6372);
static_assert(offsetof(TGameState, novelMode) == 6416);
static_assert(offsetof(TGameState, message) == 6428);
static_assert(offsetof(TGameState, page) == 6689);
static_assert(offsetof(TGameState, line) == 8116);
static_assert(offsetof(TGameState, logWrite) == 97124);
static_assert(offsetof(TGameState, choices) == 97132);
static_assert(offsetof(TGameState, bgm) == 97488);
static_assert(offsetof(TGameState, rainSound) == 97544);
static_assert(offsetof(TGameState, mapFlags) == 97556);
static_assert(offsetof(TGameState, songCode) == 97572);

// The state of a new game: cleared, 1 January 10:00, black background, full volumes, halted machine.
void ResetGameState(TGameState& state);

// True when every field a running game indexes with or reads as text lies in the range the game itself
// writes. Fixed text fields are terminated in place (their last byte forced to 0) first, so a block that
// passes is safe to run. A block that fails must not be used.
bool ValidateGameState(TGameState& state);
