#include <gtest/gtest.h>

#include "AudioRig.h"
#include "engine/sound/SoundVolume.h"

namespace {
struct SystemRig : AudioRig {
    SystemRig() { WriteSystemSounds(); }
    TDSoundBuffer* Pool(int32_t slot) {
        GameAudioGuard hold = audio().Hold();
        return audio().System().PoolBuffer(slot);
    }
};
}  // namespace

TEST(SystemSounds, NamesByIndex) {
    EXPECT_STREQ(SystemSounds::Name(0), "SysSEOK");
    EXPECT_STREQ(SystemSounds::Name(3), "SysSEErr");
    EXPECT_STREQ(SystemSounds::Name(4), "SysSEClick01");
    EXPECT_STREQ(SystemSounds::Name(9), "SysSEClick06");
    EXPECT_STREQ(SystemSounds::Name(10), "SysSERain01");
    EXPECT_STREQ(SystemSounds::Name(13), "SysSERain04");
    EXPECT_EQ(SystemSounds::Name(14), nullptr);
    EXPECT_EQ(SystemSounds::Name(-1), nullptr);
}

// A system sound plays once at the system volume and ends.
TEST(SystemSounds, PlaysAndEnds) {
    SystemRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.OpenSystemSounds());
    audio.SetVolumeSys(60);
    EXPECT_FALSE(audio.IsSystemSoundPlaying());
    ASSERT_TRUE(audio.PlaySystemSound(4));
    EXPECT_TRUE(audio.IsSystemSoundPlaying());
    EXPECT_EQ(rig.Pool(0)->GetVolume(), LuVolumeToAttenuation(60));
    const auto heard = rig.Pump(kRate / 10);
    EXPECT_GT(ToneLevel(heard, 0, 880), 0.05);
    rig.Pump(kRate / 5);
    EXPECT_FALSE(audio.IsSystemSoundPlaying());

    // A finished buffer is reused in place; the volume setting applies from the next play.
    audio.SetVolumeSys(100);
    ASSERT_TRUE(audio.PlaySystemSound(4));
    EXPECT_EQ(audio.System().PoolIndex(), 0);
    EXPECT_EQ(rig.Pool(0)->GetVolume(), 0);
}

// Five quick plays of one sound use pool buffers 0, 1, 2, 3 and then restart buffer 0; another
// sound at a busy index replaces what is there.
TEST(SystemSounds, PoolOfFour) {
    SystemRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.OpenSystemSounds());
    std::vector<TDSoundBuffer*> seen;
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(audio.PlaySystemSound(5));
        EXPECT_EQ(audio.System().PoolIndex(), i);
        EXPECT_EQ(audio.System().PoolSound(i), 5);
        seen.push_back(rig.Pool(i));
        rig.Pump(480);
    }
    ASSERT_TRUE(audio.PlaySystemSound(5));
    EXPECT_EQ(audio.System().PoolIndex(), 0);
    EXPECT_EQ(rig.Pool(0), seen[0]);
    EXPECT_TRUE(rig.Pool(0)->IsPlaying());

    ASSERT_TRUE(audio.PlaySystemSound(12));
    EXPECT_EQ(audio.System().PoolIndex(), 1);
    EXPECT_EQ(audio.System().PoolSound(1), 12);
    for (int32_t i = 0; i < SystemSounds::kPoolSize; ++i) EXPECT_TRUE(rig.Pool(i)->IsPlaying());

    audio.StopSystemSounds();
    EXPECT_FALSE(audio.IsSystemSoundPlaying());
}

// Missing files: the others still open and play; an index outside 0..13 answers false.
TEST(SystemSounds, MissingAndOutOfRange) {
    SystemRig rig;
    rig.Remove("Game", "SysSEErr.ogg");
    rig.Write("Game", "SysSEPage.ogg", Bytes(100, 0x55));
    GameAudio& audio = rig.audio();
    EXPECT_FALSE(audio.OpenSystemSounds());
    EXPECT_FALSE(audio.System().IsOpen(3));
    EXPECT_TRUE(audio.System().IsOpen(1));
    EXPECT_FALSE(audio.PlaySystemSound(3));
    EXPECT_FALSE(audio.PlaySystemSound(1));
    EXPECT_TRUE(audio.PlaySystemSound(0));
    EXPECT_FALSE(audio.PlaySystemSound(14));
    EXPECT_FALSE(audio.PlaySystemSound(-1));

    // Once the files are right, opening again picks up the missing one; closing and opening
    // again reads every file afresh.
    rig.WriteTone("Game", "SysSEErr.ogg", 0.2, 1, 880);
    rig.WriteTone("Game", "SysSEPage.ogg", 0.2, 1, 880);
    EXPECT_TRUE(audio.OpenSystemSounds());
    EXPECT_TRUE(audio.PlaySystemSound(3));
    audio.CloseSystemSounds();
    EXPECT_FALSE(audio.PlaySystemSound(3));
    EXPECT_TRUE(audio.OpenSystemSounds());
    EXPECT_TRUE(audio.PlaySystemSound(1));
}
