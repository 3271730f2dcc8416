// The story on screen: text revealed per frame, clicks, AUTO waiting for the voice, read-only SKIP,
// the backlog, the trace of lines and choices, bad input.
#include "AvgRig.h"

#include "game/host/TPlayTrace.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPngWrite.h"
#include "save/TGameState.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

using avgtest::AvgRig;
using avgtest::Press;

namespace {

// A two-line story whose TextSpeed is the placeholder SPEED. WithSpeed fills it in for each case.
const char* const kTwoLines = R"(
scene s1:
    TextSpeed SPEED
    "abcdefghij"
    "klmnopqrst"
)";

std::string WithSpeed(int speed)
{
    std::string story = kTwoLines;
    // Replaces the five characters of the first "SPEED" with the number. For example, 150 gives
    // "TextSpeed 150".
    story.replace(story.find("SPEED"), 5, std::to_string(speed));
    return story;
}

// One reveal case: the script's TextSpeed, the player's configured speed, and the frames each
// character takes, in hundredths of a frame. For example, 300 means a ten-character line takes 30
// frames.
struct RevealCase {
    int textSpeed;
    int userSpeed;
    int perCharHundredths;  // 0: the line shows at once
};

class AvgReveal : public testing::TestWithParam<RevealCase> {};

TEST_P(AvgReveal, CharactersAppearFrameByFrameAtTheScaledSpeed)
{
    const RevealCase c = GetParam();
    AvgRig rig(WithSpeed(c.textSpeed));
    rig.host.config.userTextSpeed = c.userSpeed;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    auto& mes = rig.unit->SubWin().MesText();
    // Steps until the reveal starts or, for the instant cases, the text is already there, giving
    // up after 20 steps.
    for (int i = 0; i < 20 && !mes.Revealing() && rig.MesLine(0).empty(); ++i)
        rig.Step();
    if (c.perCharHundredths == 0) {
        EXPECT_FALSE(mes.Revealing());
        EXPECT_EQ(rig.MesLine(0), "abcdefghij");
        return;
    }
    ASSERT_TRUE(mes.Revealing());
    EXPECT_EQ(mes.RevealShown(), 0);
    int frames = 0;
    while (mes.Revealing() && frames < 1000) {
        rig.Step();
        ++frames;
        // Characters shown after a number of frames, capped at the line's ten. For example, at 150
        // hundredths, frame 7 shows 7 × 100 / 150 = 4 characters.
        const int expected = std::min(10, frames * 100 / c.perCharHundredths);
        if (mes.Revealing()) {
            EXPECT_EQ(mes.RevealShown(), expected) << "frame " << frames;
        }
    }
    // Frames for the whole line, rounded up: 10 × 150 / 100 = 15 frames, and 10 × 3000 / 100 = 300
    // frames.
    EXPECT_EQ(frames, (10 * c.perCharHundredths + 99) / 100);
    EXPECT_TRUE(rig.UntilWaiting(2));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AvgReveal,
                         testing::Values(RevealCase{100, 100, 300}, RevealCase{100, 50, 150}, RevealCase{200, 100, 150},
                                         RevealCase{50, 100, 600}, RevealCase{100, 1000, 3000},
                                         RevealCase{10000, 100, 0}, RevealCase{100, 0, 0}, RevealCase{0, 100, 0}));

TEST(AvgText, AClickCompletesTheRevealThenAdvancesToTheNextLine)
{
    AvgRig rig(WithSpeed(100));
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    auto& mes = rig.unit->SubWin().MesText();
    for (int i = 0; i < 20 && !mes.Revealing(); ++i)
        rig.Step();
    ASSERT_TRUE(mes.Revealing());
    // The first click only completes the reveal. The line must still wait for a key before the
    // next click advances.
    rig.Click();  // cuts the reveal short
    EXPECT_FALSE(mes.Revealing());
    ASSERT_TRUE(rig.UntilWaiting(3));
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kKeyWait);
    EXPECT_EQ(rig.MesLine(0), "abcdefghij");
    rig.Click();
    rig.UntilWaiting();
    EXPECT_EQ(rig.MesLine(0), "klmnopqrst");
    // A click on the last line runs past the end of the scene, which ends the adventure with
    // kScriptEnded.
    rig.Click();
    rig.Steps(3);
    // The story ended: back to the title.
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kScriptEnded);
    EXPECT_FALSE(rig.unit->RunRequested());
}

