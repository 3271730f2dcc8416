// Rollback to earlier lines (exact game state, a different choice taken afterwards), voice replay
// from the backlog, the system menu and dialogs from the story, the end of the story.
#include "AvgRig.h"

#include "game/host/TPlayTrace.h"
#include "save/TGameState.h"

#include <gtest/gtest.h>

#include <cstring>

using avgtest::AvgRig;
using avgtest::Press;

namespace {

// A story with two keyed lines, each after an assignment to v1, then a two-way choice that sets v2
// to 10 or 20, then a third line after v1 = 3. The tests read v1 and v2 back as sceneVars[1] and
// sceneVars[2], so every stage leaves a value to check.
const char* const kBranching = R"(
scene s1:
    v1 = 1
    "line one"
    v1 = 2
    "line two"
    choice:
        "A":
            v2 = 10
        "B":
            v2 = 20
    v1 = 3
    "after the choice"
)";

// A key frame with only Backspace held. Wherever two step-backs follow each other, the tests put
// an empty step between them, so the key is released before it is pressed again.
TAvgKeys Backspace()
{
    TAvgKeys k;
    k.backspaceHeld = true;
    return k;
}

// Byte-for-byte snapshot of the game state on the heap. The tests later compare it with memcmp
// over sizeof(TGameState), so the copy has to be bytewise, padding included, for an equal state to
// compare equal.
std::unique_ptr<TGameState> Copy(const TGameState& s)
{
    auto copy = std::make_unique<TGameState>();
    std::memcpy(copy.get(), &s, sizeof s);
    return copy;
}

TEST(AvgRollback, StepsBackToTheExactStateOfAnEarlierLineAndTakesAnotherChoice)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    rig.Click();
    ASSERT_TRUE(rig.UntilWaiting());
    ASSERT_EQ(rig.MesLine(0), "line two");
    // Snapshot taken while waiting on "line two", with v1 = 2 and v2 untouched. The end of the
    // test compares the rolled-back state with it.
    const auto atLineTwo = Copy(rig.host.state);
    rig.Click();
    ASSERT_TRUE(rig.UntilWaiting());
    ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
    rig.Click();  // "A"
    ASSERT_TRUE(rig.UntilWaiting());
    ASSERT_EQ(rig.MesLine(0), "after the choice");
    EXPECT_EQ(rig.host.state.sceneVars[2], 10);

    // One step back from "after the choice" lands on the choice itself. The state is the one held
    // while the choice waited: v2 is back to 0 and v1 is still 2, not 3.
    rig.Step(Backspace());  // back to the choice
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
    EXPECT_TRUE(rig.unit->SubWin().ChoicesShown());
    EXPECT_EQ(rig.host.state.sceneVars[2], 0);
    EXPECT_EQ(rig.host.state.sceneVars[1], 2);
    rig.Step();  // Backspace released
    // The highlight starts on "A", and one step down moves it to "B".
    rig.Step(avgtest::Direction(TAvgKeys::kDown));
    rig.Click();  // "B" this time
    ASSERT_TRUE(rig.UntilWaiting());
    EXPECT_EQ(rig.MesLine(0), "after the choice");
    EXPECT_EQ(rig.host.state.sceneVars[2], 20);
    EXPECT_EQ(rig.host.state.sceneVars[1], 3);

    // The first press returns to the choice and the empty step releases the key. The second press
    // goes one line further back, to the keyed wait on "line two".
    rig.Step(Backspace());
    rig.Step();
    rig.Step(Backspace());  // back to "line two"
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kKeyWait);
    EXPECT_EQ(rig.MesLine(0), "line two");
    // The whole state equals the snapshot taken on the way forward, even though a different branch
    // was taken in between.
    EXPECT_EQ(std::memcmp(&rig.host.state, atLineTwo.get(), sizeof(TGameState)), 0);
    // Advancing replays forward.
    rig.Step();
    // Clicking from the restored line runs the script forward again, up to the same choice.
    rig.Click();
    ASSERT_TRUE(rig.UntilWaiting());
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
}

