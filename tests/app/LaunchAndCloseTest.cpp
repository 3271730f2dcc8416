// The command line, the close decision, display modes and the cursor-mode stack.
#include "app/CloseDecision.h"
#include "app/CursorModes.h"
#include "app/DisplayModes.h"
#include "app/DisplayState.h"
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LaunchOptions, GameSwitchesAndDevelopmentSwitches)
{
    struct Case {
        std::vector<std::string> args;
        bool windowed, showFps, headless;
        int64_t frames;
        std::string dataDir;
    };
    const Case cases[] = {
        {{"-window"}, true, false, false, 0, ""},
        {{"/WINDOW"}, true, false, false, 0, ""},
        {{"-Window"}, true, false, false, 0, ""},
        {{"window"}, false, false, false, 0, ""},       // no prefix: ignored
        {{"-"}, false, false, false, 0, ""},            // a lone prefix: ignored
        {{"/fps", "-WINDOW"}, true, true, false, 0, ""},
        {{"--headless", "--frames", "90", "--data", "/tmp/game"}, false, false, true, 90, "/tmp/game"},
        {{"--data", "/window"}, false, false, false, 0, "/window"},  // a value is not a switch
    };
    for (const Case& c : cases) {
        const TLaunchOptions o = ParseLaunchOptions(c.args);
        const std::string where = c.args.front();
        EXPECT_TRUE(o.error.empty()) << where;
        EXPECT_EQ(o.windowed, c.windowed) << where;
        EXPECT_EQ(o.showFps, c.showFps) << where;
        EXPECT_EQ(o.headless, c.headless) << where;
        EXPECT_EQ(o.frameLimit, c.frames) << where;
        EXPECT_EQ(o.dataDir, c.dataDir) << where;
    }
}

TEST(LaunchOptions, UnusableValuesAndUnknownOptionsAreErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "abc"}, {"--frames", "0"}, {"--frames", "-5"}, {"--frames", "12x"}, {"--data"},
        {"--keys"}, {"--trace", ""}, {"--scene"}, {"--capture-every", "-1"}, {"--capture-every", "x"},
        {"-windowed"},                 // the whole word must match
        {"/fps", "-other"},            // an unknown switch after a good one
        {"--frame", "100"},            // a typo of --frames
        {"--headles"}, {"--FAST"}, {"-fast"},
    };
    for (const auto& args : bad) {
        const TLaunchOptions o = ParseLaunchOptions(args);
        EXPECT_FALSE(o.error.empty()) << args.back();
        EXPECT_EQ(o.error.find('\n'), std::string::npos);
    }
}

TEST(LaunchOptions, ScriptedPlayOptions)
{
    const TLaunchOptions o = ParseLaunchOptions(
        {"--headless", "--fast", "--keys", "play.keys", "--trace", "out.jsonl", "--frames", "9000", "--scene", "Prologue"});
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.keysFile, "play.keys");
    EXPECT_EQ(o.traceFile, "out.jsonl");
    EXPECT_EQ(o.frameLimit, 9000);
    EXPECT_EQ(o.startScene, "Prologue");
    // --scene works without --headless, and a value that looks like a switch is a value.
    const TLaunchOptions s = ParseLaunchOptions({"--scene", "-window"});
    EXPECT_TRUE(s.error.empty());
    EXPECT_EQ(s.startScene, "-window");
    EXPECT_FALSE(s.windowed);
    // Every 0th frame: only the scripted play's named shots are captured.
    const TLaunchOptions shots = ParseLaunchOptions({"--capture", "out", "--capture-every", "0"});
    EXPECT_TRUE(shots.error.empty()) << shots.error;
    EXPECT_EQ(shots.captureEvery, 0);
}

