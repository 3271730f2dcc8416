// The game flow's decisions.
#include "app/GameFlowDecide.h"

#include <cstdio>

namespace {

// Result reported for an auto-played song that ended with an action other than 0 or 1 (see
// SongResultsFor).
constexpr int32_t kAutoPlayResult = 59;

}  // namespace

// Action 1 and 3 both start a new game and differ only in the scene NewGameScene picks; codes such
// as 4 or 9 fall to kNothing and lead back to the title.
TTitleRoute RouteAfterTitle(int32_t action)
{
    switch (action) {
    case 1:
    case 3:
        return TTitleRoute::kNewGame;
    case 2:
        return TTitleRoute::kLoadedGame;
    case 5:
        return TTitleRoute::kAlbum;
    case 6:
        return TTitleRoute::kSoundRoom;
    case 7:
        return TTitleRoute::kMusicMode;
    case 8:
        return TTitleRoute::kSongScores;
    case 10:
        return TTitleRoute::kExit;
    default:
        return TTitleRoute::kNothing;
    }
}

std::string NewGameScene(int32_t action)
{
    if (action == 1)
        return "a01";
    if (action == 3)
        return "t01";
    return {};
}

// A pending run request wins over any action and keeps the default decision: step kStepRun with
// nothing stopped. Actions 7 and the default (including 0 and 1) stop the story's sounds only
// while not quitting.
TAdventureDecision DecideAdventureStep(int32_t action, bool runRequested, bool quitting)
{
    TAdventureDecision d;
    if (runRequested)
        return d;
    switch (action) {
    case 2:
        d.step = kStepScriptSong;
        break;
    case 3:
        d.stopAudio = true;
        d.step = kStepLoaded;
        break;
    case 4:
        d.stopAudio = true;
        d.step = kStepEnding;
        break;
    case 5:
        d.stopAudio = true;
        d.step = kStepResume;
        break;
    case 6:
        d.stopAudio = true;
        d.step = kStepJump;
        break;
    case 7:
        d.stopAudio = !quitting;
        d.endGame = true;
        break;
    default:
        d.stopAudio = !quitting;
        d.leave = true;
        break;
    }
    return d;
}

TScriptSong ScriptSongFor(int32_t songCode)
{
    // A negative code (none recorded) plays song 0 at level 1 rather than a negative tag.
    const int32_t code = songCode < 0 ? 0 : songCode;
    char tag[8];
    // Example: code 1203 gives "QL03" at level 13; code 7 gives "QL07" at level 1. The modulo
    // keeps the tag to four characters, well inside the 8-byte buffer.
    std::snprintf(tag, sizeof tag, "QL%02d", code % 100);
    return {tag, code / 100 + 1};
}

TSongResults SongResultsFor(bool loaded, int32_t action, bool autoMode, int32_t unitScore, int32_t unitSecond,
                            int32_t unitResult)
{
    TSongResults r;
    if (!loaded)
        return r;
    // Actions 0 and 1 keep the unit's own result; any other action reports kAutoPlayResult in auto
    // mode, else 0. Score and second are kept only for action 0.
    if (action == 0 || action == 1)
        r.result = unitResult;
    else
        r.result = autoMode ? kAutoPlayResult : 0;
    if (action == 0) {
        r.score = unitScore;
        r.second = unitSecond;
    }
    return r;
}

bool NameEntryAfterSong(int32_t action, bool autoMode)
{
    return action == 0 && !autoMode;
}
