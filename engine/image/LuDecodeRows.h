// Row work the picture decoders do while a decoded row is still in the cache: the fourth byte of
// four-byte pixels cleared, copied or taken out as a mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Sets the fourth byte of `count` four-byte pixels to 0.
void LuClearFourthBytes(uint8_t* row, size_t count);
// Copies `count` four-byte pixels from `from` to `to` with their fourth byte set to 0. The
// destination is written past the cache when it is aligned for that: a decoded picture is far
// larger than the cache and is not read again soon.
void LuCopyClearingFourth(const uint8_t* from, uint8_t* to, size_t count);
// The fourth byte of each of `count` four-byte pixels, one byte a pixel.
void LuFourthBytes(const uint8_t* row, uint8_t* out, size_t count);

// Row buffers for decoders that write rows with vector stores. Each row starts 16 bytes past a
// 32-byte boundary: libraries that stream aligned rows past the cache use ordinary stores here,
// so a row is still in the cache when it is copied into the picture.
class LuHotRows {
public:
    // `count` rows of `bytes` each; false when the memory is not there.
    bool Allocate(size_t bytes, size_t count);
    uint8_t* Row(size_t i) { return first_ + i * stride_; }

private:
    std::unique_ptr<uint8_t[]> block_;
    uint8_t* first_ = nullptr;
    size_t stride_ = 0;
};
