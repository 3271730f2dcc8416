// The script commands (operation codes from 64): each records its effect in the game state, then asks the
// host to present it unless the engine is silent.
#include "engine/base/LuErrors.h"
#include "save/TSystemData.h"
#include "script/ScriptCalendar.h"
#include "script/ScriptEngine.h"
#include "script/ScriptHost.h"
#include "script/ScriptText.h"

#include <algorithm>
#include <cstring>

using namespace script;

namespace {

// Clamps in 64 bits before narrowing, so sums such as rainPower plus a script argument cannot
// wrap. For example, Clamp(300, 0, 255) gives 255.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); }
// Volumes are accepted only in 0..100 inclusive. Callers ignore any other value and keep the
// previous volume.
bool IsVolume(int32_t v) { return v >= 0 && v <= 100; }

} // namespace

// Looks up the command's argument count, pops that many values from the stack, lets the optional
// trace hook see them, then dispatches. At most four arguments fit in the array.
void ScriptEngine::RunCommand(int index)
{
    const CommandInfo& info = Command(index);
    int32_t args[4] = {};
    // Pops in reverse so that args[0] is the value pushed first. If 5 then 7 were pushed, 7 lands
    // in args[1] and 5 in args[0].
    for (int k = info.args - 1; k >= 0; --k)
        args[k] = Pop();
    if (trace_)
        trace_(index, args, info.args);
    DispatchCommand(index, args);
}

// The wait kind and the waiting flag are stored before yielding, so the suspended state already
// records what input it is waiting for. The dispatcher uses kind 2 for choices, 3 for the map and
// 4 for the music game.
void ScriptEngine::SetWaiting(int32_t kind)
{
    state_.waitKind = kind;
    state_.waiting = 1;
    Yield();
}

// Only weather 2 yields a rain sound. The level is rainPower / 50, capped at 4, and 5 is added
// when the shown background's thousands digit is 1. For example, rainPower 120 with background
// 1042 gives level 2 and sound 7.
void ScriptEngine::RainSoundUpdate()
{
    int32_t sound = -1;
    if (state_.weather == 2) {
        const int32_t level = std::min(state_.rainPower / 50, 4);
        const int32_t b = state_.shownBg;
        // Backgrounds whose last three digits are 998 or 999 pick no variant themselves. They keep
        // the group (plus 5 or not) of the sound already playing, and stay silent if none is
        // playing.
        if (b % 1000 < 998)
            sound = level + (b / 1000 == 1 ? 5 : 0);
        else if (state_.rainSound != -1)
            sound = level + (state_.rainSound >= 5 ? 5 : 0);
    }
    // The host is told only about actual changes, and receives both the old and the new sound.
    if (sound == state_.rainSound)
        return;
    const int32_t old = state_.rainSound;
    state_.rainSound = sound;
    if (Presenting())
        host_->RainSound(old, sound);
}

void ScriptEngine::RainChanged(int64_t power)
{
    // Power is kept in 0..255, and the gauge is updated before the sound, which depends on the new
    // level.
    state_.rainPower = Clamp(power, 0, 255);
    if (Presenting())
        host_->RainGauge(state_.rainPower);
    RainSoundUpdate();
}

void ScriptEngine::Fade(int32_t effect)
{
    // The current slots become the previous ones, so after a fade nothing is pending for a later
    // character change.
    std::memcpy(state_.prevSlots, state_.slots, sizeof state_.slots);
    state_.shownBg = state_.bg;
    const int32_t picture = state_.bg % 1000;
    // Pictures 500..627 set CG flags 0..127. For example, background 2510 gives picture 510 and
    // flag 10.
    if (picture >= 500 && picture <= 627)
        system_.SetCgFlag(picture - 500);
    if (Presenting())
        host_->Fade(effect);
    // The rain sound is recomputed after shownBg is updated because RainSoundUpdate reads shownBg,
    // not bg.
    state_.changeKind = 0;
    RainSoundUpdate();
    Yield();
}

