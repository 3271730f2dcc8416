/*
 * Implements one voice: a PCM buffer attached to the mixer for its whole lifetime, a 32.32
 * fixed-point frame cursor (pos_) advanced by step_, and left and right gains in Q15. Each control
 * changes its fields under the mixer's lock and recomputes the gains or the step there.
 * GetCurrentPosition interpolates between history entries (device frame, cursor, step) to the
 * audible frame. Notifications are indices on an OsAudioSignal; this file raises only the stop
 * ones.
 */
#include "os/AudioVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/AudioMixer.h"
#include "os/AudioSignal.h"

// -10000 and below count as silence rather than 10^-5; e.g. -600 gives 10^(-0.3), about 0.501.
double OsAttenuationToGain(int32_t hundredthsDb) {
    if (hundredthsDb <= -10000) return 0.0;
    if (hundredthsDb >= 0) return 1.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

namespace {
// 32768 stands for unity, which does not fit in 16 bits, hence int32; e.g. a gain of 0.5 gives
// 16384.
int32_t ToQ15(double gain) { return int32_t(std::lround(std::clamp(gain, 0.0, 1.0) * 32768.0)); }

// Left and right gains of a source at (x, z) around a listener at the origin facing +z: constant
// power across the front, unity in the centre, and 1/distance beyond a distance of 1.
void SpatialGains(float x, float y, float z, double& left, double& right) {
    // sin(atan2(x, z)) is x over the horizontal distance: -1 hard left, 0 straight ahead, 1 hard
    // right; y is ignored here.
    const double p = std::sin(std::atan2(double(x), double(z)));
    // Maps p to an angle in 0..pi/2. In the centre the angle is pi/4, so cos and sin are both
    // 0.7071 and times sqrt2 give 1 on each side.
    const double angle = (p + 1.0) * std::numbers::pi / 4.0;
    // Off centre one side would pass 1 (hard right gives right = sqrt2), so both sides are capped
    // at unity.
    left = std::min(1.0, std::numbers::sqrt2 * std::cos(angle));
    right = std::min(1.0, std::numbers::sqrt2 * std::sin(angle));
    const double distance = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // e.g. a source 4 units away plays at 0.25 of its gain.
    const double fall = distance <= 1.0 ? 1.0 : 1.0 / distance;
    left *= fall;
    right *= fall;
}
}  // namespace

OsAudioVoice::OsAudioVoice(std::shared_ptr<OsAudioMixer> mixer, const OsAudioFormat& format, uint32_t bytes,
                           uint32_t flags)
    : mixer_(std::move(mixer)), format_(format), flags_(flags), data_(bytes, format.bits == 8 ? 0x80 : 0) {
    const uint32_t align = format_.BlockAlign();
    // Only whole frames are played; trailing bytes short of a frame are ignored, and a zero block
    // align gives no frames.
    frames_ = align ? bytes / align : 0;
    // The voice holds the mixer through mixer_, so the mixer outlives the Detach in the
    // destructor.
    mixer_->Attach(this);
}

OsAudioVoice::~OsAudioVoice() { mixer_->Detach(this); }

bool OsAudioVoice::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                        uint32_t* secondBytes) {
    const uint32_t size = Size();
    if (offset >= size || bytes == 0 || bytes > size) return false;
    // e.g. size 1000, offset 900 and 300 bytes give a first piece of 100 bytes and a second of 200
    // from the start.
    const uint32_t head = std::min(bytes, size - offset);
    *first = data_.data() + offset;
    *firstBytes = head;
    if (second) *second = head < bytes ? data_.data() : nullptr;
    if (secondBytes) *secondBytes = bytes - head;
    // Without a second pointer only a request that does not wrap succeeds.
    return second != nullptr || head == bytes;
}

bool OsAudioVoice::Play(bool looping) {
    std::lock_guard guard(mixer_->lock_);
    looping_ = looping;
    // Restarting from stopped drops the history, so the position reads pos_ until new entries
    // arrive.
    if (!playing_) historyCount_ = 0;
    // A cursor left at or past the end, as after a one-shot run, restarts at the beginning.
    if (pos_ >= FramesFixed()) pos_ = 0;
    playing_ = true;
    return true;
}

bool OsAudioVoice::Stop() {
    std::lock_guard guard(mixer_->lock_);
    if (!playing_) return true;
    playing_ = false;
    RaiseStopLocked();
    return true;
}

void OsAudioVoice::RaiseStopLocked() {
    if (signal_ == nullptr) return;
    for (int i = 0; i < notifyCount_; ++i)
        if (notify_[i].offset == kOsNotifyStop) signal_->Raise(notify_[i].event);
}

bool OsAudioVoice::IsPlaying() const {
    std::lock_guard guard(mixer_->lock_);
    return playing_;
}

bool OsAudioVoice::IsLooping() const {
    std::lock_guard guard(mixer_->lock_);
    return looping_;
}

bool OsAudioVoice::SetCurrentPosition(uint32_t byteOffset) {
    std::lock_guard guard(mixer_->lock_);
    if (byteOffset >= Size()) return false;
    // The offset is rounded down to a frame; e.g. with a block align of 4, byte 10 becomes frame
    // 2, i.e. 2 << 32.
    pos_ = uint64_t(byteOffset / format_.BlockAlign()) << 32;
    historyCount_ = 0;
    return true;
}

