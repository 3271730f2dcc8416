// Game audio: the fourteen system sounds (clicks, page turns, confirmations) and their pool.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "game/audio/AudioVolumes.h"

class GameAudioDevice;
class LuFileSystem;
class LuStream;
class TDSoundBuffer;

// The files stay open from start-up so that a click plays without a file lookup. Four pooled
// buffers let up to four system sounds overlap: a sound goes to the next pool buffer while the
// current one plays, and a fifth restarts or replaces the sound at the next index whether or
// not it has finished. Not thread-safe: GameAudio serialises calls.
class SystemSounds {
public:
    static constexpr int32_t kCount = 14;
    static constexpr int32_t kPoolSize = 4;
    // "SysSEOK", "SysSEPage", ... "SysSERain04" by index; null outside 0..13.
    static const char* Name(int32_t index);

    SystemSounds(GameAudioDevice& device, const GameAudioVolumes& volumes, LuFileSystem* files);
    ~SystemSounds();
    SystemSounds(const SystemSounds&) = delete;
    SystemSounds& operator=(const SystemSounds&) = delete;

    // Opens "name.ogg" of every system sound (again, after Close); true when all fourteen opened.
    // A sound whose file is missing stays silent.
    bool Open();
    bool IsOpen(int32_t index) const;
    // Closes the files (after releasing the buffers made from them).
    void Close();

    // True without a device (nothing to play); false for an index outside 0..13 or a sound that
    // cannot be played.
    bool Play(int32_t index);
    // Whether any pool buffer exists and plays.
    bool IsPlaying() const;
    // Stops every pool buffer (they are kept for the next play).
    void StopAll();
    void ReleaseBuffers();

    int32_t PoolIndex() const { return poolIndex_; }
    // The system sound a pool buffer holds, -1 for none.
    int32_t PoolSound(int32_t slot) const;
    TDSoundBuffer* PoolBuffer(int32_t slot) const;

private:
    struct PoolEntry {
        std::unique_ptr<TDSoundBuffer> buffer;
        int32_t sound = -1;
    };

    GameAudioDevice& device_;
    const GameAudioVolumes& volumes_;
    LuFileSystem* files_;
    std::array<std::unique_ptr<LuStream>, kCount> sources_;
    std::array<PoolEntry, kPoolSize> pool_;
    int32_t poolIndex_ = 0;
};
