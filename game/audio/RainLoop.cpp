/*
 * Drives the three rain loops. Play loads the numbered centre file and the optional side pair and
 * starts them looping. Update moves the centre and side volumes toward their targets each frame
 * step. Stop either sets a fade-out that Update completes or calls StopNow at once. StopNow is
 * where everything ends: it releases each loop behind the rain and system silence and resets the
 * sound number and both volumes, after which HasSound is false.
 */
#include "game/audio/RainLoop.h"

#include "engine/base/LuStr.h"
#include "engine/sound/TDSound.h"
#include "game/audio/GameAudioDevice.h"
#include "game/audio/SoundLoader.h"

namespace {
// Left and right of the listener, a little to one side of its axis.
constexpr SoundPlace kLeft{-1.0f, 0.0f, -1.0f};
constexpr SoundPlace kRight{1.0f, 0.0f, -1.0f};
}  // namespace

RainLoop::RainLoop(GameAudioDevice& device, const GameAudioVolumes& volumes, LuFileSystem* files)
    : device_(device), volumes_(volumes), files_(files) {}

RainLoop::~RainLoop() { StopNow(); }

bool RainLoop::HasSound() const { return centre_ || left_ || right_; }

TDSoundBuffer* RainLoop::Buffer(int32_t index) const {
    switch (index) {
    case 0: return centre_.get();
    case 1: return left_.get();
    case 2: return right_.get();
    default: return nullptr;
    }
}

void RainLoop::StopNow() {
    device_.StopAndRelease(centre_, SilenceSlot::kRainAndSystem);
    device_.StopAndRelease(left_, SilenceSlot::kRainAndSystem);
    device_.StopAndRelease(right_, SilenceSlot::kRainAndSystem);
    sound_ = -1;
    centreVolume_ = 0;
    sideVolume_ = 0;
    fadingOut_ = false;
}

bool RainLoop::Play(int32_t sound) {
    if (!device_.Ready()) return false;
    // The same sound while loaded only clears fadingOut_; the buffers keep running and Update
    // brings the volume back up from wherever the fade had reached.
    if (HasSound() && sound == sound_) {
        fadingOut_ = false;
        return true;
    }
    if (HasSound()) StopNow();
    // Files count from 1: sound 0 gives rain01.ogg, rain01L.ogg and rain01R.ogg.
    const int64_t number = int64_t(sound) + 1;
    centre_ = LoadOgg(*device_.Sound(), files_, LuStrA::Formatted("rain%02lld.ogg", (long long)number).View(),
                      nullptr);
    // The centre starts at its target volume rather than at 0, so a newly chosen rain does not
    // rise in.
    centreVolume_ = ScaledPercent(volume_, volumes_.se);
    SetBufferPercent(centre_.get(), centreVolume_);
    LoadSides(number);
    bool playing = false;
    // Success means any one loaded loop started, so a rain with only sides, or only a centre,
    // still counts as playing.
    for (TDSoundBuffer* loop : {centre_.get(), left_.get(), right_.get()})
        if (loop && loop->PlayBuffer(true)) playing = true;
    // Recorded even if no file loaded; HasSound then stays false, so the next Play with this
    // number loads again.
    sound_ = sound;
    return playing;
}

void RainLoop::LoadSides(int64_t number) {
    TDSound& sound = *device_.Sound();
    left_ = LoadOgg(sound, files_, LuStrA::Formatted("rain%02lldL.ogg", (long long)number).View(), &kLeft);
    right_ = LoadOgg(sound, files_, LuStrA::Formatted("rain%02lldR.ogg", (long long)number).View(), &kRight);
    // Sides only work as a pair: if either file fails, both are dropped so the rain never comes
    // from one side alone.
    if (!left_ || !right_) {
        left_.reset();
        right_.reset();
    }
    sideVolume_ = ScaledPercent(volume_, volumes_.rear);
    SetBufferPercent(left_.get(), sideVolume_);
    SetBufferPercent(right_.get(), sideVolume_);
}

void RainLoop::Stop(bool fade) {
    if (!HasSound()) return;
    // With both volumes below 1 there is nothing to lower, so it stops at once instead of waiting
    // on steps.
    if (fade && (centreVolume_ >= 1 || sideVolume_ >= 1))
        fadingOut_ = true;
    else
        StopNow();
}

void RainLoop::Update(int32_t steps) {
    if (!HasSound() || steps < 1) return;
    const int32_t centre = FadeToward(centreVolume_, CentreTarget(), steps);
    // The buffer is set only when the step moved the value, so a loop that has reached its target
    // gets no calls.
    if (centre != centreVolume_) {
        centreVolume_ = centre;
        SetBufferPercent(centre_.get(), centreVolume_);
    }
    const int32_t side = FadeToward(sideVolume_, SideTarget(), steps);
    if (side != sideVolume_) {
        sideVolume_ = side;
        SetBufferPercent(left_.get(), sideVolume_);
        SetBufferPercent(right_.get(), sideVolume_);
    }
    // sideVolume_ moves even when there are no side buffers, so the release waits for it to reach
    // 0 as well.
    if (fadingOut_ && centreVolume_ == 0 && sideVolume_ == 0) StopNow();
}

bool RainLoop::IsPlaying() const {
    // A fading rain already reports not playing while its tail is still audible.
    if (fadingOut_) return false;
    for (TDSoundBuffer* loop : {centre_.get(), left_.get(), right_.get()})
        if (loop && loop->IsPlaying()) return true;
    return false;
}
