#include <gtest/gtest.h>

#include "AudioRig.h"
#include "engine/sound/SoundVolume.h"

namespace {
constexpr double kTone1 = 440;
constexpr double kTone2 = 660;
constexpr double kTone3 = 990;

// Three tracks of distinct pitch; track 3 is a short song.
struct MusicRig : AudioRig {
    MusicRig() {
        WriteTone("BGM", "Track01.bgm", 3.0, 2, kTone1);
        WriteTone("BGM", "Track02.bgm", 3.0, 2, kTone2);
        WriteTone("BGM", "Track03.bgm", 0.5, 2, kTone3);
    }
    TDSoundStream* Slot(int32_t slot) {
        GameAudioGuard hold = audio().Hold();
        return audio().Bgm().SlotStream(slot);
    }
};
}  // namespace

// A new track starts at once at its full volume in the other slot while the old one falls by
// 2 points a step and is released when it reaches 0; both are heard until then.
TEST(Music, SwitchFadesTheOldTrackOut) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(1, true, true));
    rig.Pump(kRate / 2);
    TDSoundStream* first = rig.Slot(0);
    ASSERT_NE(first, nullptr);

    ASSERT_TRUE(audio.PlayBgm(2, true, true));
    EXPECT_EQ(audio.Bgm().ActiveSlot(), 1);
    EXPECT_EQ(rig.Slot(0), first);
    TDSoundStream* second = rig.Slot(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetVolume(), LuVolumeToAttenuation(70));
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 70);

    rig.Steps(10);
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 50);
    EXPECT_EQ(first->GetVolume(), LuVolumeToAttenuation(50));
    const auto both = rig.Pump(kRate / 2);
    EXPECT_GT(ToneLevel(both, 0, kTone1), 0.05);
    EXPECT_GT(ToneLevel(both, 0, kTone2), 0.05);

    rig.Steps(24);  // 70 - 2 x 34 = 2: still there
    ASSERT_EQ(rig.Slot(0), first);
    EXPECT_EQ(first->GetVolume(), LuVolumeToAttenuation(2));
    rig.Steps(1);
    EXPECT_EQ(rig.Slot(0), nullptr);
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 0);

    const auto after = rig.Pump(kRate / 2);
    EXPECT_LT(ToneLevel(after, 0, kTone1), 0.005);
    EXPECT_GT(ToneLevel(after, 0, kTone2), 0.05);
    EXPECT_EQ(audio.BgmTrack(), 2);
}

// A third track during a cross-fade stops the fading one at once; without fade the playing one
// stops at once too.
TEST(Music, ThirdTrackDuringFadeStopsTheFadingOne) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(1, true, true));
    ASSERT_TRUE(audio.PlayBgm(2, true, true));
    rig.Steps(5);
    ASSERT_NE(rig.Slot(0), nullptr);
    TDSoundStream* second = rig.Slot(1);

    ASSERT_TRUE(audio.PlayBgm(3, true, true));
    EXPECT_EQ(audio.Bgm().ActiveSlot(), 0);
    EXPECT_EQ(rig.Slot(1), second);                  // track 2 now fades
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 70);      // from where it was
    const auto heard = rig.Pump(kRate / 4);
    EXPECT_LT(ToneLevel(heard, 0, kTone1), 0.005);   // track 1 is gone
    EXPECT_GT(ToneLevel(heard, 0, kTone3), 0.05);

    ASSERT_TRUE(audio.PlayBgm(1, true, false));
    const int32_t active = audio.Bgm().ActiveSlot();
    EXPECT_NE(rig.Slot(active), nullptr);
    EXPECT_EQ(rig.Slot(1 - active), nullptr);
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 0);
    const auto alone = rig.Pump(kRate / 4);
    EXPECT_LT(ToneLevel(alone, 0, kTone2), 0.005);
    EXPECT_LT(ToneLevel(alone, 0, kTone3), 0.005);
}

// The same track with the same loop flag goes on where it is; another loop flag restarts it.
TEST(Music, SameTrackIsNotRestarted) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(1, true, true));
    rig.Pump(kRate / 2);
    TDSoundStream* stream = rig.Slot(0);
    const uint32_t before = audio.BgmPositionMs();
    EXPECT_NEAR(before, 500, 25);

    EXPECT_TRUE(audio.PlayBgm(1, true, true));
    EXPECT_EQ(rig.Slot(0), stream);
    EXPECT_GE(audio.BgmPositionMs(), before);

    EXPECT_TRUE(audio.PlayBgm(1, false, false));
    EXPECT_NE(rig.Slot(audio.Bgm().ActiveSlot()), nullptr);
    EXPECT_LT(audio.BgmPositionMs(), before);
}

