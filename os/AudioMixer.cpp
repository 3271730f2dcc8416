/*
 * Mixes all attached voices into 16-bit stereo under one lock. Work goes in chunks of up to
 * kMaxChunk frames, summed into an int32 accumulator and saturated at the end. Each voice's cursor
 * is 32.32 fixed point in source frames. A per-format template loop resamples linearly, wraps
 * looping voices and reports laps and ends to MixVoice, which then records cursor history, raises
 * offset notifications and stops finished voices. Mix also stores each request's start frame and
 * time, from which AudibleFrameLocked estimates the frame being heard.
 */
#include "os/AudioMixer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "os/AudioSignal.h"
#include "os/AudioVoice.h"

namespace {

// Reads frame `idx` of interleaved PCM as a left/right pair of 16-bit values.
template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* data, uint64_t idx, int32_t& left, int32_t& right) {
    if constexpr (Bits == 16) {
        const uint8_t* p = data + idx * (2 * Channels);
        left = int16_t(uint16_t(p[0] | (p[1] << 8)));
        right = Channels == 2 ? int16_t(uint16_t(p[2] | (p[3] << 8))) : left;
    } else {
        const uint8_t* p = data + idx * Channels;
        // 8-bit samples are unsigned, so 200 becomes (200 - 128) * 256 = 18432; mono copies its
        // one sample to both sides.
        left = (int32_t(p[0]) - 128) * 256;
        right = Channels == 2 ? (int32_t(p[1]) - 128) * 256 : left;
    }
}

// pos is the cursor after mixing and laps the number of wraps; ended is true when a non-looping
// voice ran off its end.
struct MixResult {
    uint64_t pos;
    uint64_t laps;
    bool ended;
};

// Mixes one output frame from the pair (idx, next) at the fraction in pos, gains in Q15.
template <int Bits, int Channels>
inline void MixOne(const uint8_t* data, uint64_t idx, uint64_t next, uint64_t pos, int32_t gainLeft,
                   int32_t gainRight, int32_t* acc) {
    // The top 15 bits of the 32-bit fraction weight the next frame, so pos 0x1_8000_0000 mixes
    // frames 1 and 2 at 0x4000, halfway between them. Gains are Q15, with 32768 as unity.
    const int32_t frac = int32_t((pos >> 17) & 0x7FFF);
    int32_t al, ar, bl, br;
    ReadFrame<Bits, Channels>(data, idx, al, ar);
    ReadFrame<Bits, Channels>(data, next, bl, br);
    acc[0] += ((al + (((bl - al) * frac) >> 15)) * gainLeft) >> 15;
    acc[1] += ((ar + (((br - ar) * frac) >> 15)) * gainRight) >> 15;
}

// The inner loop: linear interpolation between the frame under the cursor and the next one
// (the first again when looping, so a loop joins without a click). Most frames come from runs
// in which both frames lie inside the buffer, which need no end checks; the last frame of the
// buffer and the wrap are handled one frame at a time.
template <int Bits, int Channels>
MixResult MixLoop(const uint8_t* data, uint32_t frames, bool looping, uint64_t pos, uint64_t step,
                  int32_t gainLeft, int32_t gainRight, int32_t* acc, uint32_t count) {
    const uint64_t framesFixed = uint64_t(frames) << 32;
    const uint64_t safeEnd = uint64_t(frames - 1) << 32;  // below it, idx + 1 is inside the buffer
    uint64_t laps = 0;
    uint32_t i = 0;
    while (i < count) {
        if (pos >= framesFixed) {
            if (!looping) return {framesFixed, laps, true};
            // One step may jump several buffer lengths, so laps counts every wrap, not just one.
            laps += pos / framesFixed;
            pos %= framesFixed;
        }
        if (pos < safeEnd) {
            // This is the number of steps that keep pos below safeEnd, rounded up. With safeEnd -
            // pos = 10 and step 4, three frames are mixed, at offsets 0, 4 and 8.
            const uint64_t run = std::min<uint64_t>(count - i, (safeEnd - pos + step - 1) / step);
            for (uint64_t j = 0; j < run; ++j, ++i) {
                const uint64_t idx = pos >> 32;
                MixOne<Bits, Channels>(data, idx, idx + 1, pos, gainLeft, gainRight, acc + 2 * i);
                pos += step;
            }
            continue;
        }
        const uint64_t idx = pos >> 32;
        // On its last frame a non-looping voice interpolates with itself and holds the final
        // sample.
        MixOne<Bits, Channels>(data, idx, looping ? 0 : idx, pos, gainLeft, gainRight, acc + 2 * i);
        pos += step;
        ++i;
    }
    // The last step may run off the end, and the cursor is then pinned to the end.
    if (pos >= framesFixed && !looping) return {framesFixed, laps, true};
    return {pos, laps, false};
}

using MixFn = MixResult (*)(const uint8_t*, uint32_t, bool, uint64_t, uint64_t, int32_t, int32_t, int32_t*,
                            uint32_t);

MixFn PickLoop(const OsAudioFormat& f) {
    // One of four instantiations, so the inner loop has no per-frame format checks.
    if (f.bits == 16) return f.channels == 2 ? MixLoop<16, 2> : MixLoop<16, 1>;
    return f.channels == 2 ? MixLoop<8, 2> : MixLoop<8, 1>;
}

