// The stage unit on small game folders: backgrounds and characters shown and replaced, a scene
// transition run frame by frame, character moves, weather starting and stopping, shakes, and
// missing or broken files.
#include "adventure/TStageUnit.h"
#include "engine/base/LuRandom.h"
#include "save/TGameState.h"
#include "tests/support/TestUnitHost.h"

#include "StageTestFiles.h"

#include <gtest/gtest.h>

namespace {

using stage_test::Rgb;

constexpr uint32_t kRed = 0xC00000;
constexpr uint32_t kBlue = 0x0000C0;
constexpr uint32_t kGreen = 0x00A000;

class StageUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.Bmp24("Snow.bmp", 44, 14, 0xFFFFFF);
        game.Write("EyeAnime.csv", "ROW,#CHR,#X,#Y\n#,1,4,6\n");
        game.Write("FeaAnime.csv", "ROW,#CHR,#X,#Y\n#,1,4,20\n");
        game.Write("BGAnime.csv", "ROW,#PIC,#VAR,#FRAMES,#WAIT\n#,10,a,2,3\n");
        bg.Png("bg010.png", 1280, 720, kRed);
        bg.Png("bg020.png", 1280, 720, kBlue);
        bg.Png("bg014.png", 1280, 720, kGreen);
        bg.PngBy("bg550.png", 2560, 720, [](int32_t x, int32_t) { return x < 1280 ? 0x101010u : 0x202020u; });
        chars.Png("chr001.png", 40, 60, 0xFFFF00);
        chars.Png("chr002.png", 30, 50, 0x00FFFF);
        chars.Png("eye001.png", 10, 8, 0x000001);   // two 10 x 4 frames
        chars.Png("fea001.png", 10, 8, 0x000002);
        gameFiles = game.Mount();
        host.gameFiles = gameFiles.get();
        stage.SetRandom(&random);
        ASSERT_TRUE(stage.Start(gameFiles.get(), bg.Mount(), chars.Mount()));
        picture.SetFormat(kLuFormatX888);
        picture.SetSize(1280, 720);
        picture.Create();
    }

    uint32_t Shown(int32_t x, int32_t y)
    {
        stage.ComposeScene(picture);
        return Rgb(picture, x, y);
    }

    void Show(int32_t bgNumber, int32_t left, int32_t centre, int32_t right, int32_t effect = 0)
    {
        TStageDescription& d = stage.Description();
        d.targetBG = bgNumber;
        d.targetChar[0] = left, d.targetChar[1] = centre, d.targetChar[2] = right;
        stage.ApplyStage(effect);
    }

    stage_test::Folder game, bg, chars;
    std::unique_ptr<LuFileSystem> gameFiles;
    TestUnitHost host;
    LuRandom random;
    TStageUnit stage{host};
    LuImage picture;
};

TEST_F(StageUnitTest, ShowsBackgroundAndPlacesCharacters)
{
    EXPECT_EQ(stage.ShownBG(), 999);
    Show(10, 1, -1, 2);
    EXPECT_TRUE(stage.Idle());
    EXPECT_EQ(stage.ShownBG(), 10);
    EXPECT_EQ(Shown(5, 5), kRed);
    // Left character 40 x 60 centred at x 320, vertically centred.
    const TCharRecord& left = stage.Character(0);
    EXPECT_EQ(left.Left(), 300);
    EXPECT_EQ(left.Top(), 330);
    EXPECT_EQ(Shown(300, 330), 0xFFFF00u);
    EXPECT_EQ(Shown(299, 330), kRed);
    EXPECT_EQ(Shown(339, 389), 0xFFFF00u);
    EXPECT_EQ(Shown(340, 389), kRed);
    // Right character 30 x 50 centred at x 960.
    EXPECT_EQ(stage.Character(2).Left(), 945);
    EXPECT_EQ(Shown(945, 335), 0x00FFFFu);
    EXPECT_EQ(stage.ShownChar(1), -1);
}

TEST_F(StageUnitTest, ReplacesAndRemovesCharacters)
{
    Show(10, 1, -1, -1);
    Show(10, 2, 1, -1);
    EXPECT_EQ(stage.ShownChar(0), 2);
    EXPECT_EQ(stage.ShownChar(1), 1);
    EXPECT_EQ(Shown(320, 360), 0x00FFFFu);
    EXPECT_EQ(Shown(640, 360), 0xFFFF00u);
    Show(10, -1, -1, -1);
    EXPECT_EQ(Shown(320, 360), kRed);
    EXPECT_EQ(Shown(640, 360), kRed);
}

