// The animation table of an animated panel (".anm"): cells of the panel's picture and runs of
// frame entries grouped into 16 sequences.
#pragma once

#include "engine/base/LuStream.h"

#include <array>
#include <cstdint>
#include <vector>

struct LuAnimeEntry {
    enum Kind : uint8_t {
        kHold = 0,         // stop here
        kAdvance = 1,      // next entry after `duration` ticks
        kAdvanceRandom = 2,  // next entry after a random number of ticks in [0, duration)
        kRestart = 3,      // back to the sequence's first entry
        kNextSequence = 4  // on with the next sequence
    };
    uint8_t kind = kHold;
    uint8_t cell = 0;       // the block of the picture to show
    uint16_t duration = 0;  // ticks
};

class LuAnimeTable {
public:
    static constexpr int32_t kSequences = 16;
    static constexpr int32_t kHeaderBytes = 38;
    static constexpr uint16_t kMagic = 0x0100;

    // Reads the whole stream. False (and the table empty) unless it holds at least the header,
    // the magic and exactly 38 + 4 x N bytes. Sequence ends past the last entry are cut to N.
    bool Load(LuStream& stream);
    void Clear();

    bool HasData() const { return !bytes_.empty(); }
    const uint8_t* Data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    int32_t BlockCount() const { return blockCount_; }
    int32_t EntryCount() const { return entryCount_; }
    // Sequence k runs over entries [SequenceStart(k), SequenceEnd(k)).
    int32_t SequenceStart(int32_t sequence) const;
    int32_t SequenceEnd(int32_t sequence) const;
    // Entry i; a hold on cell 0 outside the table.
    LuAnimeEntry Entry(int32_t index) const;

private:
    std::vector<uint8_t> bytes_;
    int32_t blockCount_ = 0;
    int32_t entryCount_ = 0;
    std::array<int32_t, kSequences> sequenceEnds_{};
};
