/*
 * Records which messages of each script were read, in one flat byte buffer restored as is. The
 * buffer starts with its bytes in use and the record count. Each record holds its ranges' byte
 * length, the script and its stamp, then ascending ranges of two 16-bit message numbers, first and
 * last. ScriptLoaded must create a record before MarkRead or WasRead find anything for it. Insert
 * and Remove shift every later byte; their callers fix the record length.
 */
#include "save/TReadHistory.h"

#include <cstring>

namespace {
constexpr int32_t kHeader = 8;
constexpr int32_t kRecordHeader = 12;
} // namespace

TReadHistory::TReadHistory() : buffer_(kCapacity, 0) { Clear(); }

void TReadHistory::Clear()
{
    // Leaves only the header: 8 bytes used, no records and no cached record.
    std::memset(buffer_.data(), 0, buffer_.size());
    Put(0, kHeader);
    Put(4, 0);
    cachedScript_ = -1;
    cachedOffset_ = -1;
}

int32_t TReadHistory::Get(int32_t offset) const
{
    int32_t v;
    std::memcpy(&v, buffer_.data() + offset, 4);
    return v;
}

void TReadHistory::Put(int32_t offset, int32_t value) { std::memcpy(buffer_.data() + offset, &value, 4); }

int32_t TReadHistory::Used() const { return Get(0); }

int32_t TReadHistory::FindRecord(int32_t script)
{
    // The cache holds the last record found; each edit moves only bytes after that record's
    // header, so the offset stays right until Clear.
    if (cachedScript_ == script && cachedOffset_ >= 0)
        return cachedOffset_;
    const int32_t used = Used();
    const int32_t count = Get(4);
    int32_t offset = kHeader;
    for (int32_t i = 0; i < count && offset + kRecordHeader <= used; ++i) {
        if (Get(offset + 4) == script) {
            cachedScript_ = script;
            cachedOffset_ = offset;
            return offset;
        }
        offset += kRecordHeader + Get(offset);
    }
    return -1;
}

void TReadHistory::Remove(int32_t offset, int32_t count)
{
    const int32_t used = Used();
    // Moves the tail left over the removed bytes and zeroes the freed end; the record's length is
    // the caller's to lower.
    std::memmove(buffer_.data() + offset, buffer_.data() + offset + count, used - offset - count);
    std::memset(buffer_.data() + used - count, 0, count);
    Put(0, used - count);
}

bool TReadHistory::Insert(int32_t offset, int32_t count)
{
    const int32_t used = Used();
    // Fails without change past kMaxUsed; otherwise the opened gap keeps stale bytes for the
    // caller to overwrite.
    if (used + count > kMaxUsed)
        return false;
    std::memmove(buffer_.data() + offset + count, buffer_.data() + offset, used - offset);
    Put(0, used + count);
    return true;
}

void TReadHistory::ScriptLoaded(int32_t script, uint32_t stamp)
{
    const int32_t offset = FindRecord(script);
    if (offset < 0) {
        const int32_t used = Used();
        // With no room the script gets no record, so its marks are dropped.
        if (used + kRecordHeader > kMaxUsed)
            return;
        Put(used, 0);
        Put(used + 4, script);
        Put(used + 8, static_cast<int32_t>(stamp));
        Put(0, used + kRecordHeader);
        Put(4, Get(4) + 1);
        return;
    }
    // The same stamp keeps the marks; a changed stamp empties the ranges but keeps the record in
    // place.
    if (static_cast<uint32_t>(Get(offset + 8)) == stamp)
        return;
    Remove(offset + kRecordHeader, Get(offset));
    Put(offset, 0);
    Put(offset + 8, static_cast<int32_t>(stamp));
}

uint16_t TReadHistory::Half(int32_t offset) const
{
    uint16_t v;
    std::memcpy(&v, buffer_.data() + offset, 2);
    return v;
}

void TReadHistory::PutHalf(int32_t offset, uint16_t value) { std::memcpy(buffer_.data() + offset, &value, 2); }

