// The frame-rate meter, the loading animation's counters and the capture switches.
#include "app/FpsMeter.h"
#include "app/LaunchOptions.h"
#include "app/PresentLoading.h"

#include <gtest/gtest.h>

namespace {

TEST(FpsMeter, SumsTheLastSecondCapsAt999AndRestartsAfterAPause)
{
    TFpsMeter meter;
    uint32_t t = 5000;
    for (int i = 0; i < 150; ++i, t += 10)  // 100 frames a second for 1.5 s
        meter.Count(t);
    EXPECT_EQ(meter.Displayed(), 100);
    for (int i = 0; i < 50; ++i, t += 25)   // then 40 a second for 1.25 s
        meter.Count(t);
    EXPECT_EQ(meter.Displayed(), 40);
    t += 1200;                              // a pause of more than a second starts afresh
    meter.Count(t);
    EXPECT_EQ(meter.Displayed(), 0);
    for (uint32_t k = 0; k < 8000; ++k)     // 20 frames a millisecond
        meter.Count(t + 1 + k / 20);
    EXPECT_EQ(meter.Displayed(), TFpsMeter::kMaxShown);
    // The millisecond clock wrapping does not look like a pause.
    TFpsMeter wrap;
    for (uint32_t k = 0; k < 150; ++k)
        wrap.Count(0xFFFFFF00u + k * 10);
    EXPECT_EQ(wrap.Displayed(), 100);
}

TEST(WaitAnimation, FadeFramesAndStripRows)
{
    TWaitAnimation a;
    EXPECT_EQ(a.Alpha(), 0);
    a.Step();
    EXPECT_EQ(a.Fade(), 1);
    EXPECT_EQ(a.Alpha(), 4);
    EXPECT_FALSE(a.Changed());
    a.Step();
    EXPECT_TRUE(a.Changed());  // every second step advances the frame
    EXPECT_EQ(a.Frame(), 1);
    EXPECT_FALSE(a.TakeChange());  // frames 1..30 hold the picture
    EXPECT_FALSE(a.Changed());
    for (int i = 0; i < 60; ++i)
        a.Step();
    EXPECT_EQ(a.Frame(), 31);
    EXPECT_EQ(a.Alpha(), 128);
    EXPECT_TRUE(a.TakeChange());
    struct Row { int frame, row; };
    const Row rows[] = {{0, 44}, {29, 44}, {30, 44}, {31, 72}, {32, 100}, {39, 296}};
    for (const Row& r : rows) {
        TWaitAnimation b;
        while (b.Frame() < r.frame)
            b.Step();
        EXPECT_EQ(b.StripRow(), r.row) << r.frame;
    }
    // Past frame 39 the animation starts over at frame 0, which shows a strip.
    TWaitAnimation c;
    while (c.Frame() < 40)
        c.Step();
    EXPECT_TRUE(c.TakeChange());
    EXPECT_EQ(c.Frame(), 0);
}

TEST(CaptureSwitches, FolderAndEveryNth)
{
    const TLaunchOptions o = ParseLaunchOptions({"--headless", "--capture", "/tmp/x", "--capture-every", "3"});
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(o.captureDir, "/tmp/x");
    EXPECT_EQ(o.captureEvery, 3);
    EXPECT_EQ(ParseLaunchOptions({"--capture", "d"}).captureEvery, 1);
    const std::vector<std::vector<std::string>> bad = {
        {"--capture"}, {"--capture-every"}, {"--capture-every", "-1"}, {"--capture-every", "two"},
    };
    for (const auto& args : bad)
        EXPECT_FALSE(ParseLaunchOptions(args).error.empty()) << args.back();
}

}  // namespace