TEST(AvgText, AutoWaitsForTheVoiceToEndThenForTheConfiguredDelay)
{
    AvgRig rig(R"(
scene s1:
    Voice 12
    "first"
    "second"
)");
    // 2000 equals 60 frames, so the line changes only on the 61st step after the voice stops.
    rig.host.config.autoPlayWait = 2000;  // 60 frames
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // The fake voice reports itself as playing, so AUTO has to hold the line for all 200 steps.
    rig.audio->voicePlaying = true;
    rig.Step(Press(7));  // AUTO on
    ASSERT_TRUE(rig.unit->AutoMode());
    rig.Steps(200);
    EXPECT_EQ(rig.MesLine(0), "first") << "AUTO must not go on while the voice plays";
    rig.audio->voicePlaying = false;
    rig.Steps(60);
    EXPECT_EQ(rig.MesLine(0), "first");
    rig.Steps(1);
    rig.UntilWaiting();
    EXPECT_EQ(rig.MesLine(0), "second");
}

TEST(AvgText, ReadOnlySkipStopsAtTheFirstUnreadLineAndPlaysItsWithheldVoice)
{
    const char* story = R"(
scene s1:
    "one"
    "two"
    Voice 3001
    "three"
    "four"
)";
    avgtest::VoiceFolder folder("skip");
    folder.AddPack(3, {"003001.ogg"});
    AvgRig rig(story);
    // Skip mode 0 with allTextSkip off skips only lines already read.
    rig.host.config.skipMode = 0;
    rig.host.config.allTextSkip = false;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    // Reading up to "two" marks "one" and "two" as read. Starting the scene again then lets skip
    // pass them and stop at "three".
    rig.Read(1);  // "one" and "two" have been shown
    ASSERT_EQ(rig.MesLine(0), "two");
    // Again from the start, now skipping.
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.UntilWaiting();
    rig.Step(Press(6));
    ASSERT_TRUE(rig.unit->SkipMode());
    rig.Steps(30);
    EXPECT_FALSE(rig.unit->SkipMode());
    EXPECT_EQ(rig.MesLine(0), "three");
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kKeyWait);
    // The voice of "three" is held back while skipping and played once the skip stops on it. It is
    // the only voice played, and it comes from pack 3.
    ASSERT_EQ(rig.audio->voices.size(), 1u);
    EXPECT_EQ(rig.audio->voices[0], "003001");
    EXPECT_EQ(rig.unit->VoicePack(), 3);
}

TEST(AvgText, SkipOverAllTextRunsToTheEnd)
{
    AvgRig rig(R"(
scene s1:
    "one"
    "two"
    "three"
)");
    rig.host.config.allTextSkip = true;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.UntilWaiting();
    rig.Step(Press(6));
    rig.Steps(40);
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kScriptEnded);
}

TEST(AvgText, BacklogHoldsTheLastLinesAndScrolls)
{
    std::string story = "scene s1:\n";
    for (int i = 0; i < 40; ++i)
        story += "    \"line " + std::to_string(i) + "\"\n";
    AvgRig rig(story);
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Read(39);
    ASSERT_EQ(rig.MesLine(0), "line 39");
    bool handled = false;
    rig.host.root.MouseWheel(120, 0, 640, 360, &handled);
    rig.Steps(6);
    ASSERT_EQ(rig.unit->LogState(), 2);
    auto& log = rig.unit->SubWin().Log();
    // The page the player is on is the log's current line, which the backlog does not draw.
    EXPECT_EQ(log.LineText(log.Line() - 1), "line 38");
    EXPECT_EQ(log.LineText(0), "line 0");
    EXPECT_EQ(rig.unit->SubWin().LogTop(), log.MaxTop());
    const int top = rig.unit->SubWin().LogTop();
    // Up scrolls one row and Press(4) three more, ending at top − 4. Wheel down then scrolls back
    // one row, to top − 3.
    rig.Step(avgtest::Direction(TAvgKeys::kUp));
    EXPECT_EQ(rig.unit->SubWin().LogTop(), top - 1);
    rig.Step(Press(4));
    EXPECT_EQ(rig.unit->SubWin().LogTop(), top - 4);
    handled = false;
    rig.host.root.MouseWheel(-120, 0, 640, 360, &handled);
    EXPECT_EQ(rig.unit->SubWin().LogTop(), top - 3);
    // The right button closes the backlog. After six steps the message window is shown again.
    rig.Step(Press(1));  // closes
    rig.Steps(6);
    EXPECT_EQ(rig.unit->LogState(), 0);
    EXPECT_TRUE(rig.unit->SubWin().MesShown());
}

