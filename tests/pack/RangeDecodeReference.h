// A plain, unoptimised range decoder and frequency model written step by step from the format's
// rules (search table plus binary search, one byte read at a time through a bounds check). The
// engine's decoder must agree with it byte for byte, flag for flag, on any input.
#pragma once

#include <array>
#include <cstdint>

namespace packtest {

// Keeps its frequency model between DecodeBuffer calls and resets it only on construction, so a
// stream coded over several buffers must go through one object, in the same order.
class ReferenceRangeDecoder {
public:
    ReferenceRangeDecoder() { InitModel(); }

    // Expands the runs into starting counts (symbols 12 to 15 get 20 each), then lets Rescale
    // build the first cumulative table from them. cumFreq_[0] and cumFreq_[257] are set only here,
    // because Rescale never writes them.
    void InitModel()
    {
        static const struct {
            int last;
            uint16_t count;
        } kRuns[] = {{0, 1400}, {1, 640},  {2, 320},  {3, 240},  {4, 160},  {5, 120},  {6, 80},
                     {7, 64},   {8, 48},   {9, 40},   {10, 32},  {11, 24},  {15, 20},  {19, 16},
                     {25, 12},  {31, 8},   {47, 6},   {63, 5},   {95, 4},   {133, 3},  {256, 2}};
        int s = 0;
        for (const auto& run : kRuns) {
            for (; s <= run.last; ++s)
                newFreq_[s] = run.count;
        }
        cumFreq_.fill(0);
        cumFreq_[257] = 4096;
        // (257 >> 4) | 2 is 18, which Rescale doubles to the first interval of 36 before any
        // symbol is coded.
        rescaleInterval_ = (257 >> 4) | 2;
        nextLeft_ = 0;
        Rescale();
    }

    // Answers the decode's result; resultLength receives the result length.
    bool DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t n, int32_t capacity, int32_t& resultLength)
    {
        resultLength = 0;
        if (n <= 0)
            return true;
        input_ = input;
        length_ = n;
        pos_ = 0;
        exhausted_ = false;
        if (n < 2)
            return false;
        NextByte();
        carry_ = NextByte();
        // The low bit of each byte is held back in carry_ and becomes the top bit of the next byte
        // that Normalize shifts in, so low_ runs one bit behind the byte stream.
        low_ = carry_ >> 1;
        range_ = 0x80;
        int32_t written = 0;
        uint32_t help = 0;
        while (written < capacity && !exhausted_) {
            Normalize();
            // The range is split into 4096 units of help, and t is the count position low_ falls
            // on, clamped to the table's last position.
            help = range_ >> 12;
            uint32_t t = low_ / help;
            if (t > 4095)
                t = 4095;
            const int s = FindSymbol(t);
            // Symbol 256 ends the stream and is never written out.
            if (s == 256)
                break;
            if (written < capacity)
                output[written++] = static_cast<uint8_t>(s);
            else
                exhausted_ = true;
            const uint32_t lo = cumFreq_[s];
            const uint32_t hi = cumFreq_[s + 1];
            low_ -= help * lo;
            // The top symbol also takes the remainder that range_ >> 12 rounds away, so together
            // the symbols cover all of range_.
            if (hi < 4096)
                range_ = help * (hi - lo);
            else
                range_ -= help * lo;
            // Counts gathered here change the decoding table only at the next rebuild.
            UpdateModel(s);
        }
        // Takes out the end symbol's slice with the last unit size and normalises once more. That
        // step may read into the closing bytes, and running past the end there still fails the
        // call.
        low_ -= help * cumFreq_[256];
        range_ -= help * cumFreq_[256];
        Normalize();
        // A call that ran out of input reports no bytes.
        resultLength = (exhausted_ && pos_ >= length_) ? 0 : written;
        return !exhausted_;
    }

private:
    uint32_t NextByte()
    {
        if (pos_ < length_)
            return input_[pos_++];
        exhausted_ = true;
        return 0;
    }

