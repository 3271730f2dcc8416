// Game audio: the game's sound channels (music, effects, environment, voice, rain, system sounds).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "game/audio/AudioVolumes.h"
#include "game/audio/BgmPlayer.h"
#include "game/audio/GameAudioDevice.h"
#include "game/audio/GameAudioLock.h"
#include "game/audio/RainLoop.h"
#include "game/audio/SoundChannel.h"
#include "game/audio/SystemSounds.h"

class LuFileSystem;
class TDSound;

// What GameAudio plays through. Everything may be null: a missing device means silence, a missing
// file system means its sounds are never found, a missing lock means GameAudio locks by itself.
struct GameAudioSetup {
    TDSound* sound = nullptr;           // the window's sound device
    LuFileSystem* bgmFiles = nullptr;   // the music folder "BGM"
    LuFileSystem* gameFiles = nullptr;  // game resources: rain loops and system sounds
    GameAudioLock* lock = nullptr;      // the window's audioLock (recursive)
};

// GameAudio is the one record through which every sound of the game is played; units never touch
// sound buffers for music and effects. It holds:
//   - the music channel: "Track%02d.bgm" of the music file system, streamed, with cross-fades;
//   - three effect channels: sound effect (once), environment (looping, may fade in) and voice
//     (once), each holding one sound decoded whole from "name.ogg" of a file system the caller
//     passes with each play (the story's effect source, its voice pack);
//   - the rain ambience: "rainNN.ogg" plus the side loops "rainNNL.ogg" and "rainNNR.ogg";
//   - the fourteen system sounds "SysSEOK" ... "SysSERain04" (+ ".ogg") in a pool of four.
// Volumes are percentages 0..100. Each channel has a script volume (default 100) scaled by one of
// the player's five settings (GameAudioVolumes); the product goes through the volume table to the
// device. Placed sounds ((x, y) other than (0, 0)) pan to their side and must be mono files (a
// stereo file cannot be placed and stays silent); one behind the listener (y >= 1) follows the
// rear setting.
//
// Missing files, unreadable sounds and a device that could not be started are not errors: the
// channel stays silent and the play call answers false (a system sound without a device answers
// true). A bad file never makes anything here throw.
//
// Locking. Every public operation takes the lock given at construction (the window's audioLock,
// through GameAudioLockRef) for its whole duration. The lock must be recursive: callers that
// already hold it, such as the frame step, call in freely. Use Hold() to keep several calls
// together (a menu reading "is it playing" and "where is it" in one go). Sound threads refill the
// music stream without this lock. The device, the file systems and the lock must outlive the
// GameAudio object.
//
// The application:
//   start-up, after the file systems are mounted and TDSound exists (the device need not be
//   started yet):
//       audioLockRef = std::make_unique<GameAudioLockRef<TRankedLock>>(locks.audioLock);
//       audio = std::make_unique<GameAudio>(GameAudioSetup{sound, bgmFiles, gameFiles, audioLockRef.get()});
//       audio->SetVolumes(volumes read from the settings file);
//       if (!audio->OpenSystemSounds()) ... "Initialization failed." (the sounds are required);
//   every frame step with n >= 1 pulses elapsed:   audio->Update(n);
//   the configuration menu: SetVolumeBgm / SetVolumeSe / SetVolumeVoice / SetVolumeRear /
//   SetVolumeSys, each heard at once (rain on the next step, system sounds on the next play);
//   at exit: write Volumes() to the settings file; audio->ReleaseAll() before the device shuts
//   down; audio.reset() (closes the system sound files) before the file systems go.
//
// The story (script commands and the adventure unit):
//   BGMPlay n / BGMPlayF n, f      PlayBgm(n, true, fade)      (BGMPlay fades: fade = true)
//   SongPlay n / SongPlayF n, f    PlayBgm(n, false, fade)     (a vocal song plays once)
//   BGMStop(F), SongStop(F)        StopBgm(fade)
//   BGMVol v, SongVol v            SetBgmVolume(v)             (glides 2 points per step)
//   SEPlay n                       PlayEffect("se%03d", seFiles, x, y)
//   SEStop / SEVol v               StopChannel(kEffect, false) / SetChannelVolume(kEffect, v)
//   EnvPlay(F) n, f                PlayEnvironment("se%03d", seFiles, fadeIn, x, y)
//   EnvStop(F) / EnvVol v          StopChannel(kEnvironment, fade) / SetChannelVolume(kEnvironment, v)
//   Voice n                        PlayVoiceSound("%06u", voiceFiles, x, y) (the name without ".ogg")
//   VoiceVol v                     SetChannelVolume(kVoice, v)
//   rain sound update              SetRainSound(sound) (-1: faded stop; RainSoundFor picks by power)
//   RainVol v                      SetRainVolume(v)
//   leaving the story              StopStorySounds()
//   waiting for clicks to finish   IsSystemSoundPlaying()
// The menus: PlaySystemSound(i); the sound room, under Hold(): IsBgmPlaying, BgmTrack and
// BgmPositionMs; the movie player's volume: Volumes().bgm.
class GameAudio {
public:
    enum class Channel { kEffect = 0, kEnvironment = 1, kVoice = 2 };
    static constexpr Channel kEffect = Channel::kEffect;
    static constexpr Channel kEnvironment = Channel::kEnvironment;
    static constexpr Channel kVoice = Channel::kVoice;

