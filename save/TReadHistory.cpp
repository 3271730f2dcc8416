#include "save/TReadHistory.h"

#include <cstring>

namespace {
constexpr int32_t kHeader = 8;
constexpr int32_t kRecordHeader = 12;
} // namespace

TReadHistory::TReadHistory() : buffer_(kCapacity, 0) { Clear(); }

void TReadHistory::Clear()
{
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
    std::memmove(buffer_.data() + offset, buffer_.data() + offset + count, used - offset - count);
    std::memset(buffer_.data() + used - count, 0, count);
    Put(0, used - count);
}

bool TReadHistory::Insert(int32_t offset, int32_t count)
{
    const int32_t used = Used();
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
        if (used + kRecordHeader > kMaxUsed)
            return;
        Put(used, 0);
        Put(used + 4, script);
        Put(used + 8, static_cast<int32_t>(stamp));
        Put(0, used + kRecordHeader);
        Put(4, Get(4) + 1);
        return;
    }
    if (static_cast<uint32_t>(Get(offset + 8)) == stamp)
        return;
    Remove(offset + kRecordHeader, Get(offset));
    Put(offset, 0);
    Put(offset + 8, static_cast<int32_t>(stamp));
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
    const int32_t rangeBytes = Get(offset);
    auto first = [&](int32_t at) { uint16_t v; std::memcpy(&v, buffer_.data() + at, 2); return v; };
    auto setFirst = [&](int32_t at, uint16_t v) { std::memcpy(buffer_.data() + at, &v, 2); };
    auto insertRange = [&](int32_t at) {
        if (!Insert(at, 4))
            return;
        setFirst(at, n);
        setFirst(at + 2, n);
        Put(offset, Get(offset) + 4);
    };
    for (int32_t at = ranges; at < ranges + rangeBytes; at += 4) {
        const uint16_t lo = first(at);
        const uint16_t hi = first(at + 2);
        if (n >= lo && n <= hi)
            return;
        if (n == hi + 1) {
            setFirst(at + 2, n);
            const int32_t next = at + 4;
            if (next < ranges + rangeBytes && first(next) == n + 1) {
                setFirst(at + 2, first(next + 2));
                Remove(next, 4);
                Put(offset, Get(offset) - 4);
            }
            return;
        }
        if (n + 1 == lo) {
            setFirst(at, n);
            return;
        }
        if (n < lo) {
            insertRange(at);
            return;
        }
    }
    insertRange(ranges + rangeBytes);
}

bool TReadHistory::WasRead(int32_t script, int32_t message)
{
    const int32_t offset = FindRecord(script);
    if (offset < 0)
        return false;
    const int32_t ranges = offset + kRecordHeader;
    for (int32_t at = ranges; at < ranges + Get(offset); at += 4) {
        uint16_t lo, hi;
        std::memcpy(&lo, buffer_.data() + at, 2);
        std::memcpy(&hi, buffer_.data() + at + 2, 2);
        if (message >= lo && message <= hi)
            return true;
    }
    return false;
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
