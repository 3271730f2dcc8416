// Engine foundation: a string-keyed table handing out small integer ids.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Ids run from 0 to 65534; keys (byte strings, compared case-sensitively) and values are kept
// packed in one growable block in insertion order. Each entry is: id (2 bytes), next id of the
// bucket chain (2), value (4), key length (2), reserved (2), key and NUL; it occupies the key
// length rounded down to a multiple of 4, plus 16 bytes.
class LuHashTableA {
public:
    static constexpr int32_t kMaxCount = 65535;
    static constexpr int32_t kMaxKeyLength = 65535;
    static constexpr int32_t kBucketCount = 251;

    LuHashTableA();

    int32_t Count() const { return static_cast<int32_t>(index_.size()); }
    // Grows the id range to n (cut to 65535); never shrinks.
    void SetCount(int32_t n);
    // False when id is outside [0, Count) or the key is longer than 65535 bytes.
    bool Set(int32_t id, std::string_view key, int32_t value);
    // The lowest free id, or -1 when none is free or the key is too long.
    int32_t Add(std::string_view key, int32_t value);
    int32_t Find(std::string_view key) const;
    void Remove(int32_t id);
    void Clear();

    bool IsUsed(int32_t id) const { return EntryOffset(id) >= 0; }
    // Value and key of a used id; 0 and an empty key for a free or unknown id.
    int32_t Value(int32_t id) const;
    std::string_view Key(int32_t id) const;
    // Byte offset of the id's entry in the block, -1 when free or out of range.
    int32_t EntryOffset(int32_t id) const;
    int32_t UsedBytes() const { return used_; }
    int32_t Capacity() const { return static_cast<int32_t>(data_.size()); }

    static int32_t EntrySize(int32_t keyLength) { return (keyLength & ~3) + 16; }
    static int32_t Bucket(std::string_view key);

private:
    uint16_t ReadU16(int32_t offset) const;
    void WriteU16(int32_t offset, uint16_t value);
    int32_t ReadI32(int32_t offset) const;
    void WriteI32(int32_t offset, int32_t value);
    void Unlink(int32_t id);
    void LinkAtEnd(int32_t id, int32_t bucket);

    std::vector<int32_t> index_;
    std::array<uint16_t, 256> buckets_;
    std::vector<uint8_t> data_;
    int32_t used_ = 0;
};
