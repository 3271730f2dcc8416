/*
 * Tests the stage that shows a song's background pictures, animations and characters, as listed in
 * the [Load] section that Load writes. Load writes small one-colour PNGs and a tall strip, checks
 * the song to fill TSongData, attaches the stage to a 1280x450 panel and resets it; TearDown
 * releases the data with the same sound. Time advances in pulses, and Pixel samples the stage
 * picture at 4,4 without its top byte.
 */
#include "MusicFixture.h"

#include "music/TMusicSimIO.h"
#include "music/TMusicStage.h"
#include "music/TSongLoad.h"

#include <gtest/gtest.h>

using namespace musictest;

namespace {

class Stage : public ::testing::Test {
protected:
    void Load(const std::string& loadSection, bool backgroundAnimation = true, bool characterAnimation = true)
    {
        song.dir = TestFolder() / "QL01";
        song.chart = {"1, 0, A.WAV, a"};
        // p0 is all black and p1 all white, so a fade between them reads as a rising grey.
        WriteBytes(song.dir / "song" / "p0.png", PngFile(16, 16, 0xFF000000));
        WriteBytes(song.dir / "song" / "p1.png", PngFile(16, 16, 0xFFFFFFFF));
        WriteBytes(song.dir / "song" / "p2.png", PngFile(16, 16, 0xFF0000FF));
        // strip4 is four times 144 pixels tall, and the tests step it through frames 0 to 3; tall
        // is one 96x300 picture.
        WriteBytes(song.dir / "song" / "strip4.png", PngFile(96, 144 * 4));
        WriteBytes(song.dir / "song" / "tall.png", PngFile(96, 300));
        song.direction = "[Load]\n" + loadSection + "\n[Init]\n[Before]\n[Perform]\n[After]\n";
        song.Write();
        ASSERT_TRUE(CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", {}, sound, data, log)) << log.First();
        panel.SetSize(1280, 450);
        // The two flags switch background and character animation; with background animation off,
        // a fade completes at once.
        stage.Attach(&panel, &data, backgroundAnimation, characterAnimation);
        ASSERT_TRUE(stage.CreateImage());
        stage.ResetStage();
    }

    void TearDown() override { ReleaseSong(data, sound); }

    uint32_t Pixel() { return stage.Image().GetPixel(4, 4) & 0xFFFFFF; }

    SongFolder song;
    TSimMusicClock clock;
    TSimMusicSound sound{clock};
    TSongData data;
    TSongLog log;
    LuStdPanel panel;
    TMusicStage stage;
};

} // namespace

TEST_F(Stage, AnimationFramesFollowTheirDurations)
{
    // Frames p0 to p2 last 10, 10 and 20 pulses, so changes fall at 10, 20 and 40 (back to frame
    // 0), then 50, 60 and 80; after 80 pulses p0, black, is shown.
    Load("BGANIM,0,p[0-2].png,10,10,20");
    stage.ShowBackgroundAnimation(0, 0);
    std::vector<int32_t> changes;
    int32_t frame = 0;
    for (int32_t pulse = 1; pulse <= 80; ++pulse) {
        stage.StepBackground(1);
        if (stage.Current().frame != frame) {
            frame = stage.Current().frame;
            changes.push_back(pulse);
        }
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{10, 20, 40, 50, 60, 80}));
    EXPECT_EQ(Pixel(), 0x000000u);
}

TEST_F(Stage, PicturesCrossFadeInSixteenLevels)
{
    Load("BGPIC,0,p0.png\nBGPIC,1,p1.png\nBGPIC,2,p2.png");
    stage.ShowBackgroundPicture(0, 0);
    EXPECT_EQ(Pixel(), 0x000000u);
    // At fade speed 3 the 16 levels take 48 pulses; then the speed is back to 0 and p1 is fully
    // shown.
    stage.ShowBackgroundPicture(1, 3);
    EXPECT_EQ(stage.FadeSpeed(), 3);
    std::vector<uint32_t> greys;
    for (int32_t pulse = 1; pulse <= 48; ++pulse) {
        stage.StepBackground(1);
        // Sampling every third pulse records one grey per level, and the greys must never fall.
        if (pulse % 3 == 0)
            greys.push_back(Pixel() & 0xFF);
    }
    EXPECT_EQ(stage.FadeSpeed(), 0);
    EXPECT_EQ(Pixel(), 0xFFFFFFu);
    EXPECT_TRUE(std::is_sorted(greys.begin(), greys.end()));
    // A fade started during a fade starts from the blend on the stage.
    stage.ShowBackgroundPicture(0, 0);
    stage.ShowBackgroundPicture(1, 1);
    // At speed 1, 8 pulses are half of the 16 levels; starting p2 from there keeps the middle byte
    // within 0x1000 of the blend after one more pulse instead of jumping back to p0.
    stage.StepBackground(8);
    const uint32_t half = Pixel();
    stage.ShowBackgroundPicture(2, 1);
    stage.StepBackground(1);
    EXPECT_NEAR(static_cast<int>(Pixel() & 0xFF00), static_cast<int>(half & 0xFF00), 0x1000);
    // An empty slot clears the stage.
    stage.ShowBackgroundPicture(7, 0);
    EXPECT_EQ(stage.Current().kind, 0);
    EXPECT_EQ(Pixel(), 0u);
}

