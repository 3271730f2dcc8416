/*
 * Serialises every public audio call behind one recursive lock and forwards it to the member that
 * owns that sound: the music player, three SoundChannel objects, the rain loop or the system-sound
 * pool. All of them share one device wrapper and one settings record. The constructor chooses the
 * lock, either the caller's or one owned here. Setting changes clamp the percentage into volumes_,
 * then re-level the players that read that setting so the change is heard at once.
 */
#include "game/audio/GameAudio.h"

#include <algorithm>
#include <utility>

#include "engine/sound/TDSound.h"

namespace {
// Rain power is bucketed in steps of 50 up to level 4; sounds heard from inside sit 5 above their
// outside counterparts.
constexpr int32_t kRainPowerPerLevel = 50;
constexpr int32_t kRainLevels = 4;
constexpr int32_t kInsideRain = 5;
}  // namespace

// ownLock_ is created only when no lock is supplied. It is declared before lock_, so it exists
// when lock_ is pointed at it. The players keep references to device_ and volumes_, which are
// declared earlier and therefore built first.
GameAudio::GameAudio(const GameAudioSetup& setup)
    : ownLock_(setup.lock ? nullptr : std::make_unique<GameAudioOwnLock>()),
      lock_(setup.lock ? setup.lock : ownLock_.get()),
      device_(setup.sound),
      bgm_(device_, volumes_, setup.bgmFiles),
      effect_(device_, volumes_, &GameAudioVolumes::se),
      environment_(device_, volumes_, &GameAudioVolumes::se),
      voice_(device_, volumes_, &GameAudioVolumes::voice),
      rain_(device_, volumes_, setup.gameFiles),
      system_(device_, volumes_, setup.gameFiles) {}

// Buffers, including the system sound pool, are released before the system sound files are closed.
GameAudio::~GameAudio() {
    ReleaseAll();
    CloseSystemSounds();
}

// Any value other than environment or voice, kEffect included, resolves to the effect channel.
const SoundChannel& GameAudio::ChannelState(Channel channel) const {
    switch (channel) {
    case Channel::kEnvironment: return environment_;
    case Channel::kVoice: return voice_;
    case Channel::kEffect: break;
    }
    return effect_;
}

// Reuses the const lookup and casts constness away; the channels are non-const members, so writing
// through the result is defined.
SoundChannel& GameAudio::ChannelOf(Channel channel) {
    return const_cast<SoundChannel&>(std::as_const(*this).ChannelState(channel));
}

bool GameAudio::OpenSystemSounds() {
    GameAudioGuard guard(*lock_);
    return system_.Open();
}

void GameAudio::ReleaseAll() {
    GameAudioGuard guard(*lock_);
    bgm_.ReleaseAll();
    effect_.Stop(false);
    environment_.Stop(false);
    voice_.Stop(false);
    rain_.StopNow();
    system_.ReleaseBuffers();
    device_.ReleaseSilence();
}

void GameAudio::CloseSystemSounds() {
    GameAudioGuard guard(*lock_);
    system_.Close();
}

void GameAudio::Update(int32_t steps) {
    if (steps < 1) return;
    GameAudioGuard guard(*lock_);
    bgm_.Update(steps);
    environment_.Update(steps);
    // The effect and voice channels only move while fading out (they are always at their
    // effective volume otherwise); advancing them lets a faded stop of either one finish.
    effect_.Update(steps);
    voice_.Update(steps);
    rain_.Update(steps);
}

bool GameAudio::PlayBgm(int32_t track, bool loop, bool fade) {
    GameAudioGuard guard(*lock_);
    return bgm_.Play(track, loop, fade);
}

void GameAudio::StopBgm(bool fade) {
    GameAudioGuard guard(*lock_);
    bgm_.Stop(fade);
}

void GameAudio::SetBgmVolume(int32_t percent) {
    GameAudioGuard guard(*lock_);
    bgm_.SetScriptVolume(percent);
}

int32_t GameAudio::BgmVolume() {
    GameAudioGuard guard(*lock_);
    return bgm_.ScriptVolume();
}

int32_t GameAudio::BgmTrack() {
    GameAudioGuard guard(*lock_);
    return bgm_.Track();
}

bool GameAudio::IsBgmPlaying() {
    GameAudioGuard guard(*lock_);
    return bgm_.IsPlaying();
}

uint32_t GameAudio::BgmPositionMs() {
    GameAudioGuard guard(*lock_);
    return bgm_.PositionMs();
}

bool GameAudio::PlayEffect(std::string_view name, LuFileSystem* files, int32_t x, int32_t y) {
    GameAudioGuard guard(*lock_);
    return effect_.Play(name, files, false, false, x, y);
}

bool GameAudio::PlayEnvironment(std::string_view name, LuFileSystem* files, bool fadeIn, int32_t x, int32_t y) {
    GameAudioGuard guard(*lock_);
    return environment_.Play(name, files, true, fadeIn, x, y);
}

bool GameAudio::PlayVoiceSound(std::string_view name, LuFileSystem* files, int32_t x, int32_t y) {
    GameAudioGuard guard(*lock_);
    return voice_.Play(name, files, false, false, x, y);
}

void GameAudio::StopChannel(Channel channel, bool fade) {
    GameAudioGuard guard(*lock_);
    ChannelOf(channel).Stop(fade);
}

void GameAudio::SetChannelVolume(Channel channel, int32_t percent) {
    GameAudioGuard guard(*lock_);
    ChannelOf(channel).SetScriptVolume(percent);
}