int32_t TReadHistory::FirstRangeEndingAtOrAfter(int32_t ranges, int32_t end, int32_t message) const
{
    // Ranges are sorted and disjoint, so their last messages ascend: a binary search finds the
    // range a walk from the front would stop at.
    int32_t lo = 0;
    int32_t hi = (end - ranges) / 4;
    // The first range whose last message is at or above message, else end: with [3..5] and
    // [9..12], 7 gives [9..12] and 13 gives end.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (Half(ranges + mid * 4 + 2) < message)
            lo = mid + 1;
        else
            hi = mid;
    }
    return ranges + lo * 4;
}

void TReadHistory::MarkRead(int32_t script, int32_t message)
{
    if (message < 0 || message > 0xFFFF)
        return;
    const int32_t offset = FindRecord(script);
    if (offset < 0)
        return;
    const uint16_t n = static_cast<uint16_t>(message);
    const int32_t ranges = offset + kRecordHeader;
    const int32_t end = ranges + Get(offset);
    auto insertRange = [&](int32_t at) {
        if (!Insert(at, 4))
            return;
        PutHalf(at, n);
        PutHalf(at + 2, n);
        Put(offset, Get(offset) + 4);
    };
    // The first range that n lies in, extends, or precedes: every range before it ends below n - 1.
    const int32_t at = FirstRangeEndingAtOrAfter(ranges, end, message - 1);
    if (at == end) {
        insertRange(end);
        return;
    }
    const uint16_t lo = Half(at);
    const uint16_t hi = Half(at + 2);
    if (n >= lo && n <= hi)
        return;
    // With [3..5] and [7..9], marking 6 extends the first to [3..6], then merges into [3..9] and
    // shrinks the record by 4 bytes.
    if (n == hi + 1) {
        PutHalf(at + 2, n);
        const int32_t next = at + 4;
        if (next < end && Half(next) == n + 1) {
            PutHalf(at + 2, Half(next + 2));
            Remove(next, 4);
            Put(offset, Get(offset) - 4);
        }
        return;
    }
    // Every earlier range ends at or below n - 2, so [3..5] becomes [2..5] and a gap before it
    // remains.
    if (n + 1 == lo) {
        PutHalf(at, n);
        return;
    }
    insertRange(at);
}

bool TReadHistory::WasRead(int32_t script, int32_t message)
{
    if (message < 0 || message > 0xFFFF)
        return false;
    const int32_t offset = FindRecord(script);
    if (offset < 0)
        return false;
    const int32_t ranges = offset + kRecordHeader;
    const int32_t end = ranges + Get(offset);
    const int32_t at = FirstRangeEndingAtOrAfter(ranges, end, message);
    // With [3..5] and [9..12], 7 finds [9..12], which starts above 7, so it reads as unread.
    return at < end && Half(at) <= message;
}

bool TReadHistory::WellFormed() const
{
    const int32_t used = Used();
    if (used < kHeader || used > kMaxUsed)
        return false;
    const int32_t count = Get(4);
    int32_t offset = kHeader;
    for (int32_t i = 0; i < count; ++i) {
        if (offset + kRecordHeader > used)
            return false;
        const int32_t r = Get(offset);
        if (r < 0 || r % 4 != 0 || r > used - offset - kRecordHeader)
            return false;
        int32_t previousLast = -1;
        for (int32_t at = offset + kRecordHeader; at < offset + kRecordHeader + r; at += 4) {
            uint16_t lo, hi;
            std::memcpy(&lo, buffer_.data() + at, 2);
            std::memcpy(&hi, buffer_.data() + at + 2, 2);
            // Each range needs first <= last and must start above the previous last; -1 lets the
            // first start at 0.
            if (lo > hi || lo <= previousLast)
                return false;
            previousLast = hi;
        }
        offset += kRecordHeader + r;
    }
    return offset == used;
}

bool TReadHistory::Restore(const uint8_t* bytes, int32_t size)
{
    // Cleared first so every failure leaves an empty history; the copied header must also report
    // exactly size bytes in use.
    Clear();
    if (size < kHeader || size > kMaxUsed)
        return false;
    std::memcpy(buffer_.data(), bytes, size);
    if (!WellFormed() || Used() != size) {
        Clear();
        return false;
    }
    return true;
}