TEST_F(Stage, WithoutBackgroundAnimationAFadeIsImmediate)
{
    Load("BGPIC,0,p0.png\nBGPIC,1,p1.png", false);
    stage.ShowBackgroundPicture(0, 0);
    stage.ShowBackgroundPicture(1, 4);
    EXPECT_EQ(stage.FadeSpeed(), 0);
    EXPECT_EQ(Pixel(), 0xFFFFFFu);
}

TEST_F(Stage, TurnAndRoundAnimations)
{
    Load("CHAR00,0,strip4.png,turn,1,1,1,1\nCHAR00,1,strip4.png,round,1,1,1,1\nCHAR00,2,strip4.png,off,1,1,1,1");
    // run steps Advance one pulse at a time from frame 0 and records the low byte of frame; it
    // stops on the kFinished bit, which Advance keeps in the same int as the frame.
    auto run = [&](const TCellAnimation& anim, bool loop, int steps) {
        int32_t frame = 0, pulses = 0;
        std::vector<int32_t> shown{0};
        for (int i = 0; i < steps && !(frame & TMusicStage::kFinished); ++i) {
            TMusicStage::Advance(frame, pulses, anim, loop, 1);
            shown.push_back(frame & 0xFF);
        }
        return std::make_pair(shown, frame);
    };
    auto [turn, turnState] = run(data.cells[0][0], true, 20);
    // turn goes 0 to 3 and back to 0, showing the last 0 twice before finishing even with loop
    // set; round bounces without end; off stops on frame 3.
    EXPECT_EQ(turn, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0, 0}));  // finished after the last 0
    EXPECT_TRUE(turnState & TMusicStage::kFinished);
    auto [round, roundState] = run(data.cells[0][1], true, 10);
    EXPECT_EQ(round, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2}));
    EXPECT_FALSE(roundState & TMusicStage::kFinished);
    auto [once, onceState] = run(data.cells[0][2], true, 10);
    EXPECT_EQ(once, (std::vector<int32_t>{0, 1, 2, 3, 3}));
    EXPECT_TRUE(onceState & TMusicStage::kFinished);
}

TEST_F(Stage, CharactersShowMoveAndHide)
{
    Load("CHAR00,0,strip4.png,loop\nCHAR00,1,strip4.png,off,2,2,2,2\nCHAR01,0,strip4.png\nCHAR02,0,tall.png");
    // A hidden character placed at 100 appears there at once; a move to 200 over 10 pulses is at
    // 150 after 5 pulses and done after 10.
    stage.PlaceCharacter(0, 100, 50, 30);
    EXPECT_EQ(stage.CharacterAt(0).visible, 1);
    EXPECT_EQ(stage.CharacterAt(0).x, 100);  // a hidden character appears at once
    stage.PlaceCharacter(0, 200, 50, 10);
    stage.StepCharacters(5);
    EXPECT_EQ(stage.CharacterAt(0).x, 150);
    stage.StepCharacters(5);
    EXPECT_EQ(stage.CharacterAt(0).x, 200);
    EXPECT_EQ(stage.CharacterAt(0).moveDuration, 0);
    // An interrupt of mode "off" plays once and gives the set back.
    stage.InterruptCharacter(0, 1);
    EXPECT_EQ(stage.CharacterAt(0).interrupt, 1);
    // The interrupt set has durations of 2, so 8 pulses cover its four frames and give back the
    // normal set, shown as -1.
    stage.StepCharacters(8);
    EXPECT_EQ(stage.CharacterAt(0).interrupt, -1);
    // Out-of-range commands do nothing.
    stage.SetCharacterSet(0, 32);
    stage.SetCharacterSet(0, -1);
    stage.SetCharacterSet(4, 0);
    stage.InterruptCharacter(0, -5);
    EXPECT_EQ(stage.CharacterAt(0).set, 0);
    EXPECT_EQ(stage.CharacterAt(0).interrupt, -1);
    // x 1280 is just past the 1280-wide panel, so the character is hidden.
    stage.PlaceCharacter(0, 1280, 0, 0);
    EXPECT_EQ(stage.CharacterAt(0).visible, 0);
    // Extreme positions and a maximal duration must still step and draw.
    stage.PlaceCharacter(1, INT32_MIN, INT32_MIN, 0);
    stage.PlaceCharacter(1, 1279, 449, INT32_MAX);
    stage.StepCharacters(1);
    LuImage target;
    ASSERT_TRUE(target.SetSize(1280, 450) && target.Create());
    LuStdDrawParam param{&panel, &target, 0, 0, 0, 0, 1280, 450};
    EXPECT_TRUE(stage.DrawStage(&param));
}

TEST_F(Stage, LowerCharactersStandInFront)
{
    Load("CHAR00,0,strip4.png\nCHAR01,0,strip4.png\nCHAR02,0,strip4.png");
    stage.PlaceCharacter(0, 0, 100, 0);
    stage.PlaceCharacter(1, 0, 100, 0);
    stage.PlaceCharacter(2, 0, 50, 0);
    // Order lists slots back to front: the character with the larger y is drawn later, and ties
    // keep slot order, giving 2 (y 50) before 0 and 1 (y 100).
    stage.SortCharacters();
    EXPECT_EQ(stage.Order(), (std::array<int32_t, 4>{3, 2, 0, 1}));
    stage.PlaceCharacter(0, 0, 120, 0);
    stage.SortCharacters();
    // Once 0 moves down to 120 it comes after 1, and the hidden slot 3 moves to the end.
    EXPECT_EQ(stage.Order(), (std::array<int32_t, 4>{2, 1, 0, 3}));  // hidden entries give way too
}