int32_t GameAudio::ChannelVolume(Channel channel) {
    GameAudioGuard guard(*lock_);
    return ChannelOf(channel).ScriptVolume();
}

void GameAudio::ApplyChannelVolume(Channel channel) {
    GameAudioGuard guard(*lock_);
    ChannelOf(channel).ApplyVolume();
}

bool GameAudio::IsChannelPlaying(Channel channel) {
    GameAudioGuard guard(*lock_);
    return ChannelOf(channel).IsPlaying();
}

bool GameAudio::PlayRain(int32_t sound) {
    GameAudioGuard guard(*lock_);
    return rain_.Play(sound);
}

void GameAudio::StopRain(bool fade) {
    GameAudioGuard guard(*lock_);
    rain_.Stop(fade);
}

// Non-negative values take the same path as PlayRain, but the result is dropped here.
void GameAudio::SetRainSound(int32_t sound) {
    GameAudioGuard guard(*lock_);
    if (sound < 0)
        rain_.Stop(true);
    else
        rain_.Play(sound);
}

bool GameAudio::IsRainPlaying() {
    GameAudioGuard guard(*lock_);
    return rain_.IsPlaying();
}

int32_t GameAudio::RainSound() {
    GameAudioGuard guard(*lock_);
    return rain_.Sound();
}

void GameAudio::SetRainVolume(int32_t percent) {
    GameAudioGuard guard(*lock_);
    rain_.SetVolume(percent);
}

int32_t GameAudio::RainVolume() {
    GameAudioGuard guard(*lock_);
    return rain_.Volume();
}

// Takes no lock because it reads no state. For example, power 120 gives level 120 / 50 = 2, or 7
// inside; negative power counts as 0, and anything from 200 up caps at level 4.
int32_t GameAudio::RainSoundFor(int32_t power, bool inside) {
    const int32_t level = std::min(std::max(power, 0) / kRainPowerPerLevel, kRainLevels);
    return inside ? level + kInsideRain : level;
}

bool GameAudio::PlaySystemSound(int32_t index) {
    GameAudioGuard guard(*lock_);
    return system_.Play(index);
}

bool GameAudio::IsSystemSoundPlaying() {
    GameAudioGuard guard(*lock_);
    return system_.IsPlaying();
}

void GameAudio::StopSystemSounds() {
    GameAudioGuard guard(*lock_);
    system_.StopAll();
}

GameAudioVolumes GameAudio::Volumes() {
    GameAudioGuard guard(*lock_);
    return volumes_;
}

// Each setting is clamped before it is stored; ApplySettings then re-levels the music and the
// three channels at once.
void GameAudio::SetVolumes(const GameAudioVolumes& volumes) {
    GameAudioGuard guard(*lock_);
    volumes_.sys = ClampPercent(volumes.sys);
    volumes_.bgm = ClampPercent(volumes.bgm);
    volumes_.se = ClampPercent(volumes.se);
    volumes_.voice = ClampPercent(volumes.voice);
    volumes_.rear = ClampPercent(volumes.rear);
    ApplySettings();
}

// Runs under the lock SetVolumes already holds and takes no guard of its own.
void GameAudio::ApplySettings() {
    bgm_.ApplySetting();
    effect_.ApplyVolume();
    environment_.ApplyVolume();
    voice_.ApplyVolume();
}

// Writes through a pointer to member, so each setter names only the field it changes.
void GameAudio::SetSetting(int32_t GameAudioVolumes::*setting, int32_t percent) {
    volumes_.*setting = ClampPercent(percent);
}

void GameAudio::SetVolumeSys(int32_t percent) {
    GameAudioGuard guard(*lock_);
    SetSetting(&GameAudioVolumes::sys, percent);
}

void GameAudio::SetVolumeBgm(int32_t percent) {
    GameAudioGuard guard(*lock_);
    SetSetting(&GameAudioVolumes::bgm, percent);
    bgm_.ApplySetting();
}

void GameAudio::SetVolumeSe(int32_t percent) {
    GameAudioGuard guard(*lock_);
    SetSetting(&GameAudioVolumes::se, percent);
    effect_.ApplyVolume();
    environment_.ApplyVolume();
}

void GameAudio::SetVolumeVoice(int32_t percent) {
    GameAudioGuard guard(*lock_);
    SetSetting(&GameAudioVolumes::voice, percent);
    voice_.ApplyVolume();
}

// Placed sounds behind the listener in all three channels follow the rear setting, so each channel
// is re-levelled.
void GameAudio::SetVolumeRear(int32_t percent) {
    GameAudioGuard guard(*lock_);
    SetSetting(&GameAudioVolumes::rear, percent);
    effect_.ApplyVolume();
    environment_.ApplyVolume();
    voice_.ApplyVolume();
}

// Rain stops without a fade, and only when a rain sound is in use. Script volumes return to 100
// after the sounds stop, and ApplySetting moves the music to its new target at once instead of
// gliding.
void GameAudio::StopStorySounds() {
    GameAudioGuard guard(*lock_);
    if (voice_.IsPlaying()) voice_.Stop(false);
    system_.StopAll();
    effect_.Stop(false);
    if (environment_.IsPlaying()) environment_.Stop(false);
    if (rain_.Sound() >= 0) rain_.StopNow();
    for (SoundChannel* channel : {&effect_, &environment_, &voice_}) channel->SetScriptVolume(100);
    rain_.SetVolume(100);
    bgm_.SetScriptVolume(100);
    bgm_.ApplySetting();
}
