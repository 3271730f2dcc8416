/*
 * Builds the state of a new game and checks a loaded one before it runs. ResetGameState clears the
 * whole block, padding included, then sets each field whose start value is not zero.
 * ValidateGameState first forces a terminating zero into every fixed text field, whether or not
 * the block then passes. It then tests the script machine, the clock and the presentation fields
 * against their ranges, stopping at the first failure.
 */
#include "save/TGameState.h"

#include <cstring>
#include <initializer_list>

namespace {

// No leap years: 29 February fails ValidDate.
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

bool ValidDate(int month, int day)
{
    // The month is checked first, so the table is never indexed with month 0 or 13.
    return InRange(month, 1, 12) && InRange(day, 1, kDaysInMonth[month - 1]);
}

bool ValidStackRange(int32_t base, int32_t pointer)
{
    // The pointer may equal kStack, a full stack, but never lies below its base: base 10 with
    // pointer 9 fails.
    return InRange(base, 0, TGameState::kStack) && InRange(pointer, base, TGameState::kStack);
}

template <size_t N>
void Terminate(char (&text)[N])
{
    text[N - 1] = 0;
}

void TerminateTexts(TGameState& s)
{
    Terminate(s.sceneName);
    Terminate(s.message);
    for (auto& text : s.strVars)
        Terminate(text);
    for (auto& text : s.page)
        Terminate(text);
    for (auto& text : s.log)
        Terminate(text);
    for (auto& text : s.choices)
        Terminate(text);
}

bool ValidClock(const TGameState& s)
{
    if (!ValidDate(s.month, s.day) || !InRange(s.hour, 0, 23) || !InRange(s.minute, 0, 59))
        return false;
    if (!InRange(s.millis, 0, 59999) || !InRange(s.timeOfDay, 0, 3))
        return false;
    // A limit month of 0 means no limit, and the other limit fields then go unchecked.
    if (s.limitMonth == 0)
        return true;
    return ValidDate(s.limitMonth, s.limitDay) && InRange(s.limitHour, 0, 23) &&
           InRange(s.limitMinute, 0, 59);
}

bool ValidMachine(const TGameState& s)
{
    if (!InRange(s.waitKind, 0, 4) || !ValidStackRange(s.stackBase, s.stackPointer))
        return false;
    // callDepth may reach kFrames (64); only the frames below it are checked.
    if (!InRange(s.callDepth, 0, TGameState::kFrames))
        return false;
    for (int i = 0; i < s.callDepth; ++i) {
        if (!ValidStackRange(s.frames[i].stackBase, s.frames[i].stackPointer))
            return false;
    }
    return true;
}

bool ValidTextSpeed(int32_t speed)
{
    // Either 0..3000 or exactly 10000: 5000 fails.
    return InRange(speed, 0, 3000) || speed == 10000;
}

bool ValidVolumes(const TGameState& s)
{
    for (int32_t v : {s.bgmVol, s.voiceVol, s.seVol, s.envVol, s.rainVol}) {
        if (!InRange(v, 0, 100))
            return false;
    }
    return true;
}

bool ValidPresentation(const TGameState& s)
{
    if (!ValidTextSpeed(s.textSpeed) || !ValidVolumes(s))
        return false;
    // The line index may stand one past the last page line: the page is then full.
    return InRange(s.line, 0, TGameState::kPageLines) && InRange(s.logWrite, 0, TGameState::kLogLines - 1) &&
           InRange(s.logStart, 0, TGameState::kLogLines - 1) && InRange(s.rainPower, 0, 255) &&
           InRange(s.weather, 0, 5) && InRange(s.changeKind, 0, 4) && InRange(s.rainSound, -1, 9);
}

} // namespace

void ResetGameState(TGameState& s)
{
    // Zeroes every byte, so each field not set below starts at 0 and each text empty.
    std::memset(&s, 0, sizeof s);
    s.month = 1;
    s.day = 1;
    s.hour = 10;
    s.rainPower = 100;
    s.halted = 1;
    s.shownBg = 999;
    s.bg = 999;
    for (int i = 0; i < 3; ++i) {
        s.prevSlots[i] = -1;
        s.slots[i] = -1;
    }
    s.dateWindow = 1;
    s.timeWindow = 1;
    s.cursor = 1;
    s.messageNumber = -1;
    s.textSpeed = 100;
    s.songCode = -1;
    s.bgm = -1;
    s.bgmVol = 100;
    s.voiceVol = 100;
    s.seVol = 100;
    s.env = -1;
    s.envVol = 100;
    s.rainSound = -1;
    s.rainVol = 100;
}

bool ValidateGameState(TGameState& s)
{
    TerminateTexts(s);
    return ValidMachine(s) && ValidClock(s) && ValidPresentation(s);
}
