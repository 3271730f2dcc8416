// Music game: the devices the music unit plays through (sound, clock, keys), as interfaces so
// that the game, the tests and `lucent-tool song play` run the same unit on different ones.
#pragma once

#include <cstdint>
#include <memory>

class LuStream;

// Kinds of sound files by extension.
enum TSoundKind : int32_t { kSoundWave = 0, kSoundOgg = 1, kSoundAdp = 2 };

// Sample buffers (key sounds, extra sounds) and the streamed backing track.
class TMusicSound {
public:
    virtual ~TMusicSound() = default;

    // Decodes the whole source into a buffer at the volume (percent; -1 keeps full volume).
    // Answers a handle, or -1 when the sound cannot be made.
    virtual int32_t MakeBuffer(LuStream& source, int32_t kind, int32_t volumePercent) = 0;
    // Plays the buffer from its start, not looping.
    virtual void PlayBuffer(int32_t handle) = 0;
    virtual void ReleaseBuffer(int32_t handle) = 0;

    // The backing track, streamed from the source (which it keeps).
    virtual bool OpenTrack(std::unique_ptr<LuStream> source, int32_t kind, int32_t volumePercent) = 0;
    virtual void CloseTrack() = 0;
    virtual bool TrackCreated() = 0;
    // From the start, not looping.
    virtual void PlayTrack() = 0;
    virtual void StopTrack() = 0;
    virtual bool TrackPlaying() = 0;
    // The play position in bytes of 16-bit stereo at 44,100 Hz.
    virtual uint32_t TrackPositionBytes() = 0;

    // The window's silent buffer, played once after the track stops (keeps the output awake).
    virtual void PlaySilence() {}
    // The game's system sounds (Part of the game audio).
    virtual void PlaySystemSound(int32_t /*index*/) {}
    virtual bool IsSystemSoundPlaying() { return false; }
};

// The millisecond count that timer timing reads; the unit sets it to 0 at every phase change.
class TMusicClock {
public:
    virtual ~TMusicClock() = default;
    virtual uint32_t TimerMs() = 0;
    virtual void ResetTimer() = 0;
    // The timer's count at the given moment of the input's clock (for keys judged at the moment
    // they were pressed); answers TimerMs() when the moment is unknown.
    virtual uint32_t TimerMsAt(int64_t inputMs)
    {
        (void)inputMs;
        return TimerMs();
    }
};

// One buffered key transition: positional code, pressed or released, and when it happened on the
// input's clock (-1 unknown).
struct TMusicKey {
    int32_t code = 0;
    bool pressed = false;
    int64_t atMs = -1;
};

class TMusicInput {
public:
    virtual ~TMusicInput() = default;
    virtual bool EscapeHeld() = 0;
    // Up to capacity buffered transitions, oldest first; 0 when none remain.
    virtual int32_t KeyEvents(TMusicKey* out, int32_t capacity) = 0;
    virtual bool JoypadPresent() = 0;
    // Joypad lane 0-7 held (buttons 6, 8, 10, 11, 17, 18, 21, 23).
    virtual bool PadLane(int32_t lane) = 0;
};

// What the play reports as it judges (the song tool prints these).
class TMusicPlayListener {
public:
    virtual ~TMusicPlayListener() = default;
    virtual void OnStrike(uint32_t ms, int32_t key, int32_t judgement, int32_t note) = 0;
    virtual void OnMiss(uint32_t ms, int32_t note) = 0;
    virtual void OnAuto(uint32_t ms, int32_t note) = 0;
};