TEST(AvgText, BacklogKeepsTheNewestThousandLines)
{
    // A log used directly, without a rig. The font is built with nullptr.
    subwin::TLineFont font(nullptr);
    subwin::TSubWinLog log(font);
    for (int i = 0; i < 1200; ++i) {
        log.AddEntry("entry " + std::to_string(i) + ".", -1);
        log.NewLine();
    }
    // After 1200 entries the log holds lines up to index 998, and the newest, "entry 1199.", sits
    // at 998, so the oldest entries were dropped.
    EXPECT_EQ(log.Line(), 999);
    EXPECT_EQ(log.MaxTop(), 983);
    EXPECT_EQ(log.LineText(998), "entry 1199.");
    // An entry ending in a comma continues on the same line; a full stop does not.
    subwin::TSubWinLog joined(font);
    joined.AddEntry("Hello,", -1);
    joined.NewLine();
    joined.AddEntry("world.", -1);
    joined.NewLine();
    joined.AddEntry("Next", 7);
    EXPECT_EQ(joined.LineText(0), "Hello, world.");
    EXPECT_EQ(joined.LineText(1), "Next");
    joined.AddEntry("", -1);  // an empty entry neither joins nor breaks anything
}

TEST(AvgText, TraceShowsLinesScenesAndChoices)
{
    PlayTrace().OpenInMemory();
    AvgRig rig(R"(
character aki "Aki"
scene s1:
    aki "Good morning!"
    choice:
        "Go home":
            v1 = 0
        "Wait":
            v1 = 1
    "done"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Read(1);
    ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
    rig.Step(avgtest::Direction(TAvgKeys::kDown));
    rig.Click();
    rig.UntilWaiting();
    const std::string trace = PlayTrace().MemoryText();
    PlayTrace().Close();
    // The trace has to name the scene, the speaker and the line. It also records "Go home" even
    // though "Wait" was taken, which means the choices offered are traced as well.
    EXPECT_NE(trace.find("\"event\":\"scene\",\"name\":\"s1\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("Aki"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Good morning!"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Go home"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"done\""), std::string::npos) << trace;
    // One step down selected the second choice, "Wait", which set v1 to 1.
    EXPECT_EQ(rig.host.state.sceneVars[1], 1);
}

TEST(AvgText, AChoiceThatWasNotOfferedCannotBeTaken)
{
    AvgRig rig(R"(
scene s1:
    choice:
        "A":
            v1 = 10
        "B" if v2 == 1:
            v1 = 20
    "after"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
    // "B" is not offered because v2 is not 1. The cursor is put on its empty row, where a click
    // must not choose anything.
    rig.unit->SubWin().SetChoiceCursor(1);  // the pointer moved over the empty row
    rig.Click();
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosing);
    // Moving up returns the cursor to "A", whose click sets v1 = 10.
    rig.Step(avgtest::Direction(TAvgKeys::kUp));
    rig.Click();
    rig.UntilWaiting();
    EXPECT_EQ(rig.host.state.sceneVars[1], 10);
}

TEST(AvgText, MissingVoicesEffectsAndPicturesAreSilentAndBlank)
{
    // A negative voice, the largest int as a voice, a sound effect, a place and a background with
    // nothing behind them. The story must go on to "still here" without playing a voice or showing
    // a place name.
    AvgRig rig(R"(
scene s1:
    Voice -5
    Voice 2147483647
    SEPlay 3
    ShowPlace 4
    FadeBG 10, 1
    "still here"
)");
    rig.host.config.showPlaceName = true;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    EXPECT_EQ(rig.MesLine(0), "still here");
    EXPECT_TRUE(rig.audio->voices.empty());
    EXPECT_FALSE(rig.unit->SubWin().PlaceShown());
}

// Locate moves the writing position of the window as well as the game state's: forward, the text
// goes on at the new line after its padding; back, the page starts again from the new position.
TEST(AvgText, LocateMovesTheWindowsWritingPosition)
{
    AvgRig rig(R"(
scene s1:
    TextSpeed 0
    Text "first"
    NewLine
    Text "second"
    Locate 0, 3
    Text "third"
    KeyWait
    Locate 2, 0
    Text "back"
    KeyWait
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    EXPECT_EQ(rig.MesLine(0), "first");
    EXPECT_EQ(rig.MesLine(1), "second");
    EXPECT_EQ(rig.MesLine(2), "");
    EXPECT_EQ(rig.MesLine(3), "third");
    rig.Click();
    ASSERT_TRUE(rig.UntilWaiting());
    EXPECT_EQ(rig.MesLine(0), "  back");
    for (int line = 1; line < 4; ++line)
        EXPECT_EQ(rig.MesLine(line), "") << "line " << line << " keeps text from before the move back";
    // The window matches what a load would redraw from the game state.
    EXPECT_EQ(rig.unit->SubWin().MesText().Line(), rig.host.state.line);
}

TEST(AvgText, AWaitInTheScriptCountsFrames)
{
    AvgRig rig(R"(
scene s1:
    Wait 1000
    "after"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kTimedWait);
    // Wait 1000 lasts 30 frames. After 29 steps the wait is still on, and the 30th ends it.
    rig.Steps(29);
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kTimedWait);
    rig.Steps(1);
    EXPECT_NE(rig.unit->WaitState(), TAvgUnit::kTimedWait);
}

TEST(AvgText, ARightClickDuringAWaitOpensTheMenuAndTheWaitHoldsWhileItIsUp)
{
    AvgRig rig(R"(
scene s1:
    "first"
    Wait 1000
    "after"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    rig.Click();
    ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kTimedWait);
    // While a timed wait runs, the right button opens the menu. For 100 steps with the menu up,
    // the wait stays where it was.
    rig.Step(Press(1));
    EXPECT_EQ(rig.unit->MenuState(), 1);
    rig.Steps(100);
    EXPECT_EQ(rig.unit->MenuState(), 2);
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kTimedWait);
    rig.Step(Press(1));  // closes the menu
    rig.Steps(13);
    EXPECT_EQ(rig.unit->MenuState(), 0);
    // Once the menu has closed, the held wait finishes and "after" appears within 40 steps.
    rig.UntilWaiting(40);
    EXPECT_EQ(rig.MesLine(0), "after");
}

} // namespace

