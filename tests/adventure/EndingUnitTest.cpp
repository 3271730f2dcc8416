// The ending unit: starting, the phase list the game flow steps through, the end request, the
// keys and the mouse, the credits roll and the logo fade, drawn from made-up pictures.
#include "EndingTestSupport.h"

#include "adventure/EndingDraw.h"
#include "engine/base/LuRandom.h"
#include "os/OsInput.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

#include <memory>

using namespace endingtest;

namespace {

// Drops the alpha byte so colours compare as plain 0xRRGGBB.
uint32_t Rgb(LuImage& image, int32_t x, int32_t y)
{
    return image.GetPixel(x, y) & 0xFFFFFF;
}

class EndingFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a folder named after itself, filled with fresh copies of the made-up
        // pictures and mounted as the host's game files.
        folder_ = std::make_unique<TempFolder>(testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteEndingPictures(*folder_);
        files_.MountFolder(LuStrW::FromUtf8(folder_->Path().string()));
        host_.gameFiles = &files_;
    }

    // A started unit of the ending, with the flow's first steps done.
    std::unique_ptr<TEndingUnit> Begin(int32_t endingNo)
    {
        // Initialize must succeed before the random source is set and the ending begins; the panel
        // is shown so it can be drawn and clicked.
        auto unit = std::make_unique<TEndingUnit>(host_, endingNo);
        EXPECT_TRUE(unit->Initialize());
        unit->SetRandom(random_);
        unit->UnitPanel()->Show();
        unit->BeginEnding();
        return unit;
    }

    void UseKeys()
    {
        auto backend = std::make_unique<FakeKeys>();
        // Ownership of the backend moves into input_; keys_ keeps a plain pointer so tests can
        // hold keys that the input unit reads on each poll.
        keys_ = backend.get();
        input_.Init(std::move(backend));
        host_.input = &input_;
    }

    std::unique_ptr<TempFolder> folder_;
    LuFileSystem files_;
    TestUnitHost host_;
    LuRandom random_;
    TDInputUnit input_;
    FakeKeys* keys_ = nullptr;
};