TEST_F(StageUnitTest, MissingFilesShowNothingInTheirPlace)
{
    bg.Write("bg030.png", "not a picture");
    Show(30, 7, -1, -1);  // broken background, character 7 has no file
    EXPECT_EQ(Shown(640, 360), 0u);
    EXPECT_EQ(stage.ShownChar(0), -1);
    Show(998, -1, -1, -1);
    EXPECT_EQ(Shown(1, 1), 0xFFFFFFu);
    Show(999, -1, -1, -1);
    EXPECT_EQ(Shown(1, 1), 0u);
}

TEST_F(StageUnitTest, HalvesOfWidePictures)
{
    Show(550, -1, -1, -1);
    EXPECT_EQ(Shown(1279, 0), 0x101010u);
    Show(750, -1, -1, -1);
    EXPECT_EQ(Shown(0, 0), 0x202020u);
}

TEST_F(StageUnitTest, CrossFadeRunsFrameByFrameAndEndsOnTheNewScene)
{
    Show(10, -1, -1, -1);
    Show(20, -1, -1, -1, 3);  // a cross-fade of 32 frames
    EXPECT_EQ(stage.State(), TStageUnit::kTransition);
    for (int32_t frame = 1; frame < 16; ++frame)
        EXPECT_TRUE(stage.Update(1, false));
    // Mid-way (p 15, mix 60) the stage panel shows the mix of red and blue:
    // red 192 + 60 x (0 - 192) / 128 = 102, blue 60 x 192 / 128 = 90.
    host.root.AddChildPanel(stage.StagePanel());
    stage.StagePanel()->PaintAll(picture);
    EXPECT_EQ(Rgb(picture, 100, 100), 0x66005Au);
    for (int32_t frame = 16; frame < 32; ++frame)
        EXPECT_TRUE(stage.Update(1, false));
    EXPECT_FALSE(stage.Update(1, false));
    EXPECT_TRUE(stage.Idle());
    stage.StagePanel()->PaintAll(picture);
    EXPECT_EQ(Rgb(picture, 100, 100), kBlue);
    host.root.RemoveChildPanel(stage.StagePanel());
}

TEST_F(StageUnitTest, ClickCutsTheTransition)
{
    Show(10, -1, -1, -1);
    Show(20, -1, -1, -1, 16);  // a mask wipe whose mask is missing ends at once
    EXPECT_TRUE(stage.Idle());
    Show(10, -1, -1, -1, 1);
    EXPECT_TRUE(stage.Update(1, false));
    EXPECT_FALSE(stage.Update(1, true));
    EXPECT_EQ(Shown(7, 7), kRed);
}

TEST_F(StageUnitTest, SlideLeftKeepsThePicturesAndMovesEightSteps)
{
    Show(10, -1, 1, 2);
    TStageDescription& d = stage.Description();
    d.targetChar[0] = 1, d.targetChar[1] = 2, d.targetChar[2] = -1;
    d.slideFlag = 1;
    ASSERT_TRUE(stage.MoveStage());
    EXPECT_EQ(stage.State(), TStageUnit::kMove);
    EXPECT_EQ(stage.Character(0).centreX, 640);  // coming from the centre
    EXPECT_EQ(stage.Character(1).centreX, 960);  // coming from the right
    stage.Update(4, false);
    EXPECT_EQ(stage.Character(0).centreX, 480);
    EXPECT_EQ(stage.Character(1).alpha, 128);
    EXPECT_FALSE(stage.Update(4, false));
    EXPECT_EQ(stage.Character(0).centreX, 320);
    EXPECT_EQ(stage.Character(1).centreX, 640);
    EXPECT_EQ(stage.ShownChar(2), -1);
}

TEST_F(StageUnitTest, ChangedSlotsLeaveAndEnter)
{
    Show(10, 1, -1, -1);
    TStageDescription& d = stage.Description();
    d.targetChar[0] = 2;
    d.slideFlag = 0;
    ASSERT_TRUE(stage.MoveStage());
    EXPECT_EQ(stage.Outgoing(0).number, 1);
    EXPECT_EQ(stage.Character(0).centreX, 0);
    EXPECT_EQ(stage.Character(0).alpha, 0);
    stage.Update(2, false);
    EXPECT_EQ(stage.Outgoing(0).centreX, 240);
    EXPECT_EQ(stage.Outgoing(0).alpha, 96);
    EXPECT_FALSE(stage.Update(1, true));  // a click ends the move
    EXPECT_EQ(stage.Character(0).centreX, 320);
    EXPECT_EQ(stage.Outgoing(0).number, -1);
    // Nothing to move: idle at once.
    EXPECT_FALSE(stage.MoveStage());
}

