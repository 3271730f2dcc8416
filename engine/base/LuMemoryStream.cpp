/*
 * Implements the in-memory stream over one heap block that is resized with realloc. Write grows
 * the stream through SetSize. SetSize rounds the capacity up to the granularity and zero-fills any
 * newly exposed bytes, so Read never returns uninitialised memory. Read, Seek and SetSize all keep
 * the position within [0, size].
 */
#include "engine/base/LuMemoryStream.h"

#include <climits>
#include <cstring>

namespace {
int64_t RoundUpToGranularity(int64_t size)
{
    const int64_t g = LuMemoryStream::kGranularity;
    // Rounds up to the next multiple: 1 gives 8192, 8192 stays 8192, and 8193 gives 16384.
    return (size + g - 1) / g * g;
}
} // namespace

int32_t LuMemoryStream::Read(void* buffer, int32_t count)
{
    if (count <= 0 || buffer == nullptr || position_ >= size_)
        return 0;
    // Copies the smaller of count and the bytes left, so size 10, position 7 and count 5 copies 3.
    int32_t n = count < size_ - position_ ? count : size_ - position_;
    std::memcpy(buffer, data_.get() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32_t LuMemoryStream::Write(const void* buffer, int32_t count)
{
    if (count <= 0 || buffer == nullptr)
        return 0;
    // The end is computed in 64 bits so that a huge count cannot wrap past the size check.
    int64_t end = static_cast<int64_t>(position_) + count;
    if (end > INT32_MAX)
        return 0;
    // The position never exceeds the size, so growing here never leaves a gap. If the grow fails,
    // nothing is written.
    if (end > size_ && !SetSize(end))
        return 0;
    std::memcpy(data_.get() + position_, buffer, static_cast<size_t>(count));
    position_ = static_cast<int32_t>(end);
    return count;
}

int64_t LuMemoryStream::Seek(int64_t offset, int32_t origin)
{
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    // Any origin other than kCurrent or kEnd counts from the start.
    int64_t base = origin == kCurrent ? position_ : origin == kEnd ? size_ : 0;
    int64_t target = base + offset;
    if (target < 0)
        target = 0;
    if (target > size_)
        target = size_;
    position_ = static_cast<int32_t>(target);
    return position_;
}

bool LuMemoryStream::SetSize(int64_t size)
{
    if (size < 0 || size > INT32_MAX)
        return false;
    if (size == size_)
        return true;
    if (size == 0) {
        data_.reset();
        capacity_ = size_ = position_ = 0;
        return true;
    }
    int64_t capacity = RoundUpToGranularity(size);
    // Rounding can pass the int32 limit: a size of 2147483647 rounds to 2147483648, which is
    // capped back to 2147483647.
    if (capacity > INT32_MAX)
        capacity = INT32_MAX;
    if (capacity != capacity_) {
        // With no block yet, realloc allocates a fresh one. Otherwise it keeps the bytes up to the
        // smaller of the old and new capacities.
        void* grown = std::realloc(data_.get(), static_cast<size_t>(capacity));
        if (grown == nullptr) {
            data_.reset();
            capacity_ = size_ = position_ = 0;
            return false;
        }
        (void)data_.release();
        data_.reset(static_cast<uint8_t*>(grown));
        capacity_ = static_cast<int32_t>(capacity);
    }
    if (size > size_)
        std::memset(data_.get() + size_, 0, static_cast<size_t>(size - size_));
    size_ = static_cast<int32_t>(size);
    // Shrinking pulls the position back to the new end.
    if (position_ > size_)
        position_ = size_;
    return true;
}
