// The game flow's decisions: which screen follows which action code. Plain functions, so the
// whole table can be checked without a window.
#pragma once

#include <cstdint>
#include <string>

// Action codes the title ends with, and what the flow does with them.
enum class TTitleRoute {
    kNewGame,      // 1 ("a01") and 3 ("t01")
    kLoadedGame,   // 2: continue the save just loaded
    kAlbum,        // 5
    kSoundRoom,    // 6
    kMusicMode,    // 7
    kSongScores,   // 8
    kExit,         // 10
    kNothing,      // anything else: back to the title
};
TTitleRoute RouteAfterTitle(int32_t action);
// The scene a new game starts from: "a01" for 1, "t01" for 3, empty otherwise.
std::string NewGameScene(int32_t action);

// Adventure steps.
enum TAdventureStep : int32_t {
    kStepRun = 0,           // run the adventure unit
    kStepScriptSong = 1,    // the music game the script asked for
    kStepLoaded = 2,        // a save was loaded: rebuild the units
    kStepEnding = 3,        // the ending, then on with the story
    kStepResume = 4,        // resume after the adventure's own screen change
    kStepNothing = 5,
    kStepJump = 6,          // jump to the next place the player acts
};

// What happens after the adventure unit returned with an action code.
struct TAdventureDecision {
    int32_t step = kStepRun;
    bool stopAudio = false;  // the story's sounds stop (the music plays on)
    bool leave = false;      // back to the title
    bool endGame = false;    // the game ends (terminate, EGameEnd)
};
// runRequested: the adventure unit still wants to run (then nothing else happens).
TAdventureDecision DecideAdventureStep(int32_t action, bool runRequested, bool quitting);

// The song the script asked for: code s plays "QL%02d" of s mod 100 at level s / 100 + 1.
struct TScriptSong {
    std::string tag;
    int32_t level = 1;
};
TScriptSong ScriptSongFor(int32_t songCode);

// What PlaySong reports after the music unit ended with `action`. A song that never started
// (loaded = false) reports zeros: the unit's values then say nothing about a performance.
struct TSongResults {
    int32_t score = 0;
    int32_t second = 0;
    int32_t result = 0;
};
TSongResults SongResultsFor(bool loaded, int32_t action, bool autoMode, int32_t unitScore, int32_t unitSecond,
                            int32_t unitResult);

// Music mode: a song played by hand that ended normally goes on to the name entry.
bool NameEntryAfterSong(int32_t action, bool autoMode);
