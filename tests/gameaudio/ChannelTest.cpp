#include <gtest/gtest.h>

#include "AudioRig.h"
#include "engine/sound/SoundVolume.h"
#include "game/audio/SoundLoader.h"

namespace {
using Channel = GameAudio::Channel;

struct ChannelRig : AudioRig {
    ChannelRig() {
        WriteTone("SE", "se001.ogg", 0.5, 1, 1000);
        WriteTone("SE", "se002.ogg", 2.0, 1, 1500);
        WriteTone("SE", "se003.ogg", 0.5, 2, 700);  // stereo: cannot be placed
        WriteTone("SE", "000005.ogg", 0.5, 1, 500);
    }
    TDSoundBuffer* Buffer(Channel channel) {
        GameAudioGuard hold = audio().Hold();
        return audio().ChannelState(channel).Buffer();
    }
    bool Play(Channel channel, const char* name, int32_t x, int32_t y) {
        switch (channel) {
        case Channel::kEffect: return audio().PlayEffect(name, &seFiles(), x, y);
        case Channel::kEnvironment: return audio().PlayEnvironment(name, &seFiles(), false, x, y);
        case Channel::kVoice: return audio().PlayVoiceSound(name, &seFiles(), x, y);
        }
        return false;
    }
};
}  // namespace

// Script coordinates 1..11 (and -11..-1) are pulled out to 12; the device position is a
// hundredth of the coordinate.
TEST(Placement, SnapsNearCoordinatesAndScales) {
    const struct {
        int32_t x, y;
        float px, pz;
    } cases[] = {
        {5, 0, 0.12f, 0.0f},   {-40, 0, -0.40f, 0.0f}, {1, -11, 0.12f, -0.12f}, {11, 12, 0.12f, 0.12f},
        {-1, 0, -0.12f, 0.0f}, {-12, 300, -0.12f, 3.0f}, {0, 1, 0.0f, 0.12f},
    };
    for (const auto& c : cases) {
        const SoundPlace p = PlacementOf(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.z, c.pz) << c.x << "," << c.y;
    }
}

// Unplaced sounds get a flat buffer, placed ones a placed buffer that pans to their side.
TEST(Channels, PlacedEffectPansToItsSide) {
    ChannelRig rig;
    ASSERT_TRUE(rig.audio().PlayEffect("se001", &rig.seFiles(), 0, 0));
    EXPECT_EQ(dynamic_cast<TDSoundBuffer3D*>(rig.Buffer(Channel::kEffect)), nullptr);
    const auto centre = rig.Pump(kRate / 5);
    EXPECT_NEAR(ToneLevel(centre, 0, 1000), ToneLevel(centre, 1, 1000), 0.01);

    ASSERT_TRUE(rig.audio().PlayEffect("se001", &rig.seFiles(), 60, 0));
    EXPECT_NE(dynamic_cast<TDSoundBuffer3D*>(rig.Buffer(Channel::kEffect)), nullptr);
    const auto right = rig.Pump(kRate / 5);
    EXPECT_GT(ToneLevel(right, 1, 1000), 2 * ToneLevel(right, 0, 1000));

    ASSERT_TRUE(rig.audio().PlayEffect("se001", &rig.seFiles(), -60, 0));
    const auto left = rig.Pump(kRate / 5);
    EXPECT_GT(ToneLevel(left, 0, 1000), 2 * ToneLevel(left, 1, 1000));

    // A placed sound must be mono; a stereo one stays silent.
    EXPECT_FALSE(rig.audio().PlayEffect("se003", &rig.seFiles(), 60, 0));
    EXPECT_EQ(rig.Buffer(Channel::kEffect), nullptr);
    EXPECT_TRUE(rig.audio().PlayEffect("se003", &rig.seFiles(), 0, 0));
}