uint32_t OsAudioVoice::PosToBytes(uint64_t pos) const {
    if (frames_ == 0) return 0;
    // Wraps positions past the end; e.g. frame 250 of a 100-frame buffer reads as frame 50.
    const uint64_t frame = (pos >> 32) % frames_;
    return uint32_t(frame * format_.BlockAlign());
}

uint32_t OsAudioVoice::GetMixPosition() const {
    std::lock_guard guard(mixer_->lock_);
    return PosToBytes(pos_);
}

uint32_t OsAudioVoice::GetCurrentPosition() const {
    std::lock_guard guard(mixer_->lock_);
    if (!playing_ || historyCount_ == 0) return PosToBytes(pos_);
    const double audible = mixer_->AudibleFrameLocked(OsAudioMixer::NowNs());
    // The newest chunk that had started by the audible frame; before the first one the cursor
    // still stands where playback began.
    const HistoryEntry* entry = nullptr;
    // Walks from newest to oldest and stops at the first entry that had started by the audible
    // frame; if none has, entry ends as the oldest.
    for (int i = 0; i < historyCount_; ++i) {
        const HistoryEntry& h = history_[(historyHead_ - i + kHistory) % kHistory];
        entry = &h;
        if (double(h.deviceFrame) <= audible) break;
    }
    if (double(entry->deviceFrame) > audible) return PosToBytes(entry->pos);
    const double delta = audible - double(entry->deviceFrame);
    const uint64_t whole = uint64_t(delta);
    const double frac = delta - double(whole);
    // e.g. 2.5 device frames past an entry whose step is half a frame (0x80000000) gives 1 whole
    // frame plus 0.25 frame.
    uint64_t pos = entry->pos + whole * entry->step + uint64_t(frac * double(entry->step));
    if (looping_) {
        pos %= FramesFixed();
    } else {
        // A one-shot voice is held at the last fixed-point position before the end rather than
        // wrapping.
        pos = std::min(pos, FramesFixed() - 1);
    }
    return PosToBytes(pos);
}

void OsAudioVoice::SetVolume(int32_t hundredthsDb) {
    std::lock_guard guard(mixer_->lock_);
    volume_ = std::clamp(hundredthsDb, -10000, 0);
    UpdateGainsLocked();
}

int32_t OsAudioVoice::GetVolume() const {
    std::lock_guard guard(mixer_->lock_);
    return volume_;
}

void OsAudioVoice::SetPan(int32_t hundredthsDb) {
    std::lock_guard guard(mixer_->lock_);
    pan_ = std::clamp(hundredthsDb, -10000, 10000);
    UpdateGainsLocked();
}

void OsAudioVoice::SetFrequency(uint32_t hz) {
    std::lock_guard guard(mixer_->lock_);
    frequency_ = hz;
    UpdateStepLocked();
}

bool OsAudioVoice::Set3DPosition(float x, float y, float z) {
    // The 3D check and finite-coordinate checks come before the lock, and a rejected position
    // leaves the old one.
    if (!Is3D() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    std::lock_guard guard(mixer_->lock_);
    x_ = x;
    y_ = y;
    z_ = z;
    UpdateGainsLocked();
    return true;
}

bool OsAudioVoice::SetNotifications(const OsAudioNotify* list, int count, OsAudioSignal* signal) {
    // The whole list is checked before anything changes, so a bad entry leaves the old
    // notifications installed.
    if (count < 0 || count > kMaxNotifications || (count > 0 && list == nullptr)) return false;
    for (int i = 0; i < count; ++i) {
        if (list[i].offset != kOsNotifyStop && list[i].offset >= Size()) return false;
        if (list[i].event < 0 || list[i].event >= OsAudioSignal::kMaxEvents) return false;
    }
    std::lock_guard guard(mixer_->lock_);
    // Refused while playing, so the mixer never sees the list change in the middle of a run.
    if (playing_) return false;
    signal_ = count > 0 ? signal : nullptr;
    // With a null signal the count is ignored and the voice ends up with no notifications.
    notifyCount_ = signal_ ? count : 0;
    std::copy_n(list, notifyCount_, notify_);
    return true;
}

void OsAudioVoice::UpdateGainsLocked() {
    const double volume = OsAttenuationToGain(volume_);
    double left = 1.0, right = 1.0;
    // A negative pan attenuates the right side only; e.g. -600 leaves left at 1 and right at about
    // 0.501.
    if (pan_ < 0) right = OsAttenuationToGain(pan_);
    if (pan_ > 0) left = OsAttenuationToGain(-pan_);
    // For a 3D voice the spatial gains multiply on top of the pan gains.
    if (Is3D()) {
        double sl, sr;
        SpatialGains(x_, y_, z_, sl, sr);
        left *= sl;
        right *= sr;
    }
    gainLeft_ = ToQ15(volume * left);
    gainRight_ = ToQ15(volume * right);
}

void OsAudioVoice::UpdateStepLocked() {
    const uint64_t rate = frequency_ ? frequency_ : format_.rate;
    // The step is the source rate over the output rate in 32.32; e.g. 22050 into 44100 gives
    // 0x80000000, half a frame per output frame. The floor of 1 keeps the cursor moving.
    step_ = std::max<uint64_t>(1, (rate << 32) / mixer_->outputRate_);
}