TEST(AvgRollback, TheWheelTurnedBackAtTheTopOfTheBacklogStepsBack)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Read(1);
    ASSERT_EQ(rig.MesLine(0), "line two");
    bool handled = false;
    // Wheel up while the story waits opens the backlog. The six steps after it let the backlog
    // finish opening (LogState 2).
    rig.host.root.MouseWheel(120, 0, 640, 360, &handled);  // opens the backlog
    rig.Steps(6);
    ASSERT_EQ(rig.unit->LogState(), 2);
    // Only "line one" is in the log, so the backlog is already at its top.
    ASSERT_EQ(rig.unit->SubWin().LogTop(), 0);
    handled = false;
    // A further wheel up cannot scroll, so it steps back a line instead. This closes the backlog
    // (LogState 0) and restores v1 = 1 from "line one".
    rig.host.root.MouseWheel(120, 0, 640, 360, &handled);
    EXPECT_EQ(rig.unit->LogState(), 0);
    EXPECT_EQ(rig.MesLine(0), "line one");
    EXPECT_EQ(rig.host.state.sceneVars[1], 1);
}

TEST(AvgRollback, OffInTheSettingsLeavesBackspaceAndTheWheelAsTheyWere)
{
    AvgRig rig(kBranching);
    // With rollback off, Backspace leaves the shown line alone and no line is recorded (depth 0).
    rig.host.config.rollback = false;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Read(1);
    rig.Step(Backspace());
    EXPECT_EQ(rig.MesLine(0), "line two");
    EXPECT_EQ(rig.unit->RollbackDepth(), 0u);
}

TEST(AvgRollback, KeepsAtMostTheBoundOfLines)
{
    // 130 numbered lines, more than the rollback keeps.
    std::string story = "scene s1:\n";
    for (int i = 0; i < 130; ++i)
        story += "    \"line " + std::to_string(i) + "\"\n";
    AvgRig rig(story);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Read(120);
    EXPECT_EQ(rig.unit->RollbackDepth(), TAvgRollback::kMaxLines);
    for (int i = 0; i < 99; ++i) {
        rig.Step(Backspace());
        rig.Step();
    }
    EXPECT_EQ(rig.MesLine(0), "line 21");
    rig.Step(Backspace());
    EXPECT_EQ(rig.MesLine(0), "line 21") << "nothing older is kept";
}

TEST(AvgVoiceReplay, ClickingABacklogLineWithAVoicePlaysItAgain)
{
    avgtest::VoiceFolder folder("replay");
    // Pack 1 holds the file that "Voice 1001" resolves to. The last assertion checks that the
    // voice plays under the name "001001".
    folder.AddPack(1, {"001001.ogg"});
    AvgRig rig(R"(
scene s1:
    Voice 1001
    "Voiced line."
    "Plain line."
    "Third line."
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    // Read(2) ends on "Third line.". Only the first line was voiced, so exactly one voice has
    // played so far.
    rig.Read(2);
    ASSERT_EQ(rig.audio->voices.size(), 1u);
    bool handled = false;
    rig.host.root.MouseWheel(120, 0, 640, 360, &handled);
    rig.Steps(6);
    ASSERT_EQ(rig.unit->LogState(), 2);
    auto& log = rig.unit->SubWin().Log();
    ASSERT_EQ(log.LineText(0), "Voiced line.");
    // Each backlog entry keeps the voice played with it, or -1 if there was none.
    EXPECT_EQ(log.VoiceAt(0), 1001);
    EXPECT_EQ(log.VoiceAt(1), -1);
    // A click on the row of the plain line has no voice to replay, so it acts as an ordinary
    // click.
    rig.host.root.MouseDown(0, 0, 300, 56 + 38 + 5);  // the plain line: a click closes nothing
    rig.host.root.MouseUp(0, 0, 300, 56 + 38 + 5);
    // The ordinary click closes the backlog. The six steps let it finish closing before it is
    // opened again.
    rig.Step();
    rig.Steps(6);
    // The click on a line without a voice acts as a click and closes the backlog; open it again.
    handled = false;
    rig.host.root.MouseWheel(120, 0, 640, 360, &handled);
    rig.Steps(6);
    ASSERT_EQ(rig.unit->LogState(), 2);
    // A click on the row of the voiced line plays its voice a second time, which appends a second
    // entry to the audio fake.
    rig.host.root.MouseDown(0, 0, 300, 60);
    rig.host.root.MouseUp(0, 0, 300, 60);
    ASSERT_EQ(rig.audio->voices.size(), 2u);
    EXPECT_EQ(rig.audio->voices[1], "001001");
    EXPECT_EQ(rig.unit->LogState(), 2) << "replaying keeps the backlog open";
}

TEST(AvgMenu, ReturnToTitleAsksAndEndsTheAdventure)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // Press(1) is the right button. The 13 steps let the system menu finish opening (MenuState 2).
    rig.Step(Press(1));  // right button: the system menu
    rig.Steps(13);
    ASSERT_EQ(rig.unit->MenuState(), 2);
    // Seven steps down move the highlight from 0 to item 7, the return to title.
    for (int i = 0; i < 7; ++i)
        rig.Step(avgtest::Direction(TAvgKeys::kDown));
    ASSERT_EQ(rig.unit->SubWin().MenuHighlight(), 7);
    // Press(0) picks the highlighted item, which opens a confirmation dialog. The 13 steps let it
    // open (DialogState 2).
    rig.Step(Press(0));
    rig.Steps(13);
    ASSERT_EQ(rig.unit->DialogState(), 2);
    // The dialog takes kSteps to settle before it accepts keys. Left moves to "yes" and Press(0)
    // confirms.
    rig.Steps(TDlgUnit::kSteps);
    rig.Step(avgtest::Direction(TAvgKeys::kLeft));  // "yes"
    rig.Step(Press(0));
    rig.Steps(TDlgUnit::kSteps);
    EXPECT_EQ(rig.unit->DialogState(), 0);
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kToTitle);
    // Once the adventure has ended to the title, it no longer asks to be run.
    EXPECT_FALSE(rig.unit->RunRequested());
}