// Effective volume: script volume x (rear setting when behind the listener, else the channel's
// own setting) / 100.
TEST(Channels, EffectiveVolumeFollowsSettingOrRear) {
    const struct {
        Channel channel;
        int32_t script, y, expected;
    } cases[] = {
        {Channel::kEffect, 50, 0, 40},        // SE 80
        {Channel::kEffect, 50, 1, 30},        // rear 60
        {Channel::kEffect, 100, -30, 80},     // in front: SE
        {Channel::kEnvironment, 75, 0, 60},   // SE 80
        {Channel::kEnvironment, 100, 20, 60}, // rear
        {Channel::kVoice, 100, 0, 70},        // voice 70
        {Channel::kVoice, 50, 5, 30},         // rear
    };
    for (const auto& c : cases) {
        ChannelRig rig;
        rig.audio().SetVolumes({100, 70, 80, 70, 60});
        rig.audio().SetChannelVolume(c.channel, c.script);
        const char* name = c.channel == Channel::kVoice ? "000005" : "se001";
        ASSERT_TRUE(rig.Play(c.channel, name, 0, c.y));
        TDSoundBuffer* buffer = rig.Buffer(c.channel);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetVolume(), LuVolumeToAttenuation(c.expected))
            << int(c.channel) << " script " << c.script << " y " << c.y;
    }
}

// Each settings volume re-levels exactly the channels that follow it, at once.
TEST(Channels, SettingsReLevelTheirChannels) {
    using Setter = void (GameAudio::*)(int32_t);
    const struct {
        Setter setter;
        bool effect, environment, voice;  // effect is placed behind, the others in front
    } cases[] = {
        {&GameAudio::SetVolumeSe, false, true, false},
        {&GameAudio::SetVolumeVoice, false, false, true},
        {&GameAudio::SetVolumeRear, true, false, false},
        {&GameAudio::SetVolumeSys, false, false, false},
        {&GameAudio::SetVolumeBgm, false, false, false},
    };
    for (const auto& c : cases) {
        ChannelRig rig;
        ASSERT_TRUE(rig.audio().PlayEffect("se001", &rig.seFiles(), 0, 40));
        ASSERT_TRUE(rig.audio().PlayEnvironment("se002", &rig.seFiles(), false, 0, 0));
        ASSERT_TRUE(rig.audio().PlayVoiceSound("000005", &rig.seFiles(), 0, 0));
        (rig.audio().*c.setter)(30);
        const int32_t changed = LuVolumeToAttenuation(30);
        EXPECT_EQ(rig.Buffer(Channel::kEffect)->GetVolume() == changed, c.effect);
        EXPECT_EQ(rig.Buffer(Channel::kEnvironment)->GetVolume() == changed, c.environment);
        EXPECT_EQ(rig.Buffer(Channel::kVoice)->GetVolume() == changed, c.voice);
    }
}

// An environment loop started with a fade rises 2 points a step from silence and reaches 100
// after 50 steps; a faded stop falls the same way and then lets the sound go.
TEST(Channels, EnvironmentFadesInAndOut) {
    ChannelRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayEnvironment("se002", &rig.seFiles(), true, 0, 0));
    TDSoundBuffer* loop = rig.Buffer(Channel::kEnvironment);
    EXPECT_EQ(loop->GetVolume(), -10000);
    rig.Steps(49);
    EXPECT_EQ(audio.ChannelState(Channel::kEnvironment).CurrentVolume(), 98);
    rig.Steps(1);
    EXPECT_EQ(audio.ChannelState(Channel::kEnvironment).CurrentVolume(), 100);
    EXPECT_EQ(loop->GetVolume(), 0);
    rig.Pump(kRate * 3);
    EXPECT_TRUE(audio.IsChannelPlaying(Channel::kEnvironment));  // it loops

    audio.StopChannel(Channel::kEnvironment, true);
    EXPECT_TRUE(audio.ChannelState(Channel::kEnvironment).IsFadingOut());
    rig.Steps(49);
    EXPECT_EQ(rig.Buffer(Channel::kEnvironment), loop);
    rig.Steps(1);
    EXPECT_EQ(rig.Buffer(Channel::kEnvironment), nullptr);
    EXPECT_FALSE(audio.IsChannelPlaying(Channel::kEnvironment));
    EXPECT_TRUE(IsSilent(rig.Pump(kRate / 10)));
}