TEST(CloseDecision, Table)
{
    struct Case { int32_t state; bool gameRunning; bool windowed; bool playerSaysOk; TCloseAction action; bool asked; };
    const Case cases[] = {
        {kStateTerminating, true, true, true, TCloseAction::CloseNow, false},
        {kStateClosing, true, true, true, TCloseAction::CloseNow, false},
        {kStateMenu, true, true, true, TCloseAction::StopGame, true},
        {kStateMenu, true, true, false, TCloseAction::KeepRunning, true},
        {kStateAdventure, true, false, false, TCloseAction::StopGame, false},  // full screen: no question
        {kStateIdle, false, true, false, TCloseAction::TerminateAndClose, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const TCloseAction action = DecideClose(c.state, c.gameRunning, c.windowed, [&] {
            asked = true;
            return c.playerSaysOk;
        });
        EXPECT_EQ(action, c.action) << "state " << c.state;
        EXPECT_EQ(asked, c.asked) << "state " << c.state;
    }
}

TEST(DisplayModes, FullScreenSizeLetterboxAndStartingMode)
{
    struct Case { int32_t windowMode, height; bool anyExists; int32_t expMode, expHeight, expOffset, expIndex; };
    const Case cases[] = {
        {2, 1024, true, 2, 1024, 152, 10},
        {2, 900, true, 2, 720, 0, 6},     // not in the table: 1280 x 720
        {0, 768, true, 1, 768, 24, 7},    // full screen becomes the letterboxed mode
        {0, 720, false, 2, 720, 0, 6},    // no full-screen mode at all: a window
    };
    for (const Case& c : cases) {
        const TDisplayModes m = ResolveDisplayModes(c.windowMode, c.height, [&](int32_t, int32_t) { return c.anyExists; });
        EXPECT_EQ(m.windowMode, c.expMode) << c.height;
        EXPECT_EQ(m.fullscreenHeight, c.expHeight) << c.height;
        EXPECT_EQ(m.letterboxOffset, c.expOffset) << c.height;
        EXPECT_EQ(m.resolutionIndex, c.expIndex) << c.height;
    }
    // Only the 1280 x 720 mode exists: a taller choice falls back to it.
    const TDisplayModes m = ResolveDisplayModes(1, 960, [](int32_t, int32_t h) { return h == 720; });
    EXPECT_EQ(m.fullscreenHeight, 720);
    EXPECT_TRUE(m.mode0Available);
    EXPECT_FALSE(m.mode1Available);
}

TEST(DisplayModes, AltEnterAndPostedModeRequests)
{
    struct Case { int32_t mode; bool m0, m1; int32_t altEnter; };
    const Case cases[] = {
        {2, true, true, 1},
        {2, true, false, 0},   // only mode 0 available
        {2, false, false, -1}, // neither: nothing
        {0, true, true, 2},
        {1, true, true, 2},
    };
    for (const Case& c : cases) {
        TDisplayModes m;
        m.windowMode = c.mode;
        m.mode0Available = c.m0;
        m.mode1Available = c.m1;
        EXPECT_EQ(AltEnterTarget(m), c.altEnter) << c.mode << c.m0 << c.m1;
    }
    TDisplayModes m;
    m.windowMode = 2;
    m.mode0Available = true;
    EXPECT_TRUE(ModeRequestApplies(m, 0));
    EXPECT_FALSE(ModeRequestApplies(m, 1));  // not available
    EXPECT_FALSE(ModeRequestApplies(m, 2));  // already the mode
    EXPECT_FALSE(ModeRequestApplies(m, 3));
}

TEST(CursorModes, StackSavesSixteenLevelsAndNeverOverruns)
{
    TCursorModes c;
    for (int i = 0; i < 20; ++i) {
        c.Set(i % 8);
        c.Push();
    }
    EXPECT_EQ(c.Depth(), 20);
    c.Set(-2);
    for (int i = 0; i < 4; ++i)
        c.Pop();  // depths 20..17: nothing saved there, the mode stays
    EXPECT_EQ(c.Mode(), -2);
    for (int i = 15; i >= 0; --i) {
        c.Pop();
        EXPECT_EQ(c.Mode(), i % 8);
    }
    c.Pop();  // below the bottom: ignored
    EXPECT_EQ(c.Depth(), 0);
    c.Set(8);
    c.Set(-3);
    EXPECT_EQ(c.Mode(), 0);  // out of range: ignored
}

}  // namespace
