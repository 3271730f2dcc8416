// The game flow's decisions: where each action code of the title and the adventure leads, the
// song the script asks for, and what a song reports back.
#include "app/GameFlowDecide.h"

#include <gtest/gtest.h>

namespace {

// Each title action code is checked for both its route and the scene a new game opens in. Only
// codes 1 and 3 start a new game, and each opens a different scene.
TEST(GameFlowDecide, TitleCodes)
{
    struct Case {
        int32_t action;
        TTitleRoute route;
        const char* scene;
    };
    // Codes 0, 4, 9 and 11 fall between or beyond the handled codes, and -1 is negative. All of
    // them must give kNothing with no scene, so gaps and out-of-range codes lead nowhere.
    const Case cases[] = {
        {0, TTitleRoute::kNothing, ""},     {1, TTitleRoute::kNewGame, "a01"},
        {2, TTitleRoute::kLoadedGame, ""},  {3, TTitleRoute::kNewGame, "t01"},
        {4, TTitleRoute::kNothing, ""},     {5, TTitleRoute::kAlbum, ""},
        {6, TTitleRoute::kSoundRoom, ""},   {7, TTitleRoute::kMusicMode, ""},
        {8, TTitleRoute::kSongScores, ""},  {9, TTitleRoute::kNothing, ""},
        {10, TTitleRoute::kExit, ""},       {11, TTitleRoute::kNothing, ""},
        {-1, TTitleRoute::kNothing, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RouteAfterTitle(c.action), c.route) << c.action;
        EXPECT_EQ(NewGameScene(c.action), c.scene) << c.action;
    }
}

TEST(GameFlowDecide, AdventureCodes)
{
    struct Case {
        int32_t action;
        bool quitting;
        int32_t step;
        bool stopAudio, leave, endGame;
    };
    // Only code 2 goes to the script song without stopping audio. Codes 0, 1 and an unknown 99
    // leave the adventure, and only code 7 ends the game. In the quitting rows, stopAudio turns
    // off while leave and endGame keep their values.
    const Case cases[] = {
        {2, false, kStepScriptSong, false, false, false},
        {3, false, kStepLoaded, true, false, false},
        {4, false, kStepEnding, true, false, false},
        {5, false, kStepResume, true, false, false},
        {6, false, kStepJump, true, false, false},
        {7, false, kStepRun, true, false, true},
        {7, true, kStepRun, false, false, true},  // quitting: no audio work on the way out
        {0, false, kStepRun, true, true, false},
        {1, false, kStepRun, true, true, false},
        {1, true, kStepRun, false, true, false},
        {99, false, kStepRun, true, true, false},
    };
    for (const Case& c : cases) {
        // The second argument is the raised run request. It is held false here, and the next test
        // sets it.
        const TAdventureDecision d = DecideAdventureStep(c.action, false, c.quitting);
        EXPECT_EQ(d.step, c.step) << c.action;
        EXPECT_EQ(d.stopAudio, c.stopAudio) << c.action;
        EXPECT_EQ(d.leave, c.leave) << c.action;
        EXPECT_EQ(d.endGame, c.endGame) << c.action;
    }
}

TEST(GameFlowDecide, ARaisedRunRequestKeepsTheStoryRunningWhateverTheCode)
{
    // With the run request raised, codes 0 to 7 all give kStepRun with no audio stop, leave or
    // end, so the request outranks every code's own route.
    for (int32_t action : {0, 1, 2, 3, 4, 5, 6, 7}) {
        const TAdventureDecision d = DecideAdventureStep(action, true, false);
        EXPECT_EQ(d.step, kStepRun) << action;
        EXPECT_FALSE(d.stopAudio || d.leave || d.endGame) << action;
    }
}

TEST(GameFlowDecide, ScriptSongCodes)
{
    struct Case {
        int32_t code;
        const char* tag;
        int32_t level;
    };
    // Worked from the rows: 205 gives tag QL05 at level 3, and 112 gives QL12 at level 2. So the
    // last two digits pick the tag and the hundreds raise the level. 99 stays at level 1, and -1
    // gives QL00 at level 1, like 0.
    for (const Case c : {Case{0, "QL00", 1}, Case{12, "QL12", 1}, Case{112, "QL12", 2}, Case{205, "QL05", 3},
                         Case{99, "QL99", 1}, Case{-1, "QL00", 1}}) {
        const TScriptSong s = ScriptSongFor(c.code);
        EXPECT_EQ(s.tag, c.tag) << c.code;
        EXPECT_EQ(s.level, c.level) << c.code;
    }
}

TEST(GameFlowDecide, SongResults)
{
    struct Case {
        bool loaded;
        int32_t action;
        bool autoMode;
        int32_t score, second, result;
    };
    // The unit reports score 5000, check word 77 and gauge 42.
    const Case cases[] = {
        {true, 0, false, 5000, 77, 42},  // cleared: everything the unit has
        {true, 1, false, 0, 0, 42},      // failed: the gauge only
        {true, 2, false, 0, 0, 0},       // broken off by hand
        {true, 2, true, 0, 0, 59},       // broken off in auto play
        {true, 3, true, 0, 0, 59},
        {false, 1, false, 0, 0, 0},      // never started: nothing, whatever the unit holds
        {false, 1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The unit's values are fixed at 5000, 77 and 42, so each row shows which of them pass
        // through. 59 is none of the inputs and appears only in the auto-play break rows.
        const TSongResults r = SongResultsFor(c.loaded, c.action, c.autoMode, 5000, 77, 42);
        EXPECT_EQ(r.score, c.score) << c.action << c.autoMode;
        EXPECT_EQ(r.second, c.second) << c.action << c.autoMode;
        EXPECT_EQ(r.result, c.result) << c.action << c.autoMode;
    }
}

TEST(GameFlowDecide, NameEntryOnlyForACleanHandPlayedSong)
{
    // Name entry follows only action 0 played by hand. Auto play or actions 1 and 2 skip it.
    EXPECT_TRUE(NameEntryAfterSong(0, false));
    EXPECT_FALSE(NameEntryAfterSong(0, true));
    EXPECT_FALSE(NameEntryAfterSong(1, false));
    EXPECT_FALSE(NameEntryAfterSong(2, false));
}

}  // namespace
