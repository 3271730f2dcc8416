// Engine foundation: a growable byte stream held in memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/base/LuStream.h"

// The block's capacity is always the size rounded up to a multiple of 8192 bytes; a size of 0
// frees the block, and a stream without a block reports IsOpen and IsSeekable false.
class LuMemoryStream : public LuStream {
public:
    static constexpr int32_t kGranularity = 8192;

    LuMemoryStream() = default;
    ~LuMemoryStream() override = default;

    bool IsOpen() const override { return data_ != nullptr; }
    bool IsSeekable() const override { return data_ != nullptr; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    // An offset outside int32 answers -1 and changes nothing; otherwise the new position is
    // clamped into [0, size].
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetSize() override { return size_; }
    // A size above 2147483647 answers false; when the heap refuses, the stream is left empty.
    bool SetSize(int64_t size) override;
    int64_t GetPosition() override { return position_; }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }

    uint8_t* Data() { return data_.get(); }
    const uint8_t* Data() const { return data_.get(); }
    int32_t Size() const { return size_; }
    int32_t Capacity() const { return capacity_; }

private:
    struct FreeBlock {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    std::unique_ptr<uint8_t, FreeBlock> data_;
    int32_t capacity_ = 0;
    int32_t size_ = 0;
    int32_t position_ = 0;
};