    void Normalize()
    {
        // Each step shifts one more input byte into low_ and widens range_ by 256 until range_ is
        // above 2^23. Past the end of the input a zero is read and exhausted_ is set.
        while (range_ <= 0x800000) {
            low_ = (low_ << 8) | ((carry_ << 7) & 0xFF);
            carry_ = NextByte();
            low_ |= carry_ >> 1;
            range_ <<= 8;
        }
    }

    void Rescale()
    {
        // This is the second part of an interval: the remaining nextLeft_ updates each add one
        // more than the first part did, and the table is not rebuilt.
        if (nextLeft_ > 0) {
            ++increment_;
            left_ = nextLeft_;
            nextLeft_ = 0;
            return;
        }
        if (rescaleInterval_ < 2000)
            rescaleInterval_ = rescaleInterval_ * 2 < 2000 ? rescaleInterval_ * 2 : 2000;
        int32_t c = 4096;
        int32_t missing = 4096;
        // Builds cumFreq_ from the top down out of the gathered counts, then halves each count and
        // forces it odd so none drops to zero. missing is how far the halves fall short of 4096,
        // and it is handed back over the next interval. From the starting counts the halves total
        // 2101, so missing is 1995: 55 per update for 21 updates, then 56 for 15.
        for (int i = 256; i >= 1; --i) {
            int32_t t = newFreq_[i];
            c -= t;
            cumFreq_[i] = static_cast<uint16_t>(c);
            t = (t >> 1) | 1;
            missing -= t;
            newFreq_[i] = static_cast<uint16_t>(t);
        }
        newFreq_[0] = static_cast<uint16_t>((newFreq_[0] >> 1) | 1);
        missing -= newFreq_[0];
        increment_ = missing / rescaleInterval_;
        nextLeft_ = missing % rescaleInterval_;
        left_ = rescaleInterval_ - nextLeft_;
        // Each search-table entry covers eight count positions. Lower symbols are written last, so
        // each entry ends up with the lowest symbol reaching into its positions. Entry 512 gives
        // FindSymbol an upper bound for t up to 4095.
        for (int i = 257; i >= 1; --i) {
            for (int k = cumFreq_[i - 1] >> 3; k <= (cumFreq_[i] - 1) >> 3; ++k)
                searchTable_[k] = static_cast<uint16_t>(i - 1);
        }
        searchTable_[512] = 256;
    }

    void UpdateModel(int s)
    {
        // The rebuild runs at the start of the update after the interval is used up, before this
        // update's count is added.
        if (left_ <= 0)
            Rescale();
        --left_;
        newFreq_[s] = static_cast<uint16_t>(newFreq_[s] + increment_);
    }

    int FindSymbol(uint32_t t) const
    {
        // The answer lies between the lowest symbol of t's bucket and the lowest symbol of the
        // next bucket, and the search keeps cumFreq_[lo] <= t < cumFreq_[hi]. With the starting
        // table, t = 1399 gives lo 0 and hi 2; mid 1 has cumFreq_ 1400 > t, so the result is
        // symbol 0.
        int lo = searchTable_[t >> 3];
        int hi = searchTable_[(t >> 3) + 1] + 1;
        while (lo + 1 < hi) {
            const int mid = (lo + hi) >> 1;
            if (t < cumFreq_[mid])
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }

    const uint8_t* input_ = nullptr;
    int32_t length_ = 0;
    int32_t pos_ = 0;
    bool exhausted_ = false;
    uint32_t low_ = 0;
    uint32_t range_ = 0;
    uint32_t carry_ = 0;
    int32_t left_ = 0;
    int32_t nextLeft_ = 0;
    int32_t rescaleInterval_ = 0;
    int32_t increment_ = 0;
    // cumFreq_[s] is where symbol s starts and cumFreq_[s + 1] where it ends. newFreq_ holds the
    // counts gathered for the next rebuild, and searchTable_ holds 512 buckets plus the bound
    // entry.
    std::array<uint16_t, 258> cumFreq_{};
    std::array<uint16_t, 258> newFreq_{};
    std::array<uint16_t, 513> searchTable_{};
};

} // namespace packtest