TEST_F(StageUnitTest, BlinkingAndFeatureDrawTheirFrames)
{
    Show(10, 1, -1, -1);
    const TCharRecord& c = stage.Character(0);
    ASSERT_TRUE(c.eye.Loaded());
    ASSERT_TRUE(c.feature.Loaded());
    // The eye patch at (4, 6) in the portrait shows once the first blink closes it.
    int32_t updates = 0;
    while (c.blink.Frame() == 0 && updates < 200) {
        stage.Update(1, false);
        ++updates;
    }
    ASSERT_NE(c.blink.Frame(), 0);
    EXPECT_EQ(Shown(c.Left() + 4, c.Top() + 6), 0x000001u);
    // With the simple display the overlays stand still.
    host.config.simpleDisplay = true;
    const int32_t counter = c.blink.Counter();
    stage.Update(5, false);
    EXPECT_EQ(c.blink.Counter(), counter);
}

TEST_F(StageUnitTest, AnimatedBackgroundsAdvanceByTheirInterval)
{
    bg.PngBy("an010a.png", 1280, 1440, [](int32_t, int32_t y) { return y < 720 ? 0x111111u : 0x222222u; });
    TStageDescription& d = stage.Description();
    d.targetBG = 10;
    stage.ApplyStage(0);
    EXPECT_EQ(stage.ShownBG(), 10);
    EXPECT_EQ(stage.Background().choice.animVariant, 0);
    EXPECT_EQ(Shown(0, 0), 0x111111u);
    stage.Update(2, false);
    EXPECT_EQ(Shown(0, 0), 0x111111u);
    stage.Update(1, false);
    EXPECT_EQ(Shown(0, 0), 0x222222u);
}

TEST_F(StageUnitTest, IncomingSceneKeepsMovingUnderACrossFade)
{
    bg.PngBy("an010a.png", 1280, 1440, [](int32_t, int32_t y) { return y < 720 ? 0x111111u : 0x222222u; });
    Show(999, -1, -1, -1);
    Show(10, -1, -1, -1, 2);  // type 1: the new weight is 8 x p / 128
    host.root.AddChildPanel(stage.StagePanel());
    for (int32_t frame = 0; frame < 4; ++frame)
        stage.Update(1, false);
    // The background's second frame (from the third update on) is what fades in: 0x22 x 32 / 128.
    stage.StagePanel()->PaintAll(picture);
    EXPECT_EQ(Rgb(picture, 10, 10), 0x080808u);
    host.root.RemoveChildPanel(stage.StagePanel());
}

TEST_F(StageUnitTest, WeatherStartsAndStops)
{
    TStageDescription& d = stage.Description();
    d.targetBG = 10, d.weatherExtra = 2, d.rainLevel = 4;
    stage.ApplyStage(0);
    EXPECT_EQ(stage.Weather().Mode(), 5);
    EXPECT_TRUE(stage.Weather().BackShown());
    EXPECT_EQ(stage.Weather().DropCount(false), 192);
    // Rain lightens the pixels its streaks cross.
    stage.Update(2, false);
    stage.ComposeScene(picture);
    int32_t lit = 0;
    for (int32_t y = 0; y < 720; y += 3)
        for (int32_t x = 0; x < 1280; ++x)
            lit += Rgb(picture, x, y) != Rgb(picture, 0, 719) ? 1 : 0;
    EXPECT_GT(lit, 0);
    d.weatherExtra = 3;  // snow by day
    stage.ApplyStage(0);
    EXPECT_EQ(stage.Weather().Mode(), 2);
    EXPECT_TRUE(stage.Weather().FrontShown());
    d.weatherExtra = 0;
    stage.ApplyStage(0);
    EXPECT_EQ(stage.Weather().Mode(), 0);
    EXPECT_FALSE(stage.Weather().BackShown());
    EXPECT_FALSE(stage.Weather().FrontShown());
}