TEST_F(EndingFixture, StartRefusesUnknownEndingsAndMissingPictures)
{
    struct Case {
        const char* name;
        int32_t endingNo;
        const char* removed;  // a picture taken away first, or null
        bool ok;
    };
    // Endings 0 to 3 start while 4 and -1 do not. The sheet, shot and night pictures are required;
    // a missing logo or credit page still lets the ending start.
    const Case cases[] = {
        {"every picture there", 0, nullptr, true},
        {"ending 3", 3, nullptr, true},
        {"ending 4", 4, nullptr, false},
        {"ending -1", -1, nullptr, false},
        {"no sheet", 0, "ED_Ilsemo.png", false},
        {"no shots", 0, "ED_Shot.png", false},
        {"no night", 0, "ED_Night.png", false},
        {"no logo", 0, "ED_Logo.png", true},
        {"no credit page", 0, "ED_Credit07.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copying the pictures again puts back the file that the previous case removed.
        WriteEndingPictures(*folder_);
        if (c.removed != nullptr)
            std::filesystem::remove(folder_->File(c.removed));
        TEndingUnit unit(host_, c.endingNo);
        EXPECT_EQ(unit.Initialize(), c.ok);
        // A started unit hangs its panel under the host's root; a refused one has no panel there.
        EXPECT_EQ(unit.UnitPanel() != nullptr && unit.UnitPanel()->ParentPanel() == &host_.root, c.ok);
        unit.Finish();
        // Finish leaves the root with no children whether the start succeeded or not.
        EXPECT_TRUE(host_.root.children().empty());
    }
}

TEST_F(EndingFixture, StartWithoutFilesFails)
{
    host_.gameFiles = nullptr;
    TEndingUnit unit(host_, 0);
    EXPECT_FALSE(unit.Initialize());
}

// The lengths of the four endings: the free scene, the credits until their counter passes 6060
// (6061 frames), and the fade, whose counter starts at 2 with the credits' overshoot (32 frames).
TEST_F(EndingFixture, PhasesRunTheSceneTheCreditsAndTheFade)
{
    for (int32_t no = 0; no < TEndingUnit::kEndingCount; ++no) {
        SCOPED_TRACE(no);
        auto unit = Begin(no);
        Stepper stepper{*unit};
        // The scene is what remains of the ending's length after 6000 frames.
        const int32_t scene = TEndingUnit::kEndings[no].length - 6000;

        // A budget of scene - 1 frames stops with phase 0 still running, so the next step proves
        // the scene lasts exactly scene frames.
        EXPECT_EQ(RunEnding(*unit, stepper, scene - 1), scene - 1);
        EXPECT_EQ(unit->Phase(), 0);
        EXPECT_EQ(unit->PhaseState(), TEndingUnit::kPhaseRunning);
        stepper.Step();
        EXPECT_EQ(unit->PhaseState(), TEndingUnit::kPhaseDone) << "the scene ends after " << scene << " frames";
        unit->AdvancePhase();
        EXPECT_EQ(unit->Phase(), 1);
        EXPECT_EQ(unit->PhaseState(), TEndingUnit::kPhaseWaiting);
        stepper.Step();
        EXPECT_EQ(unit->PhaseState(), TEndingUnit::kPhaseRunning);
        // After the advance the credits phase is only waiting, and its first step starts it.
        EXPECT_EQ(unit->PhaseElapsed(), 1) << "the counter is re-based, keeping the overshoot";

        const int64_t rest = RunEnding(*unit, stepper, 100000);
        EXPECT_EQ(unit->Phase(), -1);
        // Total: (length - 6000) + 6061 credit frames + 32 fade frames = length + 93.
        EXPECT_EQ(scene + 1 + rest, TEndingUnit::kEndings[no].length + 93);
        EXPECT_EQ(unit->FrameCount(), TEndingUnit::kEndings[no].length + 93);
        unit->Finish();
    }
}

TEST_F(EndingFixture, EndRequestStepsThroughTheRemainingPhasesWithoutFrames)
{
    // The end is requested early, mid-scene and deep into the scene for ending 0.
    for (int32_t at : {1, 500, 2500}) {
        SCOPED_TRACE(at);
        auto unit = Begin(0);
        Stepper stepper{*unit};
        RunEnding(*unit, stepper, at);
        // The host records the action handed over when the run stops; nextAction 4 is what it
        // should receive.
        host_.endedWith.clear();
        host_.nextAction = 4;
        unit->RequestEnd();
        EXPECT_EQ(host_.endedWith, std::vector<int32_t>{4}) << "the frame run stops; the next action is kept";
        const int32_t frames = unit->FrameCount();
        // After the request, RunEnding only advances phases until Phase() is -1, so no frame runs
        // and the frame count stays put.
        EXPECT_EQ(RunEnding(*unit, stepper, 100000), 0);
        EXPECT_EQ(unit->Phase(), -1);
        EXPECT_EQ(unit->FrameCount(), frames);
    }
}

TEST_F(EndingFixture, ConfirmKeysEndOnlyAfterSixtyFramesAndAClickAtOnce)
{
    UseKeys();
    auto unit = Begin(0);
    Stepper stepper{*unit, &input_};
    keys_->Hold(os::kVkReturn, true);
    // Return is held from the first frame; the 62nd step is the first to end the ending.
    for (int i = 0; i < 61; ++i)
        stepper.Step();
    EXPECT_FALSE(unit->EndRequested()) << "frame 61 is read with 60 frames drawn";
    stepper.Step();
    EXPECT_TRUE(unit->EndRequested());

    // Return is released first, because the second unit reads the same fake keys and would
    // otherwise take them as confirming.
    keys_->Hold(os::kVkReturn, false);
    auto clicked = Begin(2);
    Stepper second{*clicked, &input_};
    second.Step();
    // MouseDown answers true when the click is handled; a button-1 press at the screen centre ends
    // ending 2 after one frame, without waiting.
    EXPECT_TRUE(host_.root.MouseDown(1, 0, 640, 360));
    EXPECT_TRUE(clicked->EndRequested());
}

TEST_F(EndingFixture, IdleCharacterDriftsNearItsStartUntilSteered)
{
    UseKeys();
    auto unit = Begin(0);
    Stepper stepper{*unit, &input_};
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 0; i < 600; ++i) {
        stepper.Step();
        // Positions are fixed point with 256 per pixel: x stays at pixel 896 while idle.
        EXPECT_EQ(unit->Scene().x, 896 * 256);
        top = std::min(top, unit->Scene().y);
        bottom = std::max(bottom, unit->Scene().y);
    }
    EXPECT_TRUE(unit->Scene().idle);
    // Over 600 frames, y moves but spans less than 64 pixels.
    EXPECT_LT(bottom - top, 64 * 256) << "the drift stays within its start area";
    EXPECT_GT(bottom - top, 0);

    keys_->Hold(os::kVkLeft, true);
    stepper.Step();
    EXPECT_FALSE(unit->Scene().idle);
    // One frame of Left moves 4 pixels, from 896 to 892, and leaves the idle drift.
    EXPECT_EQ(unit->Scene().x, 892 * 256);
    EXPECT_EQ(unit->Scene().y % 256, 0) << "control starts on whole pixels";
    EXPECT_EQ(unit->Scene().facing, 1);
    for (int i = 0; i < 400; ++i)
        stepper.Step();
    // At 4 pixels a frame the 892 pixels are covered in 223 frames, well within 400.
    EXPECT_EQ(unit->Scene().x, 0) << "clamped at the left edge";
    keys_->Hold(os::kVkLeft, false);
    keys_->Hold(os::kVkDown, true);
    keys_->Hold(os::kVkRight, true);
    for (int i = 0; i < 400; ++i)
        stepper.Step();
    // Clamped one cell short of each far edge: 1280 - 64 = 1216 and 720 - 48 = 672. With Down and
    // Right held together, the character faces down.
    EXPECT_EQ(unit->Scene().x, (1280 - kSheetW / 3) * 256);
    EXPECT_EQ(unit->Scene().y, (720 - kSheetH / 4) * 256);
    EXPECT_EQ(unit->Scene().facing, ending::kFacingDown);
}