// Puts a character (or -1 to empty) in a slot. Four arrangements move the others aside and record a slide.
void ScriptEngine::PlaceCharacter(int32_t slot, int32_t character)
{
    // Only slots 0..2 exist; any other slot is ignored.
    if (slot < 0 || slot > 2)
        return;
    int32_t* s = state_.slots;
    const bool loneCentre = s[0] == -1 && s[1] != -1 && s[2] == -1;
    const bool twoSides = s[0] != -1 && s[1] == -1 && s[2] != -1;
    const bool placing = character != -1;
    int32_t slide = 0;
    // For example, slots {-1,7,-1} with character 3 placed in slot 0 become {3,-1,7}, and slide 2
    // is recorded. Placing it in slot 2 instead gives {7,-1,3} with slide 1.
    if (placing && slot == 0 && loneCentre) {
        s[0] = character, s[2] = s[1], s[1] = -1, slide = 2;
    } else if (placing && slot == 2 && loneCentre) {
        s[0] = s[1], s[1] = -1, s[2] = character, slide = 1;
    } else if (!placing && slot == 0 && twoSides) {
        // Emptying a side slot of {a,-1,b} moves the remaining character to the centre: removing a
        // gives {-1,b,-1}.
        s[1] = s[2], s[0] = -1, s[2] = -1, slide = 1;
    } else if (!placing && slot == 2 && twoSides) {
        s[1] = s[0], s[0] = -1, s[2] = -1, slide = 2;
    } else {
        // Any other placement is a plain overwrite and cancels a pending slide.
        s[slot] = character;
        state_.changeKind = 0;
        return;
    }
    // Slides accumulate until shown. With none pending, the new slide is recorded. A pending
    // opposite slide (1 against 2) cancels to 0. The same slide, or a kind other than 1 or 2, is
    // kept.
    if (state_.changeKind == 0)
        state_.changeKind = slide;
    else if (state_.changeKind == 3 - slide)
        state_.changeKind = 0;
}

void ScriptEngine::CharacterChange(int32_t effect)
{
    // Effects 0 and 1 redraw the whole scene as fades with effects 0 and 2. Other effects change
    // only the characters, leaving shownBg and the CG flags untouched.
    if (effect == 0) {
        Fade(0);
        return;
    }
    if (effect == 1) {
        Fade(2);
        return;
    }
    std::memcpy(state_.prevSlots, state_.slots, sizeof state_.slots);
    if (Presenting())
        host_->ChangeCharacters();
    state_.changeKind = 0;
    Yield();
}

