/*
 * Reads an animation table. Load pulls the whole stream into memory, checks the magic and that the
 * size is exactly the header plus four bytes per entry, precomputes sequence boundaries as running
 * sums of the sixteen lengths in the header, and keeps the bytes. Entry then decodes one four-byte
 * record on demand. Load clears first, so any failure leaves the table empty.
 */
#include "engine/image/LuAnimeTable.h"

#include <algorithm>

namespace {

uint16_t ReadU16(const uint8_t* p)
{
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The largest valid file: the header and 65535 entries.
constexpr int64_t kMaxFileBytes = LuAnimeTable::kHeaderBytes + 4 * int64_t{65535};

// Reads until the stream ends, stopping one byte past the largest valid size.
std::vector<uint8_t> ReadAll(LuStream& stream)
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    while (static_cast<int64_t>(bytes.size()) <= kMaxFileBytes) {
        const int32_t got = stream.Read(chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

}  // namespace

void LuAnimeTable::Clear()
{
    bytes_.clear();
    blockCount_ = 0;
    entryCount_ = 0;
    sequenceEnds_.fill(0);
}

bool LuAnimeTable::Load(LuStream& stream)
{
    Clear();
    std::vector<uint8_t> bytes = ReadAll(stream);
    if (bytes.size() < static_cast<size_t>(kHeaderBytes) || ReadU16(bytes.data()) != kMagic) {
        return false;
    }
    const int32_t entries = ReadU16(bytes.data() + 4);
    if (static_cast<int64_t>(bytes.size()) != kHeaderBytes + 4 * int64_t{entries}) {
        return false;
    }
    // The sequence lengths are data: their running sums are kept inside the entry table.
    int32_t end = 0;
    for (int32_t k = 0; k < kSequences; ++k) {
        // For example, with 10 entries and lengths 4 and 8 the ends are 4 and 10, not 12; every
        // later sequence is then empty.
        end = std::min(entries, end + ReadU16(bytes.data() + 6 + 2 * k));
        sequenceEnds_[static_cast<size_t>(k)] = end;
    }
    blockCount_ = ReadU16(bytes.data() + 2);
    entryCount_ = entries;
    bytes_ = std::move(bytes);
    return true;
}

int32_t LuAnimeTable::SequenceStart(int32_t sequence) const
{
    if (sequence <= 0 || sequence >= kSequences) {
        // Sequence 0 starts at entry 0; a sequence out of range gives an empty run at the end of
        // the table.
        return sequence == 0 ? 0 : entryCount_;
    }
    return sequenceEnds_[static_cast<size_t>(sequence - 1)];
}

int32_t LuAnimeTable::SequenceEnd(int32_t sequence) const
{
    if (sequence < 0 || sequence >= kSequences) {
        return entryCount_;
    }
    return sequenceEnds_[static_cast<size_t>(sequence)];
}

LuAnimeEntry LuAnimeTable::Entry(int32_t index) const
{
    if (index < 0 || index >= entryCount_) {
        return {};
    }
    const uint8_t* p = bytes_.data() + kHeaderBytes + 4 * index;
    // Each record is kind, then cell, then a little-endian duration.
    return {p[0], p[1], ReadU16(p + 2)};
}
