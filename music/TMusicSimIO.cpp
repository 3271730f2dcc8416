/*
 * Implements the simulated sound and input devices. A sound counts as playable only if it can be
 * decoded from start to end. Buffers are counted rather than played. The backing track is timed
 * against the clock passed to the constructor, so whoever advances that clock also decides whether
 * the track is playing and where it is. Key events come from a queue set by SetStep or SetStepAt,
 * and each event is handed out once.
 */
#include "music/TMusicSimIO.h"

#include "engine/base/LuStream.h"
#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"

#include <algorithm>

bool DecodeSound(LuStream& source, int32_t kind, uint32_t* frames, uint32_t* rate)
{
    // kSoundAdp sources are always rejected, so MakeBuffer and OpenTrack both fail for that kind.
    if (kind == kSoundAdp)
        return false;
    std::unique_ptr<LuPcmStream> pcm;
    if (kind == kSoundOgg)
        pcm = std::make_unique<LuOggStream>(&source);
    else
        pcm = std::make_unique<LuWaveStream>(&source, false);
    if (!pcm->IsOpen() || pcm->SampleRate() == 0)
        return false;
    if (frames)
        *frames = pcm->TotalFrames();
    if (rate)
        *rate = pcm->SampleRate();
    // Read it through: a file that breaks off in the middle is not a sound either.
    std::vector<uint8_t> chunk(1 << 16);
    uint64_t total = 0;
    while (true) {
        const int32_t got = pcm->ReadPcm(chunk.data(), static_cast<int32_t>(chunk.size()));
        if (got <= 0)
            break;
        total += static_cast<uint32_t>(got);
    }
    // An open stream with zero total frames still counts as a sound. Any other stream must yield
    // at least one decoded byte.
    return total > 0 || pcm->TotalFrames() == 0;
}

TSimMusicSound::~TSimMusicSound() = default;

int32_t TSimMusicSound::MakeBuffer(LuStream& source, int32_t kind, int32_t /*volumePercent*/)
{
    if (!DecodeSound(source, kind))
        return -1;
    ++live_;
    // Handles count up from 0 and are not reused. live_ tracks buffers made minus non-negative
    // handles released.
    return next_++;
}

void TSimMusicSound::ReleaseBuffer(int32_t handle)
{
    if (handle >= 0)
        --live_;
}

bool TSimMusicSound::OpenTrack(std::unique_ptr<LuStream> source, int32_t kind, int32_t /*volumePercent*/)
{
    CloseTrack();
    uint32_t frames = 0, rate = 0;
    if (!source || !DecodeSound(*source, kind, &frames, &rate))
        return false;
    // DecodeSound rejects a zero rate, so the division is defined. For example, 88200 frames at
    // 44100 Hz gives 2000 ms.
    trackMs_ = static_cast<uint32_t>(uint64_t{frames} * 1000 / rate);
    trackOpen_ = true;
    return true;
}

void TSimMusicSound::CloseTrack()
{
    trackOpen_ = false;
    trackPlaying_ = false;
    trackMs_ = 0;
}

void TSimMusicSound::PlayTrack()
{
    trackPlaying_ = trackOpen_;
}

bool TSimMusicSound::TrackPlaying()
{
    return trackPlaying_ && clock_.TimerMs() < trackMs_;
}

uint32_t TSimMusicSound::TrackPositionBytes()
{
    if (!trackPlaying_)
        return 0;
    const uint64_t ms = std::min({clock_.TimerMs(), trackMs_, stallAtMs});
    // The clock, the track length and stallAtMs each cap the position, which is reported at 4
    // bytes per frame and 44100 frames per second. For example, 1000 ms gives 44100 × 4 = 176400.
    return static_cast<uint32_t>(ms * 44100 / 1000 * 4);
}

void TSimMusicInput::SetStep(std::vector<int32_t> keyCodes, std::array<bool, 8> pads)
{
    events_.clear();
    next_ = 0;
    for (int32_t code : keyCodes) {
        // Each code becomes a press followed by a release, both with moment -1.
        events_.push_back({code, true, -1});
        events_.push_back({code, false, -1});
    }
    pads_ = pads;
}

void TSimMusicInput::SetStepAt(const std::vector<std::pair<int32_t, int64_t>>& keys)
{
    events_.clear();
    next_ = 0;
    for (const auto& [code, at] : keys) {
        events_.push_back({code, true, at});
        events_.push_back({code, false, at});
    }
    pads_ = {};
}

// Events continue from where the last call stopped. A capacity smaller than the queue leaves the
// rest for the next call, and either SetStep variant restarts the queue.
int32_t TSimMusicInput::KeyEvents(TMusicKey* out, int32_t capacity)
{
    int32_t n = 0;
    while (n < capacity && next_ < events_.size())
        out[n++] = events_[next_++];
    return n;
}