TEST_F(EndingFixture, ShotsFireOncePerPressAndAtMostEight)
{
    UseKeys();
    auto unit = Begin(0);
    Stepper stepper{*unit, &input_};
    // One frame of Up leaves the idle drift so the fire key is read.
    keys_->Hold(os::kVkUp, true);  // take control
    stepper.Step();
    keys_->Hold(os::kVkUp, false);
    auto live = [&] {
        int n = 0;
        for (const ending::Shot& s : unit->Scene().smallShots)
            n += s.Live();
        return n;
    };
    keys_->Hold('Z', true);
    for (int i = 0; i < 5; ++i)
        stepper.Step();
    EXPECT_EQ(live(), 1) << "holding the key fires once";
    // Nine release-and-press pairs follow the first shot, ten presses in all.
    for (int i = 0; i < 9; ++i) {
        keys_->Hold('Z', false);
        stepper.Step();
        keys_->Hold('Z', true);
        stepper.Step();
    }
    EXPECT_EQ(live(), 8) << "a ninth shot finds no free slot";
}

TEST(EndingShots, SmallShotsLeaveAt1268AndBigShotsFallFasterUpTo20)
{
    ending::Scene scene;
    // A small shot 12 pixels short of 1268.
    scene.smallShots[0] = {1256 * 256, 300 * 256, 0};
    ending::AdvanceShots(scene);
    // One advance moves it 12 pixels to 1268, and the next advance removes it.
    EXPECT_EQ(scene.smallShots[0].x, 1268 * 256);
    ending::AdvanceShots(scene);
    EXPECT_FALSE(scene.smallShots[0].Live());

    // A big shot from the top at x 100, with 256 as its third value.
    scene.bigShots[0] = {100 * 256, 0, 256};
    int32_t lastY = 0, lastStep = 0;
    // The 100-step cap keeps a shot that never leaves from looping forever; the steps checked are
    // those while it lives.
    for (int i = 0; i < 100 && scene.bigShots[0].Live(); ++i) {
        ending::AdvanceShots(scene);
        if (!scene.bigShots[0].Live())
            break;
        const int32_t step = scene.bigShots[0].y - lastY;
        EXPECT_GE(step, lastStep);
        EXPECT_LE(step, 20 * 256);
        lastStep = step;
        lastY = scene.bigShots[0].y;
    }
    EXPECT_FALSE(scene.bigShots[0].Live()) << "removed below the screen";
    EXPECT_EQ(lastStep, 20 * 256);
}

TEST(EndingSceneStep, SeveralFramesAdvanceAnimationsButMoveOnce)
{
    LuRandom random;
    ending::Scene one, two;
    one.idle = two.idle = false;
    one.direction = two.direction = 2;  // right
    // Both scenes are steered right; one is advanced by one frame and the other by two at once.
    ending::AdvanceScene(one, 1, {64, 48}, random);
    ending::AdvanceScene(two, 2, {64, 48}, random);
    EXPECT_EQ(one.x, two.x) << "the steered move happens once per drawing";
    EXPECT_EQ(one.nightScroll, 1);
    EXPECT_EQ(two.nightScroll, 2);
    auto liveSparkles = [](const ending::Scene& s) {
        int n = 0;
        for (const ending::Sparkle& p : s.sparkles)
            n += p.life >= 0;
        return n;
    };
    // Four sparkles are started per frame advanced.
    EXPECT_EQ(liveSparkles(one), 4);
    EXPECT_EQ(liveSparkles(two), 8);
    // Sparkles drift left and down over their life.
    ending::Scene s;
    ending::AdvanceScene(s, 1, {64, 48}, random);
    const ending::Sparkle first = s.sparkles[0];
    // After 120 one-frame advances in all, the first sparkle has drifted more than 60 pixels left.
    for (int i = 0; i < 119; ++i)
        ending::AdvanceScene(s, 1, {64, 48}, random);
    EXPECT_LT(s.sparkles[0].x, first.x - 60 * 256);
    EXPECT_GT(s.sparkles[0].y - first.y, -30 * 256 + (s.y - 144 * 256));
}

