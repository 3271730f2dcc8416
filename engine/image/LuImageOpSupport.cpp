/*
 * Geometry helpers for the image operations: clipping a destination rectangle against its bounds
 * and any number of source windows using 64-bit arithmetic, testing whether a rectangle lies
 * inside bounds, and turning a pair of clamped corners into a rectangle clipped to bounds.
 * ClipRect changes its in/out arguments and the sources' positions only when something is left to
 * draw.
 */
#include "engine/image/LuImageOpSupport.h"

#include <algorithm>

namespace lu_image_detail {

bool ClipRect(const LuRect& dstBounds, int32_t& dx, int32_t& dy, int32_t& w, int32_t& h,
              std::initializer_list<SourceWindow> sources)
{
    // An empty request answers false and leaves every argument unchanged.
    if (w <= 0 || h <= 0) {
        return false;
    }
    // Work in 64 bits so that positions near the int32 limits cannot wrap.
    int64_t cutLeft = int64_t{dstBounds.left} - dx;
    int64_t cutTop = int64_t{dstBounds.top} - dy;
    // The cut is the largest amount by which any window starts before its bounds. Example:
    // destination bounds 0 to 100 with dx = -5 and w = 20, and source bounds 0 to 50 with sx = 10,
    // give a cut of 5.
    for (const SourceWindow& s : sources) {
        cutLeft = std::max(cutLeft, int64_t{s.bounds.left} - *s.x);
        cutTop = std::max(cutTop, int64_t{s.bounds.top} - *s.y);
    }
    // A rectangle already inside its bounds yields a negative cut, which becomes no cut.
    cutLeft = std::max<int64_t>(cutLeft, 0);
    cutTop = std::max<int64_t>(cutTop, 0);
    int64_t width = int64_t{w} - cutLeft;
    int64_t height = int64_t{h} - cutTop;
    const int64_t x = dx + cutLeft;
    const int64_t y = dy + cutTop;
    width = std::min(width, dstBounds.right - x);
    height = std::min(height, dstBounds.bottom - y);
    for (const SourceWindow& s : sources) {
        // Continuing the example: width 15 is limited by 100 - 0 and by 50 - (10 + 5) = 35, so it
        // stays 15, and the source x becomes 15.
        width = std::min(width, s.bounds.right - (*s.x + cutLeft));
        height = std::min(height, s.bounds.bottom - (*s.y + cutTop));
    }
    // The outputs are written only after this test, so a false answer changes nothing.
    if (width <= 0 || height <= 0) {
        return false;
    }
    dx = static_cast<int32_t>(x);
    dy = static_cast<int32_t>(y);
    w = static_cast<int32_t>(width);
    h = static_cast<int32_t>(height);
    for (const SourceWindow& s : sources) {
        *s.x = static_cast<int32_t>(*s.x + cutLeft);
        *s.y = static_cast<int32_t>(*s.y + cutTop);
    }
    return true;
}

bool RectInside(const LuRect& bounds, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The 64-bit sums keep x + w from wrapping near the int32 limit.
    return x >= bounds.left && y >= bounds.top && int64_t{x} + w <= bounds.right &&
           int64_t{y} + h <= bounds.bottom;
}

int32_t ClampCorner(int32_t v)
{
    return std::clamp(v, -32768, 32768);
}

LuRect CornersInside(const LuRect& bounds, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return LuIntersect(LuRectFromCorners(ClampCorner(x1), ClampCorner(y1), ClampCorner(x2), ClampCorner(y2)),
                       bounds);
}

}  // namespace lu_image_detail