// A looping track wraps (its position stays within it); a song plays once and then no longer
// counts as playing, so playing it again starts it again.
TEST(Music, LoopingTrackWrapsAndSongEnds) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(1, true, false));
    rig.Pump(kRate * 4);
    EXPECT_TRUE(audio.IsBgmPlaying());
    EXPECT_NEAR(audio.BgmPositionMs(), 1000, 30);

    ASSERT_TRUE(audio.PlayBgm(3, false, false));
    EXPECT_TRUE(audio.IsBgmPlaying());
    const auto heard = rig.Pump(kRate * 3);
    EXPECT_FALSE(audio.IsBgmPlaying());
    EXPECT_TRUE(IsSilent(std::vector<int16_t>(heard.end() - kRate / 2, heard.end())));
    EXPECT_TRUE(audio.PlayBgm(3, false, false));
    EXPECT_TRUE(audio.IsBgmPlaying());
}

// A missing track is silent, answers false and forgets the track, so once the file is there the
// same request plays it.
TEST(Music, MissingTrackIsSilentAndRetried) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    EXPECT_FALSE(audio.PlayBgm(7, true, true));
    EXPECT_EQ(audio.BgmTrack(), 0);
    EXPECT_FALSE(audio.IsBgmPlaying());
    EXPECT_EQ(audio.BgmPositionMs(), 0u);
    EXPECT_TRUE(IsSilent(rig.Pump(kRate / 4)));

    rig.WriteTone("BGM", "Track07.bgm", 1.0, 1, kTone1);
    EXPECT_TRUE(audio.PlayBgm(7, true, true));
    EXPECT_EQ(audio.BgmTrack(), 7);
    EXPECT_GT(ToneLevel(rig.Pump(kRate / 4), 0, kTone1), 0.05);
}

// A playing track that is replaced by a missing one still fades out.
TEST(Music, MissingTrackStillRetiresThePlayingOne) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(1, true, true));
    EXPECT_FALSE(audio.PlayBgm(9, true, true));
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 70);
    EXPECT_FALSE(audio.IsBgmPlaying());
    rig.Steps(35);
    EXPECT_TRUE(IsSilent(rig.Pump(kRate / 10)));
}

// Stopping with a fade lets an audible track fall; a track at volume 0 stops at once.
TEST(Music, StopFadesOnlyWhenAudible) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(1, true, true));
    audio.StopBgm(true);
    EXPECT_EQ(audio.BgmTrack(), 0);
    EXPECT_EQ(audio.Bgm().FadeOutVolume(), 70);
    EXPECT_FALSE(audio.IsBgmPlaying());
    EXPECT_GT(ToneLevel(rig.Pump(kRate / 4), 0, kTone1), 0.01);
    rig.Steps(35);
    EXPECT_EQ(rig.Slot(0), nullptr);
    EXPECT_EQ(rig.Slot(1), nullptr);

    audio.SetVolumeBgm(0);
    ASSERT_TRUE(audio.PlayBgm(2, true, true));
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 0);
    audio.StopBgm(true);
    EXPECT_EQ(rig.Slot(0), nullptr);
    EXPECT_EQ(rig.Slot(1), nullptr);
}

// Script volume 50 with the music setting 70 is 35 %, -1529 hundredths of a decibel. A script
// change glides 2 points a step; a settings change is heard at once.
TEST(Music, VolumesGlideOrApplyAtOnce) {
    MusicRig rig;
    GameAudio& audio = rig.audio();
    audio.SetBgmVolume(50);
    ASSERT_TRUE(audio.PlayBgm(1, true, false));
    TDSoundStream* stream = rig.Slot(0);
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 35);
    EXPECT_EQ(stream->GetVolume(), -1529);

    audio.SetBgmVolume(100);
    EXPECT_EQ(stream->GetVolume(), -1529);
    rig.Steps(1);
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 37);
    rig.Steps(16);
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 69);
    rig.Steps(1);
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 70);  // never past the target
    EXPECT_EQ(stream->GetVolume(), LuVolumeToAttenuation(70));

    audio.SetVolumeBgm(40);
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 40);
    EXPECT_EQ(stream->GetVolume(), LuVolumeToAttenuation(40));

    // Several pulses in one frame step move several steps at once.
    audio.SetBgmVolume(0);
    audio.Update(5);
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 30);
}

// The heard position is counted in 64 bits: a 96 kHz stereo track passes 2^32 / 1000 bytes, where
// a 32-bit product would wrap, after 11.2 seconds.
TEST(Music, PositionOfAHighRateTrackPastElevenSeconds) {
    MusicRig rig;
    rig.Write("BGM", "Track04.bgm", OggTone(12.0, 2, kTone1, 96000));
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayBgm(4, false, false));
    rig.Pump(kRate * 23 / 2);
    EXPECT_TRUE(audio.IsBgmPlaying());
    EXPECT_NEAR(audio.BgmPositionMs(), 11500, 30);
}