TEST(EndingCreditsRoll, StripPositionByFrame)
{
    struct Row {
        int32_t elapsed, strip, level;
    };
    // Strips match e * 13680 / 6000 rounded down: e = 316 gives 720.48, so 720, and 5628 gives
    // 12831. They are held at 0 below zero and at 13680 past 6000. The levels fit 12960 - strip,
    // capped at 128 and floored at -1.
    const Row rows[] = {
        {0, 0, 128},        {1, 2, 128},      {316, 720, 128},  {3000, 6840, 128}, {5628, 12831, 128},
        {5629, 12834, 126}, {5683, 12957, 3}, {5684, 12959, 1}, {5685, 12961, -1}, {6000, 13680, -1},
        {6060, 13680, -1},  {-5, 0, 128},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.elapsed);
        EXPECT_EQ(ending::StripPosition(r.elapsed), r.strip);
        EXPECT_EQ(ending::SceneLevelUnderStrip(ending::StripPosition(r.elapsed)), r.level);
    }
    // The mix rises by 4 per frame and stops at 128.
    EXPECT_EQ(ending::LogoFadeMix(0), 0);
    EXPECT_EQ(ending::LogoFadeMix(16), 64);
    EXPECT_EQ(ending::LogoFadeMix(32), 128);
    EXPECT_EQ(ending::LogoFadeMix(40), 128);
}

// Runs ending 1 to a credit frame and reads the composed picture.
TEST_F(EndingFixture, CreditsRiseOverTheSceneAndTheLogoFillsTheScreen)
{
    // Ending 1, 200 frames into its scene.
    auto unit = Begin(1);
    Stepper stepper{*unit};
    RunEnding(*unit, stepper, 200);
    SavePicture(unit->Picture(), "ending-scene.png");
    {
        LuImage shown;
        ASSERT_TRUE(host_.DrawPanelPicture(*unit->UnitPanel(), shown));
        EXPECT_EQ(Rgb(shown, 10, 700), Rgb(unit->Picture(), 10, 700)) << "the panel shows the unit's picture";
    }
    // Only green and blue are compared, since red carries the night frame index.
    EXPECT_EQ(Rgb(unit->Picture(), 10, 700) & 0xFFFF, kNightColour & 0xFFFF) << "night sky";

    RunPhase(*unit, stepper);  // the scene is done
    // Credits frame e: strip s = e * 13680 / 6000; page 1's bar (its rows 100..119) is on screen
    // at 720 - s + 100.
    const int32_t e = 300;
    // The first step after the advance starts the credits at elapsed 1, so 300 steps give elapsed
    // 300.
    for (int i = 0; i < e; ++i)
        stepper.Step();
    ASSERT_EQ(unit->PhaseElapsed(), e);
    const int32_t s = ending::StripPosition(e);
    // s = 300 * 13680 / 6000 = 684, so page 1's bar sits at screen rows 136..155.
    const int32_t bar = 720 - s + 100;
    SavePicture(unit->Picture(), "ending-credits.png");
    EXPECT_EQ(Rgb(unit->Picture(), 640, bar), 0xFFFFFFu);
    EXPECT_EQ(Rgb(unit->Picture(), 640, bar + 19), 0xFFFFFFu);
    EXPECT_NE(Rgb(unit->Picture(), 640, bar + 20), 0xFFFFFFu);
    EXPECT_NE(Rgb(unit->Picture(), 640, bar - 1), 0xFFFFFFu);

    // From elapsed 6000 the logo covers the screen from top to bottom.
    while (unit->PhaseElapsed() < 6000)
        stepper.Step();
    SavePicture(unit->Picture(), "ending-logo.png");
    for (int32_t y : {0, 359, 719})
        EXPECT_EQ(Rgb(unit->Picture(), 640, y), kLogoColour & 0xFFFFFF);
    // Elapsed goes from 6000 to 6061 in 61 frames.
    EXPECT_EQ(RunPhase(*unit, stepper), 61) << "the logo stands until the credits' counter passes 6060";
    EXPECT_EQ(unit->Phase(), 2);
    stepper.Step();
    // At 4 per frame, two fade frames give a mix of 8.
    stepper.Step();  // e = 2: mix 8 of black
    SavePicture(unit->Picture(), "ending-fade.png");
    EXPECT_LT(Rgb(unit->Picture(), 640, 360), kLogoColour & 0xFFFFFF);
    RunEnding(*unit, stepper, 100);
    EXPECT_EQ(Rgb(unit->Picture(), 640, 360), 0u) << "faded to black";

    // The panel shows the unit's picture (here in a picture of another pixel layout).
    LuImage shown;
    ASSERT_TRUE(host_.DrawPanelPicture(*unit->UnitPanel(), shown));
    EXPECT_EQ(Rgb(shown, 640, 360), 0u);
}