TEST(AvgMenu, AClickOnTheMessageWindowAdvances)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // A click at this point falls on the message window and advances like any other click.
    rig.host.root.MouseDown(0, 0, 640, 600);
    rig.host.root.MouseUp(0, 0, 640, 600);
    rig.Step();
    ASSERT_TRUE(rig.UntilWaiting());
    EXPECT_EQ(rig.MesLine(0), "line two");
}

TEST(AvgFlow, LoadedGameResumesAtItsLineAndAScriptErrorGoesBackToTheTitle)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Read(1);
    // State saved while waiting on "line two". One more line is read before it is written back, so
    // ResumeGame has to redraw "line two" from the state alone.
    const auto saved = Copy(rig.host.state);
    rig.Read(1);
    std::memcpy(&rig.host.state, saved.get(), sizeof(TGameState));
    ASSERT_TRUE(rig.unit->ResumeGame());
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kKeyWait);
    EXPECT_EQ(rig.MesLine(0), "line two");
    EXPECT_TRUE(rig.unit->RunRequested());
    // A state whose script and scene are missing cannot be continued: the player is told, and
    // closing the notice goes back to the title.
    rig.host.state.scriptNumber = 77;
    rig.host.state.stamp = 5;
    std::strcpy(rig.host.state.sceneName, "nowhere");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rig.unit->ResumeGame());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be continued"), std::string::npos) << err;
    EXPECT_NE(err.find("\"nowhere\" (script 77)"), std::string::npos) << err;
    EXPECT_TRUE(rig.host.endedWith.empty()) << "not back to the title without a word";
    ASSERT_EQ(rig.unit->DialogState(), 2);
    EXPECT_EQ(rig.unit->Dialog().Message(), TDlgUnit::kLoadFailed);
    EXPECT_EQ(rig.unit->Dialog().Layout(), TDlgUnit::kOneButton);
    EXPECT_TRUE(rig.unit->RunRequested()) << "the notice is the adventure's screen until it is closed";
    // Once the notice has settled, Press(0) closes it. Only then does the adventure end, with
    // kScriptEnded.
    rig.Steps(TDlgUnit::kSteps);
    rig.Step(Press(0));
    rig.Steps(TDlgUnit::kSteps);
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kScriptEnded);
    EXPECT_FALSE(rig.unit->RunRequested());
}

