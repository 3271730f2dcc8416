#include <gtest/gtest.h>

#include "AudioRig.h"
#include "engine/sound/SoundVolume.h"

namespace {
// Rain 0 has all three loops; rain 1 only its centre; rain 2 only one side.
struct RainRig : AudioRig {
    RainRig() {
        WriteTone("Game", "rain01.ogg", 1.0, 2, 300);
        WriteTone("Game", "rain01L.ogg", 1.0, 1, 400);
        WriteTone("Game", "rain01R.ogg", 1.0, 1, 500);
        WriteTone("Game", "rain02.ogg", 1.0, 2, 600);
        WriteTone("Game", "rain03.ogg", 1.0, 2, 700);
        WriteTone("Game", "rain03L.ogg", 1.0, 1, 800);
    }
    TDSoundBuffer* Loop(int32_t index) {
        GameAudioGuard hold = audio().Hold();
        return audio().Rain().Buffer(index);
    }
    int32_t Loops() { return (Loop(0) != nullptr) + (Loop(1) != nullptr) + (Loop(2) != nullptr); }
};
}  // namespace

// The sides need both files; the centre follows the effect setting and the sides the rear one;
// the sides sit left and right.
TEST(Rain, LoopsAndTheirVolumes) {
    RainRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayRain(0));
    EXPECT_EQ(rig.Loops(), 3);
    EXPECT_EQ(rig.Loop(0)->GetVolume(), LuVolumeToAttenuation(100));
    EXPECT_EQ(rig.Loop(1)->GetVolume(), LuVolumeToAttenuation(90));
    EXPECT_EQ(rig.Loop(2)->GetVolume(), LuVolumeToAttenuation(90));
    const auto heard = rig.Pump(kRate * 2);
    EXPECT_TRUE(audio.IsRainPlaying());  // looping
    EXPECT_GT(ToneLevel(heard, 0, 400), 2 * ToneLevel(heard, 1, 400));
    EXPECT_GT(ToneLevel(heard, 1, 500), 2 * ToneLevel(heard, 0, 500));
    EXPECT_EQ(audio.RainSound(), 0);

    ASSERT_TRUE(audio.PlayRain(1));
    EXPECT_EQ(rig.Loops(), 1);
    ASSERT_TRUE(audio.PlayRain(2));
    EXPECT_EQ(rig.Loops(), 1);
    EXPECT_NE(rig.Loop(0), nullptr);
    EXPECT_EQ(audio.RainSound(), 2);

    EXPECT_FALSE(audio.PlayRain(7));  // no such files
    EXPECT_EQ(rig.Loops(), 0);
    EXPECT_FALSE(audio.IsRainPlaying());
}

// Volume changes of the rain or the settings are heard on the next steps, 2 points at a time.
TEST(Rain, VolumeChangesGlide) {
    RainRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayRain(0));
    audio.SetRainVolume(50);
    audio.SetVolumeRear(100);
    EXPECT_EQ(audio.Rain().CentreVolume(), 100);
    EXPECT_EQ(audio.Rain().SideVolume(), 90);
    rig.Steps(1);
    EXPECT_EQ(audio.Rain().CentreVolume(), 98);
    EXPECT_EQ(audio.Rain().SideVolume(), 88);
    EXPECT_EQ(rig.Loop(1)->GetVolume(), LuVolumeToAttenuation(88));
    rig.Steps(30);
    EXPECT_EQ(audio.Rain().CentreVolume(), 50);
    EXPECT_EQ(audio.Rain().SideVolume(), 50);
}

// A faded stop stops counting as rain at once, fades both parts and then releases the loops;
// asking for the same sound meanwhile only cancels the fade. -1 asks for a faded stop.
TEST(Rain, FadedStopAndResume) {
    RainRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayRain(0));
    TDSoundBuffer* centre = rig.Loop(0);
    audio.StopRain(true);
    EXPECT_FALSE(audio.IsRainPlaying());
    rig.Steps(10);
    EXPECT_TRUE(audio.PlayRain(0));
    EXPECT_EQ(rig.Loop(0), centre);
    EXPECT_TRUE(audio.IsRainPlaying());
    rig.Steps(10);  // back to full volume
    EXPECT_EQ(audio.Rain().CentreVolume(), 100);
    EXPECT_EQ(audio.Rain().SideVolume(), 90);

    audio.SetRainSound(-1);
    rig.Steps(49);
    EXPECT_EQ(rig.Loops(), 3);
    rig.Steps(1);
    EXPECT_EQ(rig.Loops(), 0);
    EXPECT_EQ(audio.RainSound(), -1);
    EXPECT_TRUE(IsSilent(rig.Pump(kRate / 10)));

    // Inaudible rain stops at once.
    audio.SetRainVolume(0);
    ASSERT_TRUE(audio.PlayRain(0));
    audio.StopRain(true);
    EXPECT_EQ(rig.Loops(), 0);
}

// Rain power 0..255 picks one of five strengths, five more heard from inside.
TEST(Rain, SoundForPower) {
    const struct {
        int32_t power;
        bool inside;
        int32_t sound;
    } cases[] = {{0, false, 0}, {49, false, 0}, {50, false, 1}, {199, false, 3}, {200, false, 4},
                 {255, false, 4}, {0, true, 5}, {120, true, 7}, {255, true, 9}, {-5, false, 0}};
    for (const auto& c : cases) EXPECT_EQ(GameAudio::RainSoundFor(c.power, c.inside), c.sound) << c.power;
}
