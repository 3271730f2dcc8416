/*
 * Checks the percent-to-attenuation table and what the mixer does with its result. Attenuation is
 * treated as hundredths of a decibel, so the gain it gives is 10^(attenuation/2000).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SoundFixtures.h"
#include "engine/sound/SoundVolume.h"

TEST(Volume, PercentMapsThroughTheTable) {
    struct Case {
        int32_t percent, attenuation;
    };
    // Out-of-range percents clamp: -5 gives the 0 percent value and 250 the 100 percent value.
    const Case cases[] = {{100, 0},    {75, -418},   {50, -1000}, {35, -1529}, {10, -3322},
                          {1, -6311},  {0, -10000},  {-5, -10000}, {250, 0},   {99, -15}};
    for (const Case& c : cases) EXPECT_EQ(LuVolumeToAttenuation(c.percent), c.attenuation) << c.percent;
}

// What the mixer does with an attenuation: a constant full-scale-ish input comes out scaled by
// 10^(dB/20), within a hair of rounding.
TEST(Volume, MixerAppliesTheAttenuation) {
    OfflineSound off;
    const int16_t level = 20000;
    // 9600 samples make 4800 stereo frames, a tenth of a second at 48000 Hz; buffer sizes below
    // are in bytes, twice the sample count.
    const std::vector<int16_t> dc(48000 * 2 / 10, level);
    for (int32_t percent : {100, 75, 50, 10, 1, 0}) {
        auto buffer = off.sound().NewBuffer(2, 48000, 16, uint32_t(dc.size() * 2));
        ASSERT_TRUE(buffer);
        ASSERT_TRUE(buffer->FillBuffer(ToBytes(dc).data(), uint32_t(dc.size() * 2)));
        buffer->SetVolume(LuVolumeToAttenuation(percent));
        ASSERT_TRUE(buffer->PlayBuffer(false));
        const auto out = off.Pump(100, {});
        const double expected = level * std::pow(10.0, LuVolumeToAttenuation(percent) / 2000.0);
        // At 0 percent the table's -10000 would still leave about 0.2, but the mixer must output
        // exact silence.
        const double want = percent == 0 ? 0.0 : expected;
        EXPECT_NEAR(out[50], want, 2.0) << percent;
        EXPECT_NEAR(out[51], want, 2.0) << percent;
    }
}