    explicit GameAudio(const GameAudioSetup& setup);
    ~GameAudio();
    GameAudio(const GameAudio&) = delete;
    GameAudio& operator=(const GameAudio&) = delete;

    // Keeps the lock for the life of the returned guard.
    [[nodiscard]] GameAudioGuard Hold() { return GameAudioGuard(*lock_); }

    // Start-up and tear-down.
    // Opens the fourteen system sound files; true when all of them opened.
    bool OpenSystemSounds();
    // Stops and releases every buffer: music, channels, rain, the system sound pool, silences.
    void ReleaseAll();
    // Closes the system sound files (after releasing the pool).
    void CloseSystemSounds();

    // The frame step, n >= 1 pulses elapsed: music, channel and rain fades advance by n steps.
    void Update(int32_t steps);

    // Music.
    bool PlayBgm(int32_t track, bool loop, bool fade);
    void StopBgm(bool fade);
    void SetBgmVolume(int32_t percent);
    int32_t BgmVolume();
    // The track last started (0 after a stop or a failed start; a song that ended keeps its number).
    int32_t BgmTrack();
    // The active music stream exists and plays (a song that ended by itself no longer plays).
    bool IsBgmPlaying();
    uint32_t BgmPositionMs();

    // Sound effect, environment and voice. Names are without ".ogg"; (x, y) = (0, 0) is unplaced.
    bool PlayEffect(std::string_view name, LuFileSystem* files, int32_t x, int32_t y);
    bool PlayEnvironment(std::string_view name, LuFileSystem* files, bool fadeIn, int32_t x, int32_t y);
    bool PlayVoiceSound(std::string_view name, LuFileSystem* files, int32_t x, int32_t y);
    void StopChannel(Channel channel, bool fade);
    // The script's volume of a channel, applied at once.
    void SetChannelVolume(Channel channel, int32_t percent);
    int32_t ChannelVolume(Channel channel);
    // Sets the channel's sound to its effective volume at once.
    void ApplyChannelVolume(Channel channel);
    bool IsChannelPlaying(Channel channel);

    // Rain.
    bool PlayRain(int32_t sound);
    void StopRain(bool fade);
    // A negative sound stops the rain with a fade; any other plays it.
    void SetRainSound(int32_t sound);
    bool IsRainPlaying();
    // The rain sound in use (-1 none).
    int32_t RainSound();
    void SetRainVolume(int32_t percent);
    int32_t RainVolume();
    // The rain sound for a rain power (0..255): its strength level 0..4, plus 5 heard from inside.
    static int32_t RainSoundFor(int32_t power, bool inside);

    // System sounds 0..13.
    bool PlaySystemSound(int32_t index);
    bool IsSystemSoundPlaying();
    void StopSystemSounds();

    // The player's volume settings. Each setter also re-levels what it governs.
    GameAudioVolumes Volumes();
    void SetVolumes(const GameAudioVolumes& volumes);
    void SetVolumeSys(int32_t percent);
    void SetVolumeBgm(int32_t percent);
    void SetVolumeSe(int32_t percent);
    void SetVolumeVoice(int32_t percent);
    void SetVolumeRear(int32_t percent);

    // Leaving the story: the voice, effect, environment, rain and system sounds stop at once and
    // every script volume returns to 100 (the music's too, applied at once); the music plays on.
    void StopStorySounds();

    // Read-only views for diagnostics and tests; hold the lock (Hold) while using them.
    const BgmPlayer& Bgm() const { return bgm_; }
    const SoundChannel& ChannelState(Channel channel) const;
    const RainLoop& Rain() const { return rain_; }
    const SystemSounds& System() const { return system_; }
    bool DeviceReady() const { return device_.Ready(); }

private:
    SoundChannel& ChannelOf(Channel channel);
    void SetSetting(int32_t GameAudioVolumes::*setting, int32_t percent);
    void ApplySettings();

    std::unique_ptr<GameAudioOwnLock> ownLock_;
    GameAudioLock* lock_;
    GameAudioVolumes volumes_;
    GameAudioDevice device_;
    BgmPlayer bgm_;
    SoundChannel effect_;
    SoundChannel environment_;
    SoundChannel voice_;
    RainLoop rain_;
    SystemSounds system_;
};