// Playing the sound already held at the same place restarts it (and cancels a fade-out);
// another name or place loads afresh.
TEST(Channels, SameSoundRestartsOtherReplaces) {
    ChannelRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayEnvironment("se002", &rig.seFiles(), false, 0, 0));
    TDSoundBuffer* loop = rig.Buffer(Channel::kEnvironment);
    audio.StopChannel(Channel::kEnvironment, true);
    rig.Steps(10);
    ASSERT_TRUE(audio.PlayEnvironment("se002", &rig.seFiles(), false, 0, 0));
    EXPECT_EQ(rig.Buffer(Channel::kEnvironment), loop);
    EXPECT_FALSE(audio.ChannelState(Channel::kEnvironment).IsFadingOut());
    EXPECT_EQ(audio.ChannelState(Channel::kEnvironment).CurrentVolume(), 100);
    rig.Steps(60);
    EXPECT_TRUE(audio.IsChannelPlaying(Channel::kEnvironment));

    ASSERT_TRUE(audio.PlayEnvironment("se002", &rig.seFiles(), false, 30, 0));
    EXPECT_NE(dynamic_cast<TDSoundBuffer3D*>(rig.Buffer(Channel::kEnvironment)), nullptr);
    EXPECT_EQ(audio.ChannelState(Channel::kEnvironment).X(), 30);
}

// An effect plays once and ends; a faded stop of the effect or voice channel also finishes.
TEST(Channels, EffectEndsAndFadedStopsFinish) {
    ChannelRig rig;
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.PlayEffect("se001", &rig.seFiles(), 0, 0));
    EXPECT_TRUE(audio.IsChannelPlaying(Channel::kEffect));
    rig.Pump(kRate);
    EXPECT_FALSE(audio.IsChannelPlaying(Channel::kEffect));

    for (Channel channel : {Channel::kEffect, Channel::kVoice}) {
        ASSERT_TRUE(rig.Play(channel, "se002", 0, 0));
        audio.StopChannel(channel, true);
        rig.Steps(50);
        EXPECT_EQ(rig.Buffer(channel), nullptr) << int(channel);
    }
}

// Missing, empty, garbage and cut-off files never crash; what cannot be decoded leaves the
// channel empty and silent.
TEST(Channels, BadFilesLeaveTheChannelSilent) {
    ChannelRig rig;
    Bytes cut = OggTone(0.5, 1, 1000);
    cut.resize(cut.size() / 2);
    Bytes garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    Bytes lying = OggTone(0.5, 1, 1000);
    lying[0] = 'X';
    rig.Write("SE", "se010.ogg", {});
    rig.Write("SE", "se011.ogg", garbage);
    rig.Write("SE", "se012.ogg", lying);
    rig.Write("SE", "se013.ogg", cut);
    for (const char* name : {"se010", "se011", "se012", "se404"}) {
        for (int32_t x : {0, 20}) {
            EXPECT_FALSE(rig.audio().PlayEffect(name, &rig.seFiles(), x, 0)) << name;
            EXPECT_EQ(rig.Buffer(Channel::kEffect), nullptr);
            EXPECT_FALSE(rig.audio().PlayEnvironment(name, &rig.seFiles(), true, x, 0)) << name;
        }
    }
    EXPECT_FALSE(rig.audio().PlayVoiceSound("se010", nullptr, 0, 0));
    rig.audio().PlayEffect("se013", &rig.seFiles(), 0, 0);  // whatever decodes may play
    rig.Pump(kRate);
    EXPECT_TRUE(IsSilent(rig.Pump(kRate / 10)));
}
