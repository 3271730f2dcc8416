// The inverse block-sorting transform of one Cocotte block as work that can be done in slices:
// the stream decoder runs the previous block's inverse a little at a time inside the range
// decoder's loop for the next block, so the two independent chains of work overlap.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class LuCocotteInverse {
public:
    static constexpr int32_t kMaxBlockData = 32768;

    // The progress of the work on one block: plain values and pointers into the object's
    // tables, small enough for a tight loop to keep in registers (see Open and Close).
    // next[] is the successor vector of the plain walk (row k's successor is next[k]); prev[] is
    // its inverse. Each slot packs the row (low 16 bits) with that row's last-column byte, so a
    // walk step costs one dependent load.
    struct Slices {
        const uint8_t* last = nullptr;
        uint32_t* next = nullptr;
        uint32_t* prev = nullptr;
        uint32_t* bucket = nullptr;
        uint8_t* out = nullptr;
        int32_t n = 0;
        int32_t fill = 0;
        int32_t walkLeft = 0;
        uint32_t primary = 0;
        uint32_t forward = 0;
        uint32_t backward = 0;
        int32_t front = 0;
        int32_t back = 0;

        // A small, bounded slice of the remaining work; does nothing once the work is done.
        void Step()
        {
            if (fill < n) {
                FillRows(fill + kFillPerStep < n ? fill + kFillPerStep : n);
                if (fill == n)
                    BeginWalk();
            } else if (walkLeft > 0) {
                WalkPairs(walkLeft < kWalkPerStep ? walkLeft : kWalkPerStep);
            }
        }

        // Rows filled in increasing k per bucket keep positions in increasing order within each
        // bucket, as the plain counting sort does.
        void FillRows(int32_t end)
        {
            for (int32_t k = fill; k < end; ++k) {
                const uint32_t row = bucket[last[k]]++;
                next[row] = static_cast<uint32_t>(k) | (static_cast<uint32_t>(last[k]) << 16);
                prev[k] = row | (static_cast<uint32_t>(last[row]) << 16);
            }
            fill = end;
        }

        // Forwards from the primary row for the first half and backwards for the second half, so
        // two independent chains of loads run side by side.
        void WalkPairs(int32_t count)
        {
            for (int32_t c = 0; c < count; ++c, ++front, --back) {
                out[front] = static_cast<uint8_t>(forward >> 16);
                backward = prev[backward & 0xFFFF];
                out[back] = static_cast<uint8_t>(backward >> 16);
                forward = next[forward & 0xFFFF];
            }
            walkLeft -= count;
        }

        void BeginWalk();
    };

    LuCocotteInverse();

    // Takes a block: symbols = primary index (2 bytes, little-endian) followed by the last column
    // of n bytes, which must stay in place until Finish. Counts the column. False (and nothing
    // started) when n is 0, above kMaxBlockData, or the index is not below n.
    bool Start(const uint8_t* symbols, int32_t n);

    void Step() { slices_.Step(); }
    // The work's progress as a value for a loop to step (Slices::Step), and its return.
    Slices Open() const { return slices_; }
    void Close(const Slices& slices) { slices_ = slices; }

    // Completes the block; Output() then holds its n bytes. Does nothing more when called again.
    void Finish();

    const uint8_t* Output() const { return output_.data(); }
    int32_t Length() const { return slices_.n; }

private:
    static constexpr int32_t kFillPerStep = 3;
    static constexpr int32_t kWalkPerStep = 1;

    void WalkRest();

    Slices slices_;
    bool finished_ = false;
    std::array<uint32_t, 256> bucket_{};
    std::vector<uint32_t> work_;
    std::vector<uint8_t> output_;
};