TEST_F(EndingFixture, MissingCreditPageIsWhiteAndMissingLogoBlack)
{
    // The first page and the logo are removed, and page 2 is replaced with a 10 x 10 picture that
    // is too small to be a page.
    std::filesystem::remove(folder_->File("ED_Credit01.bmp"));
    std::filesystem::remove(folder_->File("ED_Logo.png"));
    WriteMaskBmp(folder_->File("ED_Credit02.bmp"), 10, 10, [](int32_t, int32_t) { return uint8_t{7}; });
    auto unit = Begin(1);
    Stepper stepper{*unit};
    RunPhase(*unit, stepper);  // through the scene
    ASSERT_EQ(unit->Phase(), 1);
    stepper.Step();
    // At elapsed 317 the strip is 317 * 13680 / 6000 = 722.
    while (unit->PhaseElapsed() < 317)  // page 1 (k = 0) fills the screen at s = 720 (e = 316 has s = 720)
        stepper.Step();
    const int32_t s = ending::StripPosition(unit->PhaseElapsed());
    SavePicture(unit->Picture(), "ending-missing-page.png");
    // 720 - 722 + 718 = 716 is page 1's row 718; row 1 of page 2 lands at 1440 - 722 + 1 = 719.
    EXPECT_EQ(Rgb(unit->Picture(), 640, 720 - s + 719 - 1), 0xFFFFFFu) << "a missing page is white";
    // Page 2 was too small to be a page: white as well.
    EXPECT_EQ(Rgb(unit->Picture(), 640, 1440 - s + 1), 0xFFFFFFu);
    while (unit->PhaseElapsed() < 6000)
        stepper.Step();
    EXPECT_EQ(Rgb(unit->Picture(), 640, 360), 0u) << "a missing logo is black";
}

}  // namespace

namespace {

// Pictures far smaller than their layouts: a 1 x 1 sheet has cells of 0 x 0, the night sky
// holds no whole frame. The ending still runs, steered into every edge, drawing what fits.
TEST_F(EndingFixture, TinyPicturesDrawWhatFitsAndNothingElse)
{
    // With 1 x 1 pictures a sheet cell is 1 / 3 = 0 pixels wide, and the 1-row night picture holds
    // no 720-row frame.
    for (const char* name : {"ED_Ilsemo.png", "ED_Shot.png", "ED_Night.png"})
        WritePng(folder_->File(name), 1, 1, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    UseKeys();
    auto unit = Begin(1);
    Stepper stepper{*unit, &input_};
    const int32_t keys[] = {os::kVkUp, os::kVkLeft, os::kVkDown, os::kVkRight};
    for (int32_t i = 0; i < 400; ++i) {
        // Up, Left, Down and Right take turns for 100 frames each, and the key before is released
        // at each change; Z is held every other frame and X every third.
        keys_->Hold(keys[(i / 100) % 4], true);
        keys_->Hold(keys[(i / 100 + 3) % 4], false);
        keys_->Hold('Z', i % 2 == 0);
        keys_->Hold('X', i % 3 == 0);
        stepper.Step();
        // Asking for the picture every 50 frames composes it with the tiny pictures mid-run.
        if (i % 50 == 0)
            unit->Picture();
    }
    keys_->Hold(os::kVkRight, true);
    for (int32_t i = 0; i < 120; ++i)
        stepper.Step();
    EXPECT_EQ(unit->Scene().x, 1280 * 256) << "a cell 0 pixels wide may reach the right edge";
    // With no whole night frame, the sky area stays black.
    EXPECT_EQ(Rgb(unit->Picture(), 640, 600), 0u) << "no night frame: black";
    RunEnding(*unit, stepper, 100000);
    EXPECT_EQ(unit->Phase(), -1);
}

}  // namespace