// Lines the silent run passed were never shown: a jump that finds no choice leaves them unread,
// so that skipping read text still stops at them.
TEST(AvgFlow, AJumpThatFindsNoChoiceLeavesTheLinesItPassedUnread)
{
    AvgRig rig(R"(
scene s1:
    "line one"
    "line two"
    "line three"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // The history bytes record which lines have been read. A failed jump must leave them exactly
    // as they were.
    const std::vector<uint8_t> before(rig.host.history.Data(), rig.host.history.Data() + rig.host.history.Used());
    // With no choice ahead, RunScript returns false and the window still shows "line one".
    EXPECT_FALSE(rig.unit->RunScript());
    const std::vector<uint8_t> after(rig.host.history.Data(), rig.host.history.Data() + rig.host.history.Used());
    EXPECT_EQ(after, before);
    EXPECT_EQ(rig.MesLine(0), "line one");
}

// The silent run holds the game thread without frames: a close request must end it at once.
TEST(AvgFlow, AJumpGivesWayAsSoonAsTheGameCloses)
{
    AvgRig rig(R"(
scene s1:
    "start"
    while 1:
        Wait 10
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    const auto before = Copy(rig.host.state);
    int asked = 0;
    // The callback is asked whether the game is closing. It answers yes on the third call, and
    // RunScript has to stop right then, return false and restore the state as it was before the
    // jump.
    EXPECT_FALSE(rig.unit->RunScript([&asked] { return ++asked >= 3; }));
    EXPECT_EQ(asked, 3) << "the run ends when the close is first seen";
    EXPECT_EQ(std::memcmp(&rig.host.state, before.get(), sizeof(TGameState)), 0);
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kKeyWait);
}

// Two SetMap calls offer destinations 4 and 7. MapMove waits for the player to choose one and
// stores the destination in v1.
const char* const kMapStory = R"(
scene s1:
    SetMap 1, 4
    SetMap 1, 7
    v1 = MapMove()
    "went to {v1}"
)";

TEST(AvgFlow, ASaveOnTheMapGoesOnAtTheFirstDestinationWhenTheMapCannotBeShown)
{
    std::unique_ptr<TGameState> onMap;
    {
        AvgRig rig(kMapStory);
        ASSERT_TRUE(rig.unit->StartScene("s1"));
        rig.Steps(20);
        ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosingPlace);
        onMap = Copy(rig.host.state);
    }
    AvgRig rig(kMapStory);
    // With the map dropped, resuming the saved state cannot show the map. ResumeGame writes a
    // message containing "map" and goes on with the first destination set, 4.
    rig.unit->DropMap();
    std::memcpy(&rig.host.state, onMap.get(), sizeof(TGameState));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(rig.unit->ResumeGame());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("map"), std::string::npos) << err;
    ASSERT_TRUE(rig.UntilWaiting(60)) << "the story waits for a click nothing offers";
    EXPECT_EQ(rig.MesLine(0), "went to 4");
}

TEST(AvgFlow, TheJumpRunsToTheNextChoiceOrPutsTheStateBack)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // Run from "line one", the jump stops at the choice. By then v1 = 2 has run, but nothing after
    // the choice has.
    EXPECT_TRUE(rig.unit->RunScript());
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
    EXPECT_EQ(rig.host.state.sceneVars[1], 2);
    // Click takes the highlighted "A". After that no choice is left, so the next jump fails and
    // the state is put back byte for byte.
    rig.Click();
    ASSERT_TRUE(rig.UntilWaiting());
    const auto before = Copy(rig.host.state);
    EXPECT_FALSE(rig.unit->RunScript()) << "no choice is left";
    EXPECT_EQ(std::memcmp(&rig.host.state, before.get(), sizeof(TGameState)), 0);
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kKeyWait);
}

} // namespace

