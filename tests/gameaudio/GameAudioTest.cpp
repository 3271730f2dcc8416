/*
 * Exercises GameAudio as a whole: with no device, across a story reset, with volume clamping,
 * under an injected lock, with two threads at once, and after the device shuts down mid-play. Most
 * tests use the rig's own GameAudio. The lock test builds one directly from GameAudioSetup with
 * CountingLock, so every take and release can be counted. WriteEverything gives each test a music
 * track, an effect, a rain loop and the system sounds, so failures come from GameAudio rather than
 * missing files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "AudioRig.h"

namespace {
using Channel = GameAudio::Channel;

// Counts how often the lock is taken and checks every take is given back.
class CountingLock : public GameAudioLock {
public:
    // The mutex is taken before the counters change, so depth_ and takes_ only move while the lock
    // is held.
    void Lock() override {
        mutex_.lock();
        ++depth_;
        ++takes_;
    }
    // The depth is lowered before unlocking, for the same reason.
    void Unlock() override {
        --depth_;
        mutex_.unlock();
    }
    int takes() const { return takes_; }
    int depth() const { return depth_; }

private:
    // The mutex is recursive because an operation run inside Hold() takes the lock again on the
    // same thread; a plain mutex would deadlock at the second call.
    std::recursive_mutex mutex_;
    int depth_ = 0;
    int takes_ = 0;
};

// se001 is mono, so placed plays can succeed; rain01 is what PlayRain(0) opens.
void WriteEverything(AudioRig& rig) {
    rig.WriteTone("BGM", "Track01.bgm", 1.0, 2, 440);
    rig.WriteTone("SE", "se001.ogg", 0.3, 1, 1000);
    rig.WriteTone("Game", "rain01.ogg", 0.5, 2, 300);
    rig.WriteSystemSounds();
}
}  // namespace

// Without a started device every operation does nothing; a system sound still answers true.
TEST(GameAudio, WithoutDeviceEverythingIsQuiet) {
    // Passing false leaves the device unstarted, which is why DeviceReady answers false below.
    AudioRig rig(false);
    WriteEverything(rig);
    GameAudio& audio = rig.audio();
    EXPECT_FALSE(audio.DeviceReady());
    EXPECT_TRUE(audio.OpenSystemSounds());
    EXPECT_FALSE(audio.PlayBgm(1, true, true));
    EXPECT_FALSE(audio.PlayEffect("se001", &rig.seFiles(), 0, 0));
    EXPECT_FALSE(audio.PlayEnvironment("se001", &rig.seFiles(), true, 10, 10));
    EXPECT_FALSE(audio.PlayVoiceSound("se001", &rig.seFiles(), 0, 0));
    EXPECT_FALSE(audio.PlayRain(0));
    // Here true only means the request was accepted; IsSystemSoundPlaying still answers false
    // because nothing can sound.
    EXPECT_TRUE(audio.PlaySystemSound(0));
    EXPECT_FALSE(audio.IsSystemSoundPlaying());
    audio.StopBgm(true);
    audio.StopRain(true);
    audio.StopChannel(Channel::kEnvironment, true);
    audio.SetVolumeBgm(20);
    // Frame steps, stops and volume changes must all run without a device; only the music queries
    // after them are checked.
    audio.Update(3);
    audio.StopStorySounds();
    EXPECT_FALSE(audio.IsBgmPlaying());
    EXPECT_EQ(audio.BgmPositionMs(), 0u);
}

// Leaving the story stops every sound but the music and puts the script volumes back to 100.
TEST(GameAudio, StopStorySoundsKeepsTheMusic) {
    AudioRig rig;
    WriteEverything(rig);
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.OpenSystemSounds());
    // The script volumes are first lowered away from 100, so the reset in StopStorySounds can be
    // seen.
    audio.SetBgmVolume(40);
    for (Channel channel : {Channel::kEffect, Channel::kEnvironment, Channel::kVoice})
        audio.SetChannelVolume(channel, 30);
    audio.SetRainVolume(30);
    ASSERT_TRUE(audio.PlayBgm(1, true, false));
    ASSERT_TRUE(audio.PlayEffect("se001", &rig.seFiles(), 0, 0));
    ASSERT_TRUE(audio.PlayEnvironment("se001", &rig.seFiles(), false, 0, 0));
    ASSERT_TRUE(audio.PlayVoiceSound("se001", &rig.seFiles(), 0, 0));
    ASSERT_TRUE(audio.PlayRain(0));
    ASSERT_TRUE(audio.PlaySystemSound(2));

    audio.StopStorySounds();
    EXPECT_FALSE(audio.IsChannelPlaying(Channel::kEffect));
    EXPECT_FALSE(audio.IsChannelPlaying(Channel::kEnvironment));
    EXPECT_FALSE(audio.IsChannelPlaying(Channel::kVoice));
    EXPECT_FALSE(audio.IsRainPlaying());
    EXPECT_EQ(audio.RainSound(), -1);
    EXPECT_FALSE(audio.IsSystemSoundPlaying());
    EXPECT_TRUE(audio.IsBgmPlaying());
    for (Channel channel : {Channel::kEffect, Channel::kEnvironment, Channel::kVoice})
        EXPECT_EQ(audio.ChannelVolume(channel), 100);
    EXPECT_EQ(audio.RainVolume(), 100);
    EXPECT_EQ(audio.BgmVolume(), 100);
    // 70 is the default music setting times script volume 100 / 100, set straight away rather than
    // gliding 2 points a step.
    EXPECT_EQ(audio.Bgm().CurrentVolume(), 70);  // applied at once
}

// Volumes are percentages: settings and script volumes outside 0..100 are brought into range.
TEST(GameAudio, VolumesStayPercentages) {
    AudioRig rig;
    GameAudio& audio = rig.audio();
    // Traced: 150 clamps to 100, -3 to 0 and 101 to 100, while 50 stays.
    audio.SetVolumes({150, -3, 100, 101, 50});
    const GameAudioVolumes v = audio.Volumes();
    EXPECT_EQ(v.sys, 100);
    EXPECT_EQ(v.bgm, 0);
    EXPECT_EQ(v.voice, 100);
    EXPECT_EQ(v.rear, 50);
    audio.SetBgmVolume(1000);
    EXPECT_EQ(audio.BgmVolume(), 100);
    audio.SetChannelVolume(Channel::kVoice, -1);
    EXPECT_EQ(audio.ChannelVolume(Channel::kVoice), 0);
    const GameAudioVolumes defaults;
    EXPECT_EQ(defaults.bgm, 70);
    EXPECT_EQ(defaults.rear, 90);
}

// Every operation takes the given lock and gives it back, also when the caller already holds it.
TEST(GameAudio, EveryOperationTakesTheWindowLock) {
    AudioRig rig;
    WriteEverything(rig);
    CountingLock lock;
    // Built apart from the rig so that every lock this GameAudio takes goes through CountingLock.
    GameAudio audio(GameAudioSetup{&rig.sound(), &rig.bgmFiles(), &rig.gameFiles(), &lock});
    LuFileSystem* se = &rig.seFiles();
    const std::function<void()> operations[] = {
        [&] { audio.OpenSystemSounds(); },
        [&] { audio.PlayBgm(1, true, true); },
        [&] { audio.StopBgm(true); },
        [&] { audio.SetBgmVolume(50); },
        [&] { audio.BgmPositionMs(); },
        [&] { audio.IsBgmPlaying(); },
        [&] { audio.PlayEffect("se001", se, 0, 0); },
        [&] { audio.PlayEnvironment("se001", se, true, 0, 0); },
        [&] { audio.PlayVoiceSound("se001", se, 0, 0); },
        [&] { audio.StopChannel(Channel::kVoice, false); },
        [&] { audio.SetChannelVolume(Channel::kEffect, 10); },
        [&] { audio.PlayRain(0); },
        [&] { audio.StopRain(true); },
        [&] { audio.IsRainPlaying(); },
        [&] { audio.PlaySystemSound(1); },
        [&] { audio.IsSystemSoundPlaying(); },
        [&] { audio.SetVolumeRear(20); },
        [&] { audio.Update(2); },
        [&] { audio.StopStorySounds(); },
        [&] { audio.ReleaseAll(); },
    };
    // Each operation runs twice: once unheld, and once while Hold() keeps the lock taken.
    for (const auto& operation : operations) {
        const int before = lock.takes();
        operation();
        // This is greater-than rather than equal, because one operation may take the lock more
        // than once.
        EXPECT_GT(lock.takes(), before);
        EXPECT_EQ(lock.depth(), 0);
        {
            GameAudioGuard held = audio.Hold();
            operation();
            // The depth is still 1 after the call, so the operation gave back all of its own takes
            // and only the guard's take remains.
            EXPECT_EQ(lock.depth(), 1);
        }
    }
}

// The game thread's commands and the frame step's fades may come from two threads at once.
TEST(GameAudio, CommandsAndFramesFromTwoThreads) {
    AudioRig rig;
    WriteEverything(rig);
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.OpenSystemSounds());
    std::atomic<bool> done{false};
    // This thread plays the frame step, moving fades one step per Update(1) while the main thread
    // sends commands.
    std::thread frames([&] {
        while (!done.load()) {
            audio.Update(1);
            audio.IsSystemSoundPlaying();
        }
    });
    // The indices vary the loop flag, x 0..2, system sound 0..13, rain on and off and SE 0..100,
    // so switches, restarts and fades overlap.
    for (int i = 0; i < 40; ++i) {
        audio.PlayBgm(1, i % 2 == 0, true);
        audio.PlayEnvironment("se001", &rig.seFiles(), true, i % 3, 0);
        audio.StopChannel(Channel::kEnvironment, true);
        audio.PlaySystemSound(i % 14);
        audio.SetRainSound(i % 3 == 0 ? -1 : 0);
        audio.SetVolumeSe(i % 101);
    }
    done = true;
    frames.join();
    audio.ReleaseAll();
    EXPECT_FALSE(audio.IsBgmPlaying());
}

// The device may shut down while sounds play (the window stops it before the channel block is
// cleared): afterwards the channels only let go of what they hold.
TEST(GameAudio, DeviceShutdownWhilePlaying) {
    AudioRig rig;
    WriteEverything(rig);
    GameAudio& audio = rig.audio();
    ASSERT_TRUE(audio.OpenSystemSounds());
    ASSERT_TRUE(audio.PlayBgm(1, true, false));
    // The second request switches with a fade, so one slot fades while the other plays when the
    // device goes.
    ASSERT_TRUE(audio.PlayBgm(1, false, true));  // one fading, one playing
    ASSERT_TRUE(audio.PlayEnvironment("se001", &rig.seFiles(), true, 0, 0));
    ASSERT_TRUE(audio.PlayRain(0));
    ASSERT_TRUE(audio.PlaySystemSound(0));
    rig.Pump(kRate / 10);

    // After shutdown, Update must drop the music, and PlaySystemSound answers true as in the
    // no-device test.
    rig.sound().ShutdownDevice();
    audio.Update(3);
    EXPECT_FALSE(audio.IsBgmPlaying());
    EXPECT_FALSE(audio.IsSystemSoundPlaying());
    EXPECT_FALSE(audio.PlayBgm(1, true, true));
    EXPECT_TRUE(audio.PlaySystemSound(1));
    audio.StopChannel(Channel::kEnvironment, true);
    audio.StopRain(true);
    audio.ReleaseAll();
    audio.CloseSystemSounds();
}
