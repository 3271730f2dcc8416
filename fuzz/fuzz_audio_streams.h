// A read-only byte stream over fuzz input, shared by the audio fuzz targets.
#pragma once

#include <algorithm>
#include <cstring>

#include "engine/base/LuStream.h"

// Serves the fuzz bytes as a stream without copying or owning them, so the input must outlive it;
// writes and resizing are refused.
class FuzzAudioSource : public LuStream {
public:
    FuzzAudioSource(const uint8_t* data, size_t size, bool seekable) : data_(data), size_(int64_t(size)), seekable_(seekable) {}
    bool IsOpen() const override { return true; }
    bool IsSeekable() const override { return seekable_; }
    int32_t Read(void* buffer, int32_t count) override {
        // Copies at most what remains: with 10 bytes at position 8, a count of 4 reads 2; a
        // negative count reads nothing.
        const int64_t n = std::min<int64_t>(count, size_ - pos_);
        if (n <= 0) return 0;
        std::memcpy(buffer, data_ + pos_, size_t(n));
        pos_ += n;
        return int32_t(n);
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, int32_t origin) override {
        if (!seekable_) return -1;
        // A target before 0 or past the end returns -1 and keeps the position.
        const int64_t target = (origin == kBegin ? 0 : origin == kEnd ? size_ : pos_) + offset;
        if (target < 0 || target > size_) return -1;
        return pos_ = target;
    }
    int64_t GetSize() override { return size_; }
    bool SetSize(int64_t) override { return false; }
    int64_t GetPosition() override { return pos_; }
    bool Rewind() override {
        pos_ = 0;
        return true;
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t pos_ = 0;
    bool seekable_;
};
