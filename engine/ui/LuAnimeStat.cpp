/*
 * Steps an animation through an animation table one tick at a time. LuCustomAnimeStat holds the
 * state and the stepping rules, and reaches the table only through its virtual GetEntry,
 * FrameCount, IsLoaded and RandomTicks. LuAnimeStat answers these from an LuAnimeFrames view and
 * one shared random generator. Start picks a sequence, SetFrame loads one 4-byte entry, and Step
 * counts ticks against the entry's duration and then acts on its kind; changed reports whether the
 * shown cell moved.
 */
#include "engine/ui/LuAnimeStat.h"

#include <algorithm>
#include <chrono>

#include "engine/base/LuRandom.h"
#include "engine/image/LuAnimeTable.h"

namespace {

// The generator all animations share (game thread only).
LuRandom& AnimeRandom() {
    static LuRandom random;
    return random;
}

uint32_t MillisecondClock() {
    using namespace std::chrono;
    // Truncated to 32 bits; only the low 12 bits are used.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void LuCustomAnimeStat::Restart() {
    Start(0);
    changed = true;
}

bool LuCustomAnimeStat::Start(int32_t seq) {
    if (seq < 0 || seq >= kSequences) return false;
    elapsed = 0;
    sequence = static_cast<uint8_t>(seq);
    frame = 0;
    // A sequence with no entries shows the empty state: hold, cell 0, duration 0.
    if (IsLoaded() && FrameCount(seq) > 0) {
        SetFrame(0);
    } else {
        kind = 0;
        cell = 0;
        duration = 0;
        changed = true;
    }
    return true;
}

bool LuCustomAnimeStat::SetFrame(int32_t f) {
    if (!IsLoaded()) return false;
    const uint8_t* entry = GetEntry(f);
    // A frame outside the sequence gives the empty state and answers true.
    if (!entry) {
        kind = 0;
        cell = 0;
        duration = 0;
        changed = true;
        return true;
    }
    const uint8_t previousCell = cell;
    frame = static_cast<uint8_t>(f);
    kind = entry[0];
    cell = entry[1];
    // Little-endian: bytes 0x2C and 0x01 give 300 ticks.
    duration = static_cast<uint16_t>(entry[2] | (entry[3] << 8));
    // A random duration of 0 gives -1 here, which the 16-bit field holds as 65535 ticks.
    if (kind == LuAnimeKind::kRandom) duration = static_cast<uint16_t>(RandomTicks(duration));
    // Moving to an entry with the same cell answers false.
    changed = cell != previousCell;
    return changed;
}

bool LuCustomAnimeStat::Step() {
    if (!IsLoaded() || paused) return false;
    ++elapsed;
    // A hold with duration 0 never expires, although elapsed keeps counting.
    if (kind == LuAnimeKind::kHold && duration == 0) return false;
    if (elapsed < duration) return false;
    // Subtracting keeps any overshoot: with duration 5, the tick that brings elapsed to 5 leaves
    // it at 0.
    elapsed -= duration;
    switch (kind) {
        case LuAnimeKind::kHold:
            // A timed hold turns into an endless one once its time has passed.
            duration = 0;
            return false;
        case LuAnimeKind::kAdvance:
        case LuAnimeKind::kRandom:
            // The last entry of a sequence turns into a hold instead of running on.
            if (frame + 1 < FrameCount(sequence)) return SetFrame(frame + 1);
            kind = LuAnimeKind::kHold;
            return false;
        case LuAnimeKind::kRestart:
            return SetFrame(0);
        case LuAnimeKind::kNextSeq:
            // The last sequence, 15, holds instead of continuing.
            if (sequence + 1 < kSequences) return Start(sequence + 1);
            kind = LuAnimeKind::kHold;
            return false;
        default:
            return false;
    }
}

// Advances by 1 to 4096 draws.
LuAnimeStat::LuAnimeStat() { AnimeRandom().Advance((MillisecondClock() & 0xFFF) + 1); }

int32_t LuAnimeStat::RandomTicks(int32_t n) { return n > 0 ? AnimeRandom().Below(n) : -1; }

int32_t LuAnimeStat::SequenceStart(int32_t seq) const {
    return seq == 0 ? 0 : std::clamp(frames_.ends[static_cast<size_t>(seq - 1)], 0, frames_.entryCount);
}

int32_t LuAnimeStat::FrameCount(int32_t seq) const {
    if (!IsLoaded() || seq < 0 || seq >= kSequences) return 0;
    int32_t end = std::clamp(frames_.ends[static_cast<size_t>(seq)], 0, frames_.entryCount);
    // Ends out of order give an empty sequence: ends[2] = 10 and ends[3] = 8 give sequence 3 no
    // frames.
    return std::max(0, end - SequenceStart(seq));
}

const uint8_t* LuAnimeStat::GetEntry(int32_t f) const {
    if (!IsLoaded() || sequence >= kSequences || f < 0 || f >= FrameCount(sequence)) return nullptr;
    return frames_.entries + 4 * static_cast<size_t>(SequenceStart(sequence) + f);
}

void LuAnimeStat::SetFrames(const LuAnimeFrames& frames) {
    frames_ = frames;
    // A view with no entries counts as unloaded.
    if (frames_.entryCount <= 0) frames_.entries = nullptr;
}

LuAnimeFrames LuAnimeStat::FramesOf(const LuAnimeTable* table) {
    LuAnimeFrames frames;
    if (!table || !table->HasData()) return frames;
    frames.entries = table->Data() + LuAnimeTable::kHeaderBytes;
    frames.entryCount = table->EntryCount();
    frames.blockCount = table->BlockCount();
    for (int32_t k = 0; k < kSequences; ++k) frames.ends[static_cast<size_t>(k)] = table->SequenceEnd(k);
    return frames;
}
