// The nearest-neighbour stretch walk shared by the zoom transitions.
#include "engine/image/LuZoom.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// One counter of the walk: gains `size` per step and moves the position on when it reaches `span`.
struct WalkCounter {
    int64_t size;
    int64_t span;
    int64_t count = 0;
    int32_t position = 0;

    // Positions run from 0 up to size - 1 over span steps, because size never exceeds span and
    // position after k steps is floor(k x size / span); with size 3 and span 6 the positions read
    // at steps 0 to 5 are 0,0,1,1,2,2.
    void Step()
    {
        count += size;
        if (count >= span) {
            count -= span;
            ++position;
        }
    }
};

template <class WritePixel>
void StretchWalk(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcPitch, uint8_t* dst,
                 int32_t dstWidth, int32_t dstHeight, int32_t dstPitch, WritePixel write)
{
    // Any null buffer or empty dimension makes the walk a no-op rather than touching memory.
    if (src == nullptr || dst == nullptr || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) {
        return;
    }
    // Walking the larger extent visits every pixel of the bigger image once, while the smaller
    // image's position repeats; when shrinking, several source pixels land on one destination
    // pixel.
    const int32_t w = std::max(srcWidth, dstWidth);
    const int32_t h = std::max(srcHeight, dstHeight);
    WalkCounter srcRow{srcHeight, h};
    WalkCounter dstRow{dstHeight, h};
    for (int32_t y = 0; y < h; ++y) {
        // The row offset is widened to ptrdiff_t before multiplying by the pitch, so tall images
        // with a large pitch do not overflow int32_t.
        const uint8_t* s = src + static_cast<ptrdiff_t>(srcRow.position) * srcPitch;
        uint8_t* d = dst + static_cast<ptrdiff_t>(dstRow.position) * dstPitch;
        WalkCounter srcColumn{srcWidth, w};
        WalkCounter dstColumn{dstWidth, w};
        for (int32_t x = 0; x < w; ++x) {
            // Pixels are four bytes, so each column position is scaled by 4.
            write(d + static_cast<ptrdiff_t>(dstColumn.position) * 4, s + static_cast<ptrdiff_t>(srcColumn.position) * 4);
            srcColumn.Step();
            dstColumn.Step();
        }
        srcRow.Step();
        dstRow.Step();
    }
}

}  // namespace

void StretchCopy(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcPitch, uint8_t* dst,
                 int32_t dstWidth, int32_t dstHeight, int32_t dstPitch)
{
    // When shrinking, the last source pixel copied to a destination pixel is the one that stays.
    StretchWalk(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch,
                [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 4); });
}

void StretchBlend(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcPitch, uint8_t* dst,
                  int32_t dstWidth, int32_t dstHeight, int32_t dstPitch)
{
    StretchWalk(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch,
                [](uint8_t* d, const uint8_t* s) {
                    for (int c = 0; c < 3; ++c) {
                        // The result is a quarter of the source plus three quarters of the
                        // destination; with s 200 and d 40 that is (200 + 120) >> 2 = 80. Because
                        // a destination pixel can be visited more than once when shrinking, it is
                        // mixed again each time.
                        d[c] = static_cast<uint8_t>((s[c] + 3 * d[c]) >> 2);
                    }
                    // The fourth byte is set to 255 rather than blended.
                    d[3] = 255;
                });
}