TEST_F(StageUnitTest, ShakesOffsetTheStageAndEnd)
{
    Show(10, -1, -1, -1);
    ASSERT_TRUE(stage.StageEffect(0));
    EXPECT_EQ(stage.ShakeY(), -32);
    stage.Update(2, false);
    EXPECT_EQ(stage.ShakeY(), 32);
    EXPECT_EQ(Shown(0, 0), kRed);  // the scene itself is not moved
    int32_t updates = 0;
    while (stage.Update(1, false) && updates < 100)
        ++updates;
    EXPECT_EQ(updates, 15);
    EXPECT_EQ(stage.ShakeY(), 0);
    ASSERT_TRUE(stage.StageEffect(3));
    EXPECT_EQ(stage.ShakeY(), -8);
    EXPECT_FALSE(stage.Update(1, true));
    EXPECT_EQ(stage.ShakeY(), 0);
    EXPECT_FALSE(stage.StageEffect(9));
}

TEST_F(StageUnitTest, WhiteFlashGoesToWhiteAndBack)
{
    Show(10, -1, -1, -1);
    ASSERT_TRUE(stage.StageEffect(4));
    int32_t updates = 0;
    while (stage.Update(1, false) && updates < 100)
        ++updates;
    EXPECT_EQ(updates, 31);  // 16 frames to white, 16 back
    EXPECT_EQ(Shown(3, 3), kRed);
}

TEST(StageUnitStart, NeedsItsSources)
{
    TestUnitHost host;
    TStageUnit stage(host);
    EXPECT_FALSE(stage.Start(nullptr));
    EXPECT_FALSE(stage.ApplyStage(3));
}

// Without "Snow.bmp" only the flakes are missing: the stage starts and shows its scenes, and
// the picture is named on stderr once however often the stage is made again.
TEST(StageUnitStart, AMissingSnowPictureCostsOnlyTheFlakes)
{
    stage_test::Folder game, bg;
    bg.Png("bg010.png", 1280, 720, kRed);
    auto files = game.Mount();
    TestUnitHost host;
    TStageUnit::ForgetReportedPictures();
    testing::internal::CaptureStderr();
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        TStageUnit stage(host);
        ASSERT_TRUE(stage.Start(files.get(), bg.Mount(), game.Mount()));
        TStageDescription& d = stage.Description();
        d.targetBG = 10;
        d.weatherExtra = 3;  // snow by day
        stage.ApplyStage(0);
        EXPECT_EQ(stage.Weather().Mode(), 2);
        stage.Update(4, false);
        LuImage picture;
        picture.SetFormat(kLuFormatX888);
        ASSERT_TRUE(picture.SetSize(1280, 720) && picture.Create());
        ASSERT_TRUE(stage.ComposeScene(picture));
        EXPECT_NE(Rgb(picture, 5, 5), 0u) << "the background is shown";
        EXPECT_EQ(Rgb(picture, 640, 360), Rgb(picture, 5, 5));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("Snow.bmp");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("Snow.bmp", first + 1), std::string::npos) << "named more than once:\n" << err;
}

// Slide flags 0 to 3 move the characters; any other value makes them all leave.
TEST_F(StageUnitTest, SlideFlagsOutsideTheMovesMakeEveryoneLeave)
{
    struct Case {
        int32_t flag;
        bool allLeave;
    };
    const Case cases[] = {{4, true}, {5, true}, {-1, true}, {2147483647, true}, {0, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        Show(10, 1, 2, -1);
        TStageDescription& d = stage.Description();
        d.slideFlag = c.flag;
        const bool moved = stage.MoveStage();
        if (c.allLeave) {
            EXPECT_TRUE(moved) << "the characters leave";
        }
        stage.Update(1, true);
        EXPECT_EQ(stage.ShownChar(0), c.allLeave ? -1 : 1);
        EXPECT_EQ(stage.ShownChar(1), c.allLeave ? -1 : 2);
        EXPECT_EQ(Shown(320, 360), c.allLeave ? kRed : 0xFFFF00u);
        d.slideFlag = 0;
    }
}

// A drop picture named by the form for the back weather layer is drawn along each streak (added
// to the scene) instead of the plain lightening.
TEST(StageUnitWeather, TheBackLayersDropPictureIsDrawnAlongTheStreaks)
{
    stage_test::Folder game, bg;
    game.Bmp24("Snow.bmp", 44, 14, 0xFFFFFF);
    game.Png("Drop.png", 4, 36, 0x0000C0);
    bg.Png("bg010.png", 1280, 720, 0x000000);
    bg.Png("bg014.png", 1280, 720, 0x000000);
    auto files = game.Mount();
    TestUnitHost host;
    LuRandom random;
    for (bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture);
        TStageUnit stage(host);
        stage.SetRandom(&random);
        if (withPicture)
            stage.Panel("WeatherBack")->SetText(LuStrA("Drop.png"));
        ASSERT_TRUE(stage.Start(files.get(), bg.Mount(), game.Mount()));
        TStageDescription& d = stage.Description();
        d.targetBG = 10, d.weatherExtra = 2, d.rainLevel = 4;  // rain behind the characters
        stage.ApplyStage(0);
        ASSERT_EQ(stage.Weather().Mode(), 5);
        stage.Update(2, false);
        LuImage picture;
        picture.SetFormat(kLuFormatX888);
        ASSERT_TRUE(picture.SetSize(1280, 720) && picture.Create());
        ASSERT_TRUE(stage.ComposeScene(picture));
        int32_t blue = 0, grey = 0;
        for (int32_t y = 0; y < 720; y += 2)
            for (int32_t x = 0; x < 1280; ++x) {
                const uint32_t c = Rgb(picture, x, y);
                blue += c == 0x0000C0u ? 1 : 0;
                grey += c == 0x202020u ? 1 : 0;
            }
        if (withPicture) {
            EXPECT_GT(blue, 0) << "the drop picture is not drawn";
            EXPECT_EQ(grey, 0) << "plain streaks under the picture";
        } else {
            EXPECT_GT(grey, 0);
            EXPECT_EQ(blue, 0);
        }
    }
}

