/*
 * Keeps the fourteen system-sound files open as streams and plays them through a ring of four
 * buffers. Open fills sources_, and Play decodes a source into the current pool entry, or replays
 * that entry when it already holds the sound. Close releases the pool before the streams.
 * poolIndex_ is the ring cursor and moves only when the entry it points at is still playing.
 */
#include "game/audio/SystemSounds.h"

#include <exception>
#include <string>

#include "engine/base/LuFileSystem.h"
#include "engine/sound/TDSound.h"
#include "game/audio/GameAudioDevice.h"
#include "game/audio/SoundLoader.h"

namespace {
// The order sets the public index: 0 is SysSEOK and 13 is SysSERain04.
constexpr const char* kNames[SystemSounds::kCount] = {
    "SysSEOK",      "SysSEPage",    "SysSEAttention", "SysSEErr",     "SysSEClick01",
    "SysSEClick02", "SysSEClick03", "SysSEClick04",   "SysSEClick05", "SysSEClick06",
    "SysSERain01",  "SysSERain02",  "SysSERain03",    "SysSERain04",
};
}  // namespace

const char* SystemSounds::Name(int32_t index) {
    return index >= 0 && index < kCount ? kNames[index] : nullptr;
}

SystemSounds::SystemSounds(GameAudioDevice& device, const GameAudioVolumes& volumes, LuFileSystem* files)
    : device_(device), volumes_(volumes), files_(files) {}

SystemSounds::~SystemSounds() { Close(); }

bool SystemSounds::Open() {
    if (files_ == nullptr) return false;
    bool all = true;
    for (int32_t i = 0; i < kCount; ++i) {
        // Streams already open are kept, so calling Open again retries only the files that failed.
        if (!sources_[i]) {
            try {
                sources_[i] = files_->Open(LuStrA(std::string(kNames[i]) + ".ogg"));
            } catch (const std::exception&) {
                sources_[i].reset();
            }
        }
        if (!sources_[i]) all = false;
    }
    return all;
}

bool SystemSounds::IsOpen(int32_t index) const {
    return index >= 0 && index < kCount && sources_[index] != nullptr;
}

void SystemSounds::Close() {
    ReleaseBuffers();
    for (std::unique_ptr<LuStream>& source : sources_) {
        if (!source) continue;
        // Closed through the file system that opened it; without one the stream is simply
        // destroyed.
        if (files_)
            files_->Close(source);
        else
            source.reset();
    }
}

bool SystemSounds::Play(int32_t index) {
    if (!device_.Ready()) return true;
    if (index < 0 || index >= kCount) return false;
    // The cursor moves one step only when its entry is busy, so with entry 3 playing it goes to 0.
    // That next entry is used even if it is playing too, and it is restarted or replaced.
    if (pool_[poolIndex_].buffer && pool_[poolIndex_].buffer->IsPlaying()) poolIndex_ = (poolIndex_ + 1) % kPoolSize;
    PoolEntry& entry = pool_[poolIndex_];
    // The entry already holds this sound, so it is replayed at the current system volume without
    // decoding again.
    if (entry.buffer && entry.sound == index) {
        SetBufferPercent(entry.buffer.get(), volumes_.sys);
        return entry.buffer->PlayBuffer(false);
    }
    device_.StopAndRelease(entry.buffer, SilenceSlot::kRainAndSystem);
    // Cleared before decoding so that a failed decode leaves the entry marked empty.
    entry.sound = -1;
    // Decodes from the kept-open stream; a source that never opened, or was closed, is null and
    // gives no buffer.
    entry.buffer = DecodeOgg(*device_.Sound(), sources_[index].get(), nullptr);
    if (!entry.buffer) return false;
    entry.sound = index;
    SetBufferPercent(entry.buffer.get(), volumes_.sys);
    return entry.buffer->PlayBuffer(false);
}

bool SystemSounds::IsPlaying() const {
    for (const PoolEntry& entry : pool_)
        if (entry.buffer && entry.buffer->IsCreated() && entry.buffer->IsPlaying()) return true;
    return false;
}

void SystemSounds::StopAll() {
    bool silenced = false;
    for (PoolEntry& entry : pool_) {
        if (!entry.buffer) continue;
        // The silence starts once per call, before the first buffer is stopped, however many
        // entries exist.
        if (!silenced) device_.PlaySilence(SilenceSlot::kRainAndSystem);
        silenced = true;
        entry.buffer->StopBuffer();
    }
}

void SystemSounds::ReleaseBuffers() {
    for (PoolEntry& entry : pool_) {
        device_.StopAndRelease(entry.buffer, SilenceSlot::kRainAndSystem);
        entry.sound = -1;
    }
    // Every entry is now empty, so the cursor goes back to the first.
    poolIndex_ = 0;
}

int32_t SystemSounds::PoolSound(int32_t slot) const {
    // A slot outside the pool reads as -1, the same as an empty entry.
    return slot >= 0 && slot < kPoolSize ? pool_[slot].sound : -1;
}

TDSoundBuffer* SystemSounds::PoolBuffer(int32_t slot) const {
    return slot >= 0 && slot < kPoolSize ? pool_[slot].buffer.get() : nullptr;
}
