// The stage's rules: effect numbers, background resolution, tints, the eye and feature schedules
// and the character move poses.
#include "adventure/StageRules.h"
#include "engine/base/LuCsvTable.h"
#include "engine/base/LuRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(StageEffects, TableAndOutOfRangeNumbers)
{
    struct Case {
        int32_t effect, type;
        const char* mask;
    };
    for (const Case c : {Case{1, 0, nullptr}, Case{2, 1, nullptr}, Case{3, 0, nullptr}, Case{4, 14, "FadeMask02_OrlanR.bmp"},
                         Case{8, 3, nullptr}, Case{12, 7, nullptr}, Case{13, 9, nullptr}, Case{14, 11, nullptr},
                         Case{15, 12, nullptr}, Case{21, 13, "FadeMask09_StripesB.bmp"},
                         Case{28, 14, "FadeMask16_Noise.bmp"}, Case{29, 0, nullptr}, Case{-5, 0, nullptr},
                         Case{1000, 0, nullptr}}) {
        SCOPED_TRACE(c.effect);
        const TStageEffectPlan plan = StageEffectPlan(c.effect);
        EXPECT_EQ(plan.type, c.type);
        EXPECT_EQ(plan.mask == nullptr, c.mask == nullptr);
        if (c.mask && plan.mask) {
            EXPECT_STREQ(plan.mask, c.mask);
        }
        EXPECT_EQ(plan.waterTables, c.type == 11);
        EXPECT_EQ(plan.haloPictures, c.type == 12);
    }
}

struct Resolution {
    TStageDescription d;
    std::set<std::string> files;
    std::string anime;
    std::string wantFile;
    int32_t picture, animVariant, shiftX, shiftY, tint, weatherMode;
};

TEST(StageBackgrounds, ResolvesPictureVariantAndFallbacks)
{
    const std::string anime = "ROW,#PIC,#VAR,#FRAMES,#WAIT\n#,11,a,2,8\n#,14,d,3,4\n#,14,a,2,8\n";
    auto desc = [](int32_t bg, int32_t weather, int32_t extra, int32_t rain) {
        TStageDescription d;
        d.targetBG = bg, d.weather = weather, d.weatherExtra = extra, d.rainLevel = rain;
        return d;
    };
    const std::vector<Resolution> cases = {
        // Dusk picture 12 with weather 1: the animation of picture 11, then its still, then picture 10.
        {desc(2012, 1, 0, 0), {"an011a.png", "bg011.png", "bg010.png"}, anime, "an011a.png", 11, 0, 0, 0, 3, 0},
        {desc(2012, 1, 0, 0), {"bg011.bmp", "bg010.png"}, anime, "bg011.bmp", 11, -1, 0, 0, 3, 0},
        {desc(2012, 1, 0, 0), {"bg010.jpg"}, anime, "bg010.jpg", 10, -1, 0, 0, 3, 0},
        // Rain level 4: animation variant 3 (d) of picture 14, then variant a, then the still.
        {desc(1015, 0, 2, 4), {"an014d.png", "an014a.png", "bg014.png"}, anime, "an014d.png", 14, 3, 0, 0, 2, 5},
        {desc(1015, 0, 2, 4), {"an014a.png", "bg014.png"}, anime, "an014a.png", 14, 0, 0, 0, 2, 5},
        {desc(1015, 0, 2, 4), {"bg014.png"}, anime, "bg014.png", 14, -1, 0, 0, 2, 5},
        // Rain at dusk converges, in the dark spreads; snow only by day.
        {desc(2010, 0, 2, 0), {"bg010.png"}, "", "bg010.png", 10, -1, 0, 0, 1, 6},
        {desc(3010, 0, 2, 0), {"bg010.png"}, "", "bg010.png", 10, -1, 0, 0, 1, 7},
        {desc(10, 0, 3, 0), {"bg010.png"}, "", "bg010.png", 10, -1, 0, 0, 1, 2},
        {desc(1010, 0, 3, 0), {"bg010.png"}, "", "bg010.png", 10, -1, 0, 0, 2, 0},
        // Variant 5 tries 7 and 4 before 0.
        {desc(10, 1, 1, 0), {"bg014.png", "bg010.png"}, "", "bg014.png", 14, -1, 0, 0, 1, 0},
        // Halves of double-size event pictures; the map background; white and black.
        {desc(750, 0, 0, 0), {"bg550.png"}, "", "bg550.png", 550, -1, 1280, 0, 0, 0},
        {desc(850, 0, 0, 0), {"bg550.png"}, "", "bg550.png", 550, -1, 0, 720, 0, 0},
        {desc(997, 0, 0, 0), {"bg010.png"}, "", "bg010.png", 10, -1, 0, 0, 0, 0},
        {desc(998, 0, 0, 0), {}, "", "", 998, -1, 0, 0, 0, 0},
        {desc(999, 0, 0, 0), {}, "", "", 999, -1, 0, 0, 0, 0},
        // Nothing found: no file and no tint.
        {desc(1012, 1, 0, 0), {}, "", "", 10, -1, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Resolution& c = cases[i];
        LuCsvTable table;
        table.Parse(c.anime);
        const TBackgroundChoice r =
            ResolveBackground(c.d, table, [&c](const std::string& name) { return c.files.count(name) != 0; });
        EXPECT_EQ(r.file, c.wantFile);
        EXPECT_EQ(r.picture, c.picture);
        EXPECT_EQ(r.animVariant, c.animVariant);
        EXPECT_EQ(r.shiftX, c.shiftX);
        EXPECT_EQ(r.shiftY, c.shiftY);
        EXPECT_EQ(r.tintMode, c.tint);
        EXPECT_EQ(r.weatherMode, c.weatherMode);
    }
}

TEST(StageBackgrounds, UnusableAnimationRowsAreSkipped)
{
    LuCsvTable table;
    table.Parse("ROW,#PIC,#VAR,#FRAMES,#WAIT\n#,20,a,0,8\n#,21,a,1000000,8\n#,22,a,2,0\n#,23,e,2,8\n"
                "#,24,a,-1,8\n#,25,b,4,2\n");
    TBgAnimation anim;
    for (int32_t picture : {20, 21, 22, 23, 24})
        EXPECT_FALSE(FindBgAnimation(table, picture, 0, anim)) << picture;
    ASSERT_TRUE(FindBgAnimation(table, 25, 1, anim));
    EXPECT_EQ(anim.frames, 4);
    EXPECT_EQ(anim.interval, 2);
}

TEST(StageTints, ColoursOfEachMode)
{
    EXPECT_EQ(TintColour(0), 0u);
    EXPECT_EQ(TintColour(1), 0x6D6D6Du);
    EXPECT_EQ(TintColour(3), 0x80705Cu);
    EXPECT_EQ(TintColour(5), 0x5E5E6Du);
    EXPECT_EQ(TintColour(6), 0u);
}

// Steps the schedule until its counter reaches `counter` (at most `limit` steps).
void StepTo(TBlinkSchedule& blink, LuRandom& random, int32_t counter, int32_t limit = 5000)
{
    for (int32_t i = 0; i < limit && blink.Counter() != counter; ++i)
        blink.Step(random);
    ASSERT_EQ(blink.Counter(), counter);
}

TEST(StageBlinking, DoubleBlinkPauseSingleBlinkAndRestart)
{
    LuRandom random;
    TBlinkSchedule blink;
    blink.Step(random);
    EXPECT_GE(blink.Counter(), 1013);
    EXPECT_LE(blink.Counter(), 1072);
    EXPECT_EQ(blink.Frame(), 0);
    StepTo(blink, random, 1015);
    // The double blink: one frame per two updates from c = 1015 down to 1001.
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 16; ++i) {
        blink.Step(random);
        frames.push_back(blink.Frame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 2, 2, 1, 1, 0, 0, 1, 1, 2, 2, 1, 1, 0, 0}));
    // Then 90 updates open, a random pause, and a single blink.
    StepTo(blink, random, 2000, 200);
    blink.Step(random);
    EXPECT_GE(blink.Counter(), 3013);
    StepTo(blink, random, 3007);
    frames.clear();
    for (int32_t i = 0; i < 8; ++i) {
        blink.Step(random);
        frames.push_back(blink.Frame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 2, 2, 1, 1, 0, 0}));
    // 90 updates open, then the cycle restarts.
    StepTo(blink, random, 0, 200);
    blink.Step(random);
    EXPECT_GT(blink.Counter(), 1000);
}

