// Shared plumbing of the image and mask operations: scoped locks, clipping, corner clamping and
// the guard that turns an exception thrown inside a row loop into a false answer.
#pragma once

#include "engine/image/LuRect.h"
#include "os/OsDebug.h"

#include <cstdint>
#include <exception>
#include <initializer_list>

namespace lu_image_detail {

// Holds one lock of an image or mask for the length of an operation.
template <class Lockable>
class ScopedLock {
public:
    explicit ScopedLock(Lockable& target) : target_(target), held_(target.Lock()) {}
    ~ScopedLock()
    {
        if (held_) {
            target_.Unlock();
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    bool Held() const { return held_; }

private:
    Lockable& target_;
    bool held_;
};

// A position in a source (or mask) that moves along when the destination rectangle is clipped.
struct SourceWindow {
    int32_t* x;
    int32_t* y;
    LuRect bounds;
};

// Clips the destination rectangle (dx, dy, w, h) to dstBounds and every source window, moving
// the source positions by the same amounts. False when nothing is left.
bool ClipRect(const LuRect& dstBounds, int32_t& dx, int32_t& dy, int32_t& w, int32_t& h,
              std::initializer_list<SourceWindow> sources);
// True when the w x h rectangle at (x, y) lies inside bounds.
bool RectInside(const LuRect& bounds, int32_t x, int32_t y, int32_t w, int32_t h);
// Corner coordinates are clamped to [-32768, 32768] before use.
int32_t ClampCorner(int32_t v);
// The inclusive-corner rectangle (clamped corners, any order) clipped to bounds.
LuRect CornersInside(const LuRect& bounds, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Runs the row work; an exception is reported on the developer's diagnostic output (the player
// sees nothing) and answers false.
template <class Work>
bool Guarded(Work&& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        os::DebugOut(e.what());
        return false;
    }
}

}  // namespace lu_image_detail