namespace {

TEST(AvgScreen, TheLineIsDrawnIntoTheMessageWindow)
{
    AvgRig rig(R"(
scene s1:
    TextSpeed 0
    "Drawn at once."
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    LuImage screen;
    screen.SetFormat(kLuFormatX888);
    ASSERT_TRUE(rig.host.CapturePicture(screen));
    // White text lands inside the text layer of the window (at 189 + 35, 496 + 24).
    int lit = 0;
    // Counts bright pixels in a band inside the text layer. A line of text should light more than
    // 50 of them.
    for (int y = 520; y < 552; ++y)
        for (int x = 224; x < 224 + 400; ++x)
            lit += (screen.GetPixel(x, y) & 0xFF) > 128;
    EXPECT_GT(lit, 50);
    int outside = 0;
    // Every seventh column of the top 400 rows must stay black: the text must not be drawn outside
    // the window.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 1280; x += 7)
            outside += (screen.GetPixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_EQ(outside, 0);
    // When LUCENT_AVG_SHOT names a file, the capture is also written there as a PNG.
    if (const char* out = std::getenv("LUCENT_AVG_SHOT")) {
        std::vector<uint8_t> png;
        screen.Lock();
        // The fourth byte of each X888 pixel is set to 0xFF, so the picture encoded as BGRA comes
        // out opaque.
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                screen.Row(y)[x * 4 + 3] = 0xFF;
        std::FILE* file = std::fopen(out, "wb");
        if (file != nullptr && LuEncodePngBgra(screen.Pixels(), 1280, 720, screen.Stride(), png))
            std::fwrite(png.data(), 1, png.size(), file);
        if (file != nullptr)
            std::fclose(file);
        screen.Unlock();
    }
}

} // namespace