TEST(StageFeature, CyclesEveryTwoUpdates)
{
    TFeatureSchedule feature;
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 10; ++i) {
        feature.Step();
        frames.push_back(feature.Frame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 1, 1, 0, 0, 1}));
}

TEST(StageMoves, EnteringAndLeavingPoses)
{
    // The left slot slides in from the left edge, fading in.
    EXPECT_EQ(EnteringPose(0, 2, 0).centreX, 0);
    EXPECT_EQ(EnteringPose(0, 2, 0).alpha, 0);
    EXPECT_EQ(EnteringPose(0, 2, 8).centreX, 320);
    EXPECT_EQ(EnteringPose(0, 2, 8).alpha, 128);
    // A character sliding from the right slot to the centre keeps full alpha.
    EXPECT_EQ(EnteringPose(1, 3, 0).centreX, 960);
    EXPECT_EQ(EnteringPose(1, 3, 4).centreX, 800);
    EXPECT_EQ(EnteringPose(1, 3, 4).alpha, 128);
    // The right slot enters from the right edge.
    EXPECT_EQ(EnteringPose(2, 3, 0).centreX, 1280);
    EXPECT_EQ(EnteringPose(2, 3, 2).alpha, 32);
    // The centre fades in at home.
    EXPECT_EQ(EnteringPose(1, 1, 3).centreX, 640);
    EXPECT_EQ(EnteringPose(1, 1, 3).alpha, 48);
    // Leaving: travel and fade out.
    EXPECT_EQ(LeavingPose(0, 2, 8).centreX, 0);
    EXPECT_EQ(LeavingPose(2, 3, 4).centreX, 1120);
    EXPECT_EQ(LeavingPose(1, 1, 6).alpha, 32);
    EXPECT_EQ(LeavingPose(1, 1, 6).centreX, 640);
}

}  // namespace