// Each case updates the game state first. The host is called only while presenting, except volume
// setters, which reach the host whenever one exists. An unknown index throws EGameErr.
void ScriptEngine::DispatchCommand(int index, const int32_t* a)
{
    TGameState& s = state_;
    const bool show = Presenting();
    ScriptHost* h = host_;
    switch (index) {
    case 0: CmdText(a[0]); return;
    case 1:  // NewLine
        // The line counter stops at kPageLines, but a log line is still started.
        if (s.line < TGameState::kPageLines)
            ++s.line;
        NewLogLine();
        if (show)
            h->NewLine(s.novelMode != 0);
        return;
    case 2:  // NewPage
        ClearPage();
        if (show)
            h->NewPage();
        return;
    case 3:  // TextShow
    case 4:  // TextHide
        // The host is told only on a change, but the yield happens either way.
        if (s.textWindow != (index == 3)) {
            s.textWindow = index == 3;
            if (show)
                h->ShowTextWindow(index == 3);
        }
        Yield();
        return;
    case 5:  // TextSpeed
        // Text speed is accepted only in 0..3000 or exactly 10000; other values leave it
        // unchanged.
        if ((a[0] >= 0 && a[0] <= 3000) || a[0] == 10000)
            s.textSpeed = a[0];
        return;
    case 6:  // NovelMode
        if ((a[0] != 0) != (s.novelMode != 0)) {
            ClearPage();
            s.novelMode = a[0] != 0;
            if (show)
                h->SetNovelMode(a[0] != 0);
            Yield();
        }
        return;
    case 7: {  // Locate
        const int32_t column = a[0], line = a[1];
        if (column < 0 || column > 87 || line < 0 || line >= TGameState::kPageLines)
            return;
        const bool back = line < s.line ||
                          (line == s.line && static_cast<size_t>(column) <
                                                 strnlen(s.page[line], TGameState::kLineBytes - 1));
        if (back) {
            ClearPage();
        } else if (!PageEmpty()) {
            NewLogLine();
        }
        s.line = line;
        // The target line is emptied and padded with column spaces so the next text starts at that
        // column.
        std::memset(s.page[line], 0, TGameState::kLineBytes);
        AppendToPage(std::string(static_cast<size_t>(column), ' '));
        if (show)
            h->Locate();
        return;
    }
    case 8:  // Wait
        // Waiting also advances the in-game clock by the same number of milliseconds.
        AddMilliseconds(s, a[0]);
        if (show)
            h->Wait(a[0]);
        Yield();
        return;
    case 9:  // KeyWait
        s.skipDisabled = 0;
        if (show)
            h->KeyWait();
        // Sets the wait kind without the waiting flag that SetWaiting adds.
        s.waitKind = 1;
        Yield();
        return;
    case 10: s.skipDisabled = a[0] != 0; return;
    case 11:  // Voice
        if (show)
            h->PlayVoice(a[0], s.voicePos[0], s.voicePos[1]);
        // Voice positions apply to one play only and are reset afterwards.
        s.voicePos[0] = s.voicePos[1] = 0;
        return;
    case 12:
        if (IsVolume(a[0])) {
            s.voiceVol = a[0];
            if (h != nullptr)
                h->VoiceVolume(a[0]);
        }
        return;
    case 13: s.voicePos[0] = a[0], s.voicePos[1] = a[1]; return;
    case 14:  // BGMPlayF
    case 74:  // BGMPlay
        if (show)
            h->PlayBgm(a[0], true, index == 74 || a[1] != 0);
        s.bgm = a[0] < 0 ? -1 : a[0];
        return;
    case 15:  // BGMStopF
    case 18:  // SongStopF
    case 75:  // BGMStop
    case 77:  // SongStop
        if (show)
            h->StopBgm(index == 75 || index == 77 || a[0] != 0);
        s.bgm = -1;
        return;
    case 16:  // BGMVol
    case 19:  // SongVol
        if (IsVolume(a[0])) {
            s.bgmVol = a[0];
            if (h != nullptr)
                h->BgmVolume(a[0]);
        }
        return;
    case 17:  // SongPlayF
    case 76:  // SongPlay
        if (show)
            h->PlayBgm(a[0], false, index == 76 || a[1] != 0);
        // Songs leave bgm at -1, so the state never records a song as ongoing background music.
        s.bgm = -1;
        return;
    case 20:  // SEPlay
        if (show)
            h->PlaySe(a[0], s.sePos[0], s.sePos[1]);
        s.sePos[0] = s.sePos[1] = 0;
        return;
    case 21:
        if (show)
            h->StopSe();
        return;
    case 22:
        if (IsVolume(a[0])) {
            s.seVol = a[0];
            if (h != nullptr)
                h->SeVolume(a[0]);
        }
        return;
    case 23: s.sePos[0] = a[0], s.sePos[1] = a[1]; return;
    case 24:  // EnvPlayF
    case 78:  // EnvPlay
        if (show)
            h->PlayEnv(a[0], index == 24 && a[1] != 0, s.envPending[0], s.envPending[1]);
        s.env = a[0];
        // Pending environment positions become the current ones when playback starts and are then
        // cleared.
        s.envPos[0] = s.envPending[0], s.envPos[1] = s.envPending[1];
        s.envPending[0] = s.envPending[1] = 0;
        return;
    case 25:  // EnvStopF
    case 79:  // EnvStop
        if (show)
            h->StopEnv(index == 25 && a[0] != 0);
        s.env = -1;
        return;
    case 26:
        if (IsVolume(a[0])) {
            s.envVol = a[0];
            if (h != nullptr)
                h->EnvVolume(a[0]);
        }
        return;
    case 27: s.envPending[0] = a[0], s.envPending[1] = a[1]; return;
    // Backgrounds are only recorded here; Fade makes them the shown background.
    case 28: s.bg = a[0]; return;
    case 29: s.bg = 998; return;
    case 30: s.bg = 999; return;
    case 31:  // SetChar
        // A negative slot is ignored here, and PlaceCharacter rejects slots above 2.
        if (a[1] >= 0)
            PlaceCharacter(a[1], a[0]);
        return;
    case 32:  // ClrChar
        if (a[0] >= 0)
            PlaceCharacter(a[0], -1);
        return;
    case 33: Fade(a[0]); return;
    case 34: s.bg = a[0]; Fade(a[1]); return;
    case 35: s.bg = 998; Fade(a[0]); return;
    case 36: s.bg = 999; Fade(a[0]); return;
    case 37:  // MoveChar
        if (a[1] >= 0)
            PlaceCharacter(a[1], a[0]);
        CharacterChange(a[2]);
        return;
    case 38:  // HideChar
        if (a[0] >= 0)
            PlaceCharacter(a[0], -1);
        CharacterChange(a[1]);
        return;
    case 39:  // AllShowChar
        std::memcpy(s.prevSlots, s.slots, sizeof s.slots);
        // Kind 3 is visible only during the host call and is reset right after it.
        s.changeKind = 3;
        if (show)
            h->ShowAllCharacters();
        s.changeKind = 0;
        Yield();
        return;
    case 40:  // AllHideChar
        // Both current and previous slots are emptied, so nothing remains to change afterwards.
        for (int i = 0; i < 3; ++i)
            s.slots[i] = s.prevSlots[i] = -1;
        s.changeKind = 4;
        if (show)
            h->HideAllCharacters();
        s.changeKind = 0;
        Yield();
        return;
    case 41:
        if (show)
            h->Effect(a[0]);
        Yield();
        return;
    case 42:  // ShowCursor
    case 43:  // HideCursor
        if (s.cursor != (index == 42)) {
            s.cursor = index == 42;
            if (show)
                h->UpdateCursor(index == 42);
        }
        return;
    case 44:
        s.place = a[0];
        if (show)
            h->ShowPlace(a[0]);
        return;
    case 45:
        SetDateValue(s, a[0] % 10000);
        if (show)
            h->UpdateDate();
        return;
    case 46: Push(s.month * 100 + s.day); return;
    case 47: Push(s.month); return;
    case 48: Push(s.day); return;
    case 49: Push(WeekDay(s)); return;
    case 50:
        SetTimeValue(s, a[0] % 10000);
        if (show)
            h->UpdateTime();
        return;
    case 51: Push(s.hour * 100 + s.minute); return;
    case 52: Push(s.hour); return;
    case 53: Push(s.minute); return;
    case 54:
        if (a[0] >= 0 && a[0] <= 5)
            s.weather = a[0];
        return;
    case 55: Push(s.weather); return;
    case 56:  // Select
        for (int i = 0; i < 4; ++i) {
            // Argument 0 means an empty choice. Other strings are expanded, then truncated to
            // kLineBytes - 1, leaving a zero terminator after the memset.
            const std::string text = a[i] == 0 ? std::string() : Utf8Truncate(ExpandText(StringOf(a[i]), s), TGameState::kLineBytes - 1);
            std::memset(s.choices[i], 0, TGameState::kLineBytes);
            std::memcpy(s.choices[i], text.data(), text.size());
        }
        if (show)
            h->ShowChoices();
        SetWaiting(2);
        return;
    case 57:
        if (show)
            h->ShowOpening();
        Yield();
        return;
    case 58:  // ShowEnding
        // Only endings 0..3 are accepted; others do nothing.
        if (a[0] < 0 || a[0] > 3)
            return;
        s.songCode = a[0];
        if (show)
            h->StartEnding(a[0]);
        Yield();
        return;
    case 59: s.halted = 1; return;
    case 60:  // MusicGame
        s.songCode = a[0];
        if (show)
            h->StartMusicGame(a[0]);
        SetWaiting(4);
        return;
    case 61: std::memset(s.mapFlags, 0, sizeof s.mapFlags); return;
    case 62: std::memset(s.mapFlags, 1, sizeof s.mapFlags); return;
    case 63:
        // Only map flags 0..15 can be set one at a time.
        if (a[1] >= 0 && a[1] < 16)
            s.mapFlags[a[1]] = a[0] != 0;
        return;
    case 64:
        if (show)
            h->OpenMap();
        SetWaiting(3);
        return;
    case 65: AddDays(s, a[0]); return;
    case 66: AddMinutes(s, a[0]); return;
    case 67:
        if (IsVolume(a[0])) {
            s.rainVol = a[0];
            if (h != nullptr)
                h->RainVolume(a[0]);
        }
        return;
    case 68:  // SlideCharR
    case 69: {  // SlideCharL
        const int32_t x = s.slots[0], y = s.slots[1], z = s.slots[2];
        // Sliding right turns {x,y,z} into {-1,x,y}, and sliding left gives {y,z,-1}. The
        // character pushed off the edge is dropped.
        const int32_t next[3] = {index == 68 ? -1 : y, index == 68 ? x : z, index == 68 ? y : -1};
        std::memcpy(s.slots, next, sizeof next);
        // Previous slots are set too, so the slide is not shown again by a later change.
        std::memcpy(s.prevSlots, next, sizeof next);
        s.changeKind = index == 68 ? 2 : 1;
        if (show)
            h->SlideCharacters(s.changeKind);
        s.changeKind = 0;
        Yield();
        return;
    }
    case 70:  // DateShow
    case 71:  // DateHide
        if (s.dateWindow != (index == 70)) {
            s.dateWindow = index == 70;
            if (show)
                h->DateWindow(index == 70, a[0] != 0);
        }
        return;
    case 72:  // TimeShow
    case 73:  // TimeHide
        if (s.timeWindow != (index == 72)) {
            s.timeWindow = index == 72;
            if (show)
                h->TimeWindow(index == 72, a[0] != 0);
        }
        return;
    case 80:
        // Song unlocks accept only 1..20.
        if (a[0] >= 1 && a[0] <= 20)
            system_.songUnlocked[a[0]] = 1;
        return;
    case 81: RainChanged(a[0]); return;
    case 82: Push(s.rainPower); return;
    case 83:
        if (a[0] >= 0 && a[0] <= 3)
            RainChanged(static_cast<int64_t>(a[0]) * 50);
        return;
    // Pushes the rain level, 0..4.
    case 84: Push(std::min(s.rainPower / 50, 4)); return;
    case 85: RainChanged(static_cast<int64_t>(s.rainPower) + a[0]); return;
    case 86: RainChanged(static_cast<int64_t>(s.rainPower) - a[0]); return;
    case 87: {  // AddRainPowLv: up to the bottom of the next level
        const int32_t level = s.rainPower / 50;
        int64_t power = 255;
        // At level 4 or above the power jumps to 255. Otherwise, if the addition stays inside the
        // current level, power rises to the next level's bottom. For example, 120 + 10 = 130 is
        // still level 2 and becomes 150, while 120 + 40 = 160 is kept.
        if (level <= 3) {
            power = Clamp(static_cast<int64_t>(s.rainPower) + a[0], 0, 255);
            if (power / 50 == level)
                power = Clamp(static_cast<int64_t>(level) * 50 + 50, 0, 255);
        }
        RainChanged(power);
        return;
    }
    case 88: {  // SubRainPowLv: down to the top of the previous level
        const int32_t level = std::min(s.rainPower / 50, 4);
        int64_t power = 0;
        // At level 0 the power drops to 0. Otherwise a subtraction that stays in the level falls
        // to one below the level's bottom. For example, 120 - 10 = 110 becomes 99, and 255 - 10 =
        // 245 (level 4) becomes 199.
        if (level > 0) {
            power = Clamp(static_cast<int64_t>(s.rainPower) - a[0], 0, 255);
            if (power / 50 == level)
                power = static_cast<int64_t>(level) * 50 - 1;
        }
        RainChanged(power);
        return;
    }
    // Indexes outside 0..88 are rejected by throwing.
    default: throw EGameErr();
    }
}