TEST(StageDescriptionState, TakesTheScriptsRequest)
{
    TGameState state{};
    ResetGameState(state);
    state.shownBg = 2012;
    state.slots[0] = 4, state.slots[1] = -1, state.slots[2] = 9;
    state.changeKind = 2;
    state.timeOfDay = 1;
    state.weather = 2;
    state.rainPower = 260;
    const TStageDescription d = StageDescriptionFromState(state);
    EXPECT_EQ(d.targetBG, 2012);
    EXPECT_EQ(d.targetChar[2], 9);
    EXPECT_EQ(d.slideFlag, 2);
    EXPECT_EQ(d.weather, 1);
    EXPECT_EQ(d.weatherExtra, 2);
    EXPECT_EQ(d.rainLevel, 4);
}

}  // namespace

namespace {

// The loader thread: a change waits (busy, the old scene still shown) until its pictures are
// decoded; the game state's pending background is decoded ahead.
class StageLoaderTest : public StageUnitTest {
protected:
    void SetUp() override
    {
        StageUnitTest::SetUp();
        ASSERT_TRUE(stage.StartLoaderThread([this] { return bg.Mount(); }, [this] { return chars.Mount(); }));
    }
};

TEST_F(StageLoaderTest, ChangeWaitsForItsPicturesOffTheFrame)
{
    TStageDescription& d = stage.Description();
    d.targetBG = 10;
    d.targetChar[1] = 1;
    EXPECT_TRUE(stage.ApplyStage(0));
    EXPECT_TRUE(stage.Loading());
    EXPECT_EQ(Shown(5, 5), 0u);  // the old (black) scene stays until the pictures are there
    stage.Loader().WaitIdle();
    EXPECT_FALSE(stage.Update(1, false));
    EXPECT_FALSE(stage.Loading());
    EXPECT_EQ(Shown(5, 5), kRed);
    EXPECT_EQ(Shown(640, 360), 0xFFFF00u);
    EXPECT_EQ(stage.Loader().Decoded(), 4);  // the background, the portrait and its two overlays
}

TEST_F(StageLoaderTest, TransitionStartsOnceDecodedAndCutWaitsForThePictures)
{
    Show(10, -1, -1, -1, 0);
    stage.Loader().WaitIdle();
    stage.Update(1, false);
    Show(20, -1, -1, -1, 3);
    // A click while the pictures decode puts the new scene up at once.
    EXPECT_FALSE(stage.Update(1, true));
    EXPECT_EQ(Shown(5, 5), kBlue);
}

TEST_F(StageLoaderTest, PendingBackgroundOfTheGameStateIsDecodedAhead)
{
    host.state.bg = 20;
    host.state.shownBg = 999;
    stage.Update(1, false);  // picks up the script's request
    stage.Loader().WaitIdle();
    const int32_t decoded = stage.Loader().Decoded();
    EXPECT_EQ(decoded, 1);
    stage.Description().targetBG = 20;
    EXPECT_FALSE(stage.ApplyStage(0));  // ready: shown at once
    EXPECT_EQ(Shown(5, 5), kBlue);
    EXPECT_EQ(stage.Loader().Decoded(), decoded);
}

}  // namespace
