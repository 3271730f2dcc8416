/*
 * Keeps keys and values in one little-endian byte block: entries are appended in the order they
 * are set, and the gap is closed when one is removed. index_ maps each id to its entry's offset,
 * or to -1 when the id is free. buckets_ holds the first id of each of 251 chains, which are
 * threaded through the entries' next fields. Set removes any old entry for the id, appends the new
 * one and links it at its chain's end; Remove unlinks the entry, closes the gap and shifts every
 * later offset in index_.
 */
#include "engine/base/LuHashTableA.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Ends a chain and marks an empty bucket, so it can never be an id; this is why ids stop at 65534.
constexpr uint16_t kNoId = 0xFFFF;
// The block starts at this size and grows only in whole steps of it.
constexpr int32_t kBlockStep = 256;

// Entry layout.
constexpr int32_t kIdField = 0;
constexpr int32_t kNextField = 2;
constexpr int32_t kValueField = 4;
constexpr int32_t kLengthField = 8;
constexpr int32_t kKeyField = 12;

// Example: 300 bytes needed gives (300 + 255) / 256 * 256 = 512.
int32_t RoundUpToBlock(int64_t bytes)
{
    return static_cast<int32_t>((bytes + kBlockStep - 1) / kBlockStep * kBlockStep);
}

} // namespace

LuHashTableA::LuHashTableA()
{
    // The array has 256 slots, but Bucket only ever yields 0 to 250.
    buckets_.fill(kNoId);
    try {
        data_.assign(kBlockStep, 0);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("LuHashTableA Create Error");
    }
}

// Example: "AB" gives 65 * 137 + 66 = 8971, and 8971 % 251 = 186. The unsigned multiply wraps on
// long keys, and the modulo keeps the result in range either way.
int32_t LuHashTableA::Bucket(std::string_view key)
{
    uint32_t h = 0;
    for (char c : key)
        h = h * 137u + static_cast<unsigned char>(c);
    return static_cast<int32_t>(h % kBucketCount);
}

uint16_t LuHashTableA::ReadU16(int32_t offset) const
{
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
}

void LuHashTableA::WriteU16(int32_t offset, uint16_t value)
{
    data_[offset] = static_cast<uint8_t>(value);
    data_[offset + 1] = static_cast<uint8_t>(value >> 8);
}

int32_t LuHashTableA::ReadI32(int32_t offset) const
{
    uint32_t v = static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
                 (static_cast<uint32_t>(data_[offset + 2]) << 16) | (static_cast<uint32_t>(data_[offset + 3]) << 24);
    return static_cast<int32_t>(v);
}