inline int16_t Saturate(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

// The accumulator holds one chunk of stereo frames, sized here so that Mix never allocates; a zero
// rate falls back to 48000.
OsAudioMixer::OsAudioMixer(uint32_t outputRate) : acc_(size_t(kMaxChunk) * 2), outputRate_(outputRate ? outputRate : 48000) {}

uint64_t OsAudioMixer::NowNs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

uint32_t OsAudioMixer::OutputRate() const {
    std::lock_guard guard(lock_);
    return outputRate_;
}

void OsAudioMixer::SetOutputRate(uint32_t rate) {
    if (rate == 0) return;
    std::lock_guard guard(lock_);
    outputRate_ = rate;
    // Each attached voice recomputes its step for the new rate under the same lock.
    for (OsAudioVoice* v : voices_) v->UpdateStepLocked();
}

void OsAudioMixer::SetClock(bool interpolate, uint32_t latencyFrames) {
    std::lock_guard guard(lock_);
    interpolate_ = interpolate;
    latencyFrames_ = latencyFrames;
}

uint64_t OsAudioMixer::FramesMixed() const {
    std::lock_guard guard(lock_);
    return framesMixed_;
}

int OsAudioMixer::VoiceCount() const {
    std::lock_guard guard(lock_);
    return int(voices_.size());
}

void OsAudioMixer::Attach(OsAudioVoice* voice) {
    std::lock_guard guard(lock_);
    voices_.push_back(voice);
    voice->UpdateStepLocked();
}

void OsAudioMixer::Detach(OsAudioVoice* voice) {
    std::lock_guard guard(lock_);
    auto it = std::find(voices_.begin(), voices_.end(), voice);
    if (it == voices_.end()) return;
    *it = voices_.back();
    voices_.pop_back();
}

void OsAudioMixer::Mix(int16_t* out, uint32_t frames, uint64_t nowNs) noexcept {
    std::lock_guard guard(lock_);
    // The request's start frame and time are what AudibleFrameLocked interpolates from.
    lastCallStart_ = framesMixed_;
    lastCallFrames_ = frames;
    lastCallNs_ = nowNs;
    while (frames > 0) {
        const uint32_t n = std::min(frames, kMaxChunk);
        // The accumulator is cleared for each chunk, and every voice adds into it.
        std::fill_n(acc_.begin(), size_t(n) * 2, 0);
        MixChunk(n);
        for (uint32_t i = 0; i < n * 2; ++i) out[i] = Saturate(acc_[i]);
        out += size_t(n) * 2;
        frames -= n;
        framesMixed_ += n;
    }
}

void OsAudioMixer::MixChunk(uint32_t frames) {
    for (OsAudioVoice* v : voices_) {
        // Paused voices and empty buffers are skipped.
        if (v->playing_ && v->frames_ > 0) MixVoice(*v, frames);
    }
}

void OsAudioMixer::MixVoice(OsAudioVoice& v, uint32_t frames) {
    // Remember where this chunk started for the play cursor.
    v.historyHead_ = (v.historyHead_ + 1) % OsAudioVoice::kHistory;
    v.history_[v.historyHead_] = {framesMixed_, v.pos_, v.step_};
    v.historyCount_ = std::min(v.historyCount_ + 1, OsAudioVoice::kHistory);

    const uint64_t startIdx = v.pos_ >> 32;
    const MixResult r = PickLoop(v.format_)(v.data_.data(), v.frames_, v.looping_, v.pos_, v.step_, v.gainLeft_,
                                            v.gainRight_, acc_.data(), frames);
    v.pos_ = r.pos;

    // Offset notifications for every frame the cursor passed: [startIdx, endIdx) across laps.
    if (v.signal_ != nullptr && v.notifyCount_ > 0) {
        // Take a 100-frame buffer where the chunk starts at frame 90 and ends at frame 10 after
        // one lap: it passes total = 100 + 10 - 90 = 20 frames.
        const uint64_t total = r.laps * v.frames_ + (r.pos >> 32) - startIdx;
        for (int i = 0; i < v.notifyCount_; ++i) {
            const OsAudioNotify& n = v.notify_[i];
            if (n.offset == kOsNotifyStop) continue;
            const uint64_t frame = n.offset / v.format_.BlockAlign();
            // ahead is how far past startIdx the notify frame lies, wrapping around the buffer. In
            // that example frame 95 gives 5 and fires, while frame 50 gives 60 and does not. A
            // chunk covering the whole buffer fires every offset.
            const uint64_t ahead = (frame + v.frames_ - startIdx) % v.frames_;
            if (total >= v.frames_ || ahead < total) v.signal_->Raise(n.event);
        }
    }
    if (r.ended) {
        v.playing_ = false;
        v.RaiseStopLocked();
    }
}

double OsAudioMixer::AudibleFrameLocked(uint64_t nowNs) {
    // Offline, everything mixed counts as heard.
    if (!interpolate_) return double(framesMixed_);
    const double since = nowNs > lastCallNs_ ? double(nowNs - lastCallNs_) : 0.0;
    // At 48000 Hz, 5 ms after a request that started at frame 48000, with 960 frames of latency,
    // this gives 48000 + 240 - 960 = 47280.
    double audible = double(lastCallStart_) + since * outputRate_ / 1e9 - latencyFrames_;
    const double heard = double(lastCallStart_ + lastCallFrames_) - latencyFrames_;
    // The estimate never passes the end of the last request less latency, and never drops below
    // the last value returned.
    audible = std::min(audible, heard);
    audible = std::max(audible, lastAudible_);
    lastAudible_ = audible;
    // Until the latency has been covered, the estimate is held at 0.
    return std::max(audible, 0.0);
}