namespace {

// A configuration or save screen that reports what the test tells it to.
class FakeScreen : public TOverlayScreen {
public:
    // The fake draws nothing, so its panel is only a target for the unit.
    LuDisplayPanel* ScreenPanel() override { return &panel; }
    void Open(int32_t m) override
    {
        mode = m;
        ++opens;
    }
    void Close() override { ++closes; }
    // The frames field adds up the pulses the unit passes to the screen. In these tests each step
    // adds one.
    void Frame(int32_t pulses) override { frames += pulses; }
    // The stored callback lets the test report the screen's result (6 closed, 5 loaded) at a
    // moment it chooses.
    void SetResultCallback(ResultCallback cb) override { callback = std::move(cb); }
    LuStdPanel panel;
    ResultCallback callback;
    int32_t mode = -1;
    int opens = 0, closes = 0, frames = 0;
};

TEST(AvgScreens, SaveAndConfigurationScreensOpenFromTheMenuAndALoadEndsTheRun)
{
    AvgRig rig(kBranching);
    FakeScreen save, config;
    rig.host.saveScreen = &save;
    rig.host.configScreen = &config;
    // The right-click type picks what Press(1) opens: 2 opens the configuration, 3 the save
    // screen, 4 the load screen.
    rig.host.config.rightClickType = 2;  // the right button opens the configuration
    // The in-memory trace is opened before the scene starts, so the screen events are recorded and
    // can be searched at the end.
    PlayTrace().OpenInMemory();
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // The configuration screen is fully up (ConfigState 2) right after the press, with no steps in
    // between.
    rig.Step(Press(1));
    EXPECT_EQ(config.opens, 1);
    EXPECT_EQ(rig.unit->ConfigState(), 2);
    const int before = config.frames;
    rig.Steps(3);
    EXPECT_EQ(config.frames, before + 3) << "the screen runs while it is up";
    EXPECT_EQ(rig.MesLine(0), "line one");
    config.callback(6);  // closed
    EXPECT_EQ(rig.unit->ConfigState(), 0);
    EXPECT_EQ(config.closes, 1);

    rig.host.config.rightClickType = 4;  // the right button opens the load screen
    rig.Step(Press(1));
    ASSERT_EQ(save.opens, 1);
    // The load screen opens the save screen in mode 1. A load result ends the adventure with
    // kLoaded rather than returning to the story.
    EXPECT_EQ(save.mode, 1);
    save.callback(5);  // a game was loaded
    EXPECT_EQ(rig.unit->SaveState(), 0);
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kLoaded);
    const std::string trace = PlayTrace().MemoryText();
    PlayTrace().Close();
    EXPECT_NE(trace.find("\"config\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"save\""), std::string::npos) << trace;
}

TEST(AvgScreens, TheRainIsSilentWhileAMenuScreenIsUp)
{
    AvgRig rig(R"(
scene s1:
    SetWeather 2
    SetRainPower 100
    FadeBG 10, 0
    "rain"
)");
    FakeScreen save, config;
    rig.host.saveScreen = &save;
    rig.host.configScreen = &config;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // The rain sound the state records must be the last one the audio fake was told to play. While
    // it is silenced, the fake's last entry is -1.
    const int32_t rain = rig.host.state.rainSound;
    ASSERT_GE(rain, 0);
    ASSERT_FALSE(rig.audio->rainSounds.empty());
    ASSERT_EQ(rig.audio->rainSounds.back(), rain);
    // The same round is run for each screen: opening it silences the rain, three steps keep it
    // silent, and 40 steps after it closes the recorded rain sound is playing again.
    for (FakeScreen* screen : {&config, &save}) {
        SCOPED_TRACE(screen == &config ? "configuration" : "save");
        rig.host.config.rightClickType = screen == &config ? 2 : 3;
        rig.Step(Press(1));
        ASSERT_EQ(screen->opens, 1);
        EXPECT_EQ(rig.audio->rainSounds.back(), -1) << "the rain goes on under the screen";
        rig.Steps(3);
        EXPECT_EQ(rig.audio->rainSounds.back(), -1);
        screen->callback(6);  // closed
        rig.Steps(40);
        EXPECT_EQ(rig.audio->rainSounds.back(), rain) << "the rain comes back with the story";
    }
}

TEST(AvgScreens, TheJumpIsAskedForAndConfirmed)
{
    AvgRig rig(kBranching);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // Press(10) asks for the jump through a dialog (kAskJump). Left and Press(0) confirm it, and
    // the adventure ends with kJump.
    rig.Step(Press(10));
    ASSERT_EQ(rig.unit->DialogState(), 2);
    EXPECT_EQ(rig.unit->Dialog().Message(), TDlgUnit::kAskJump);
    rig.Steps(TDlgUnit::kSteps);
    rig.Step(avgtest::Direction(TAvgKeys::kLeft));
    rig.Step(Press(0));
    rig.Steps(TDlgUnit::kSteps);
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kJump);
}

} // namespace