void LuHashTableA::WriteI32(int32_t offset, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        data_[offset + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Ids added here start free (-1); existing entries and the block are left untouched.
void LuHashTableA::SetCount(int32_t n)
{
    if (n > kMaxCount)
        n = kMaxCount;
    if (n <= Count())
        return;
    try {
        index_.resize(static_cast<size_t>(n), -1);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("LuHashTableA Alloc Error");
    }
}

int32_t LuHashTableA::EntryOffset(int32_t id) const
{
    if (id < 0 || id >= Count())
        return -1;
    return index_[static_cast<size_t>(id)];
}

int32_t LuHashTableA::Value(int32_t id) const
{
    int32_t offset = EntryOffset(id);
    return offset < 0 ? 0 : ReadI32(offset + kValueField);
}

std::string_view LuHashTableA::Key(int32_t id) const
{
    int32_t offset = EntryOffset(id);
    if (offset < 0)
        return {};
    return std::string_view(reinterpret_cast<const char*>(data_.data() + offset + kKeyField),
                            ReadU16(offset + kLengthField));
}

void LuHashTableA::LinkAtEnd(int32_t id, int32_t bucket)
{
    uint16_t current = buckets_[static_cast<size_t>(bucket)];
    if (current == kNoId) {
        buckets_[static_cast<size_t>(bucket)] = static_cast<uint16_t>(id);
        return;
    }
    // Walks to the chain's tail. Meeting the id on the way would mean it is linked twice, which
    // Set rules out by removing the id first.
    for (;;) {
        if (current == id)
            throw std::logic_error("LuHashTableA Data Incorrect");
        int32_t offset = index_[current];
        uint16_t next = ReadU16(offset + kNextField);
        if (next == kNoId) {
            WriteU16(offset + kNextField, static_cast<uint16_t>(id));
            return;
        }
        current = next;
    }
}

bool LuHashTableA::Set(int32_t id, std::string_view key, int32_t value)
{
    if (id < 0 || id >= Count() || key.size() > static_cast<size_t>(kMaxKeyLength))
        return false;
    // Drops the id's old entry, so the new one can be appended and linked without leaving a
    // duplicate in any chain.
    Remove(id);
    int32_t length = static_cast<int32_t>(key.size());
    int32_t size = EntrySize(length);
    // Computed in 64 bits so the sum cannot overflow before it is compared with the block size.
    int64_t needed = static_cast<int64_t>(used_) + size;
    if (needed > Capacity()) {
        try {
            data_.resize(static_cast<size_t>(RoundUpToBlock(needed)), 0);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("LuHashTableA Buffer Realloc Error");
        }
    }
    int32_t offset = used_;
    // Zeroes the padding and the NUL after the key, because bytes past used_ may still hold data
    // from entries that Remove moved down.
    std::memset(data_.data() + offset, 0, static_cast<size_t>(size));
    WriteU16(offset + kIdField, static_cast<uint16_t>(id));
    WriteU16(offset + kNextField, kNoId);
    WriteI32(offset + kValueField, value);
    WriteU16(offset + kLengthField, static_cast<uint16_t>(length));
    if (length > 0)
        std::memcpy(data_.data() + offset + kKeyField, key.data(), key.size());
    used_ += size;
    index_[static_cast<size_t>(id)] = offset;
    // Bucket hashes the same key bytes that Find hashes, so lookups walk this chain.
    LinkAtEnd(id, Bucket(key));
    return true;
}

int32_t LuHashTableA::Add(std::string_view key, int32_t value)
{
    if (key.size() > static_cast<size_t>(kMaxKeyLength))
        return -1;
    // Linear scan where the lowest free id wins; after Remove(3), the next Add reuses 3 if ids 0
    // to 2 are taken.
    for (int32_t id = 0; id < Count(); ++id) {
        if (index_[static_cast<size_t>(id)] < 0)
            return Set(id, key, value) ? id : -1;
    }
    return -1;
}

int32_t LuHashTableA::Find(std::string_view key) const
{
    uint16_t id = buckets_[static_cast<size_t>(Bucket(key))];
    // Compares lengths before bytes, so a key that is only a prefix of a stored key does not
    // match.
    while (id != kNoId) {
        int32_t offset = index_[id];
        if (ReadU16(offset + kLengthField) == key.size() &&
            std::memcmp(data_.data() + offset + kKeyField, key.data(), key.size()) == 0)
            return id;
        id = ReadU16(offset + kNextField);
    }
    return -1;
}

void LuHashTableA::Unlink(int32_t id)
{
    int32_t offset = index_[static_cast<size_t>(id)];
    uint16_t next = ReadU16(offset + kNextField);
    // Runs while index_ still holds the offset, because Key reads the entry through it to find the
    // bucket.
    int32_t bucket = Bucket(Key(id));
    uint16_t current = buckets_[static_cast<size_t>(bucket)];
    // At the head, the bucket itself is rewritten; otherwise the predecessor's next field is
    // pointed past id. An id not found on the chain changes nothing.
    if (current == id) {
        buckets_[static_cast<size_t>(bucket)] = next;
        return;
    }
    while (current != kNoId) {
        int32_t currentOffset = index_[current];
        uint16_t after = ReadU16(currentOffset + kNextField);
        if (after == id) {
            WriteU16(currentOffset + kNextField, next);
            return;
        }
        current = after;
    }
}

void LuHashTableA::Remove(int32_t id)
{
    int32_t offset = EntryOffset(id);
    if (offset < 0)
        return;
    Unlink(id);
    int32_t size = EntrySize(ReadU16(offset + kLengthField));
    // Example: entries at 0 (16 bytes) and 16 (20 bytes); removing the first moves 20 bytes down
    // to 0, and the second's offset becomes 0.
    std::memmove(data_.data() + offset, data_.data() + offset + size, static_cast<size_t>(used_ - offset - size));
    used_ -= size;
    // Only entries stored after the removed one move, so only offsets greater than it shift.
    for (int32_t& entry : index_) {
        if (entry > offset)
            entry -= size;
    }
    index_[static_cast<size_t>(id)] = -1;
}

void LuHashTableA::Clear()
{
    std::fill(index_.begin(), index_.end(), -1);
    buckets_.fill(kNoId);
    // Count is kept; every id becomes free, and the block returns to a single 256-byte step.
    try {
        data_.assign(kBlockStep, 0);
        data_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("LuHashTableA Create Error");
    }
    used_ = 0;
}
