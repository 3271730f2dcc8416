/*
 * Implements 8-bit masks. LuBaseAlpha holds the size, a row pointer with a signed stride and the
 * lock state, and does each pixel operation through Row() inside a ScopedLock, so it works the
 * same on top-down and bottom-up memory. LuAlpha owns the heap block and counts nested locks.
 * LuDibAlpha pads rows to four bytes, can store them bottom-up, and lends its memory as a draw
 * target to one borrower at a time. SetTopDown works only before Create; SetSize works before or
 * after it, and on a created mask it reallocates.
 */
#include "engine/image/LuAlpha.h"

#include "engine/base/LuCpuInfo.h"
#include "engine/image/LuImageOpSupport.h"
#include "engine/image/LuPixelKernels.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

using namespace lu_image_detail;

// ---- LuBaseAlpha ---------------------------------------------------------------------------------

LuBaseAlpha::LuBaseAlpha() : useMmx_(LuCpu().HasMmx()) {}
LuBaseAlpha::~LuBaseAlpha() = default;

LuDrawTarget LuBaseAlpha::DrawTarget() const
{
    return {values_, width_, height_, stride_, 0};
}

bool LuBaseAlpha::Clear()
{
    // Corners are inclusive, so (Width - 1, Height - 1) names the last value and the whole mask is
    // cleared.
    return IsCreated() && ClearRect(0, 0, Width() - 1, Height() - 1);
}

bool LuBaseAlpha::ClearRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!IsCreated()) {
        return false;
    }
    // The result is half-open: rows run up to but not including r.bottom, and r.Width() bytes are
    // zeroed from r.left.
    const LuRect r = CornersInside(Bounds(), x1, y1, x2, y2);
    ScopedLock<LuBaseAlpha> lock(*this);
    if (!lock.Held()) {
        return false;
    }
    for (int32_t y = r.top; y < r.bottom; ++y) {
        std::memset(Row(y) + r.left, 0, static_cast<size_t>(r.Width()));
    }
    return true;
}

bool LuBaseAlpha::PutRows(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes, int32_t stride)
{
    if (!IsCreated() || bytes == nullptr) {
        return false;
    }
    int32_t sx = 0;
    int32_t sy = 0;
    // sx and sy start at 0 and come back as the source offsets matching the clipped x, y; when
    // ClipRect answers false nothing is written and the call still reports success.
    if (!ClipRect(Bounds(), x, y, w, h, {{&sx, &sy, LuRect{0, 0, w, h}}})) {
        return true;
    }
    ScopedLock<LuBaseAlpha> lock(*this);
    if (!lock.Held()) {
        return false;
    }
    for (int32_t j = 0; j < h; ++j) {
        // The row offset is widened to intptr_t so that a large or negative stride times the row
        // index cannot overflow 32 bits.
        std::memcpy(Row(y + j) + x, bytes + static_cast<intptr_t>(sy + j) * stride + sx, static_cast<size_t>(w));
    }
    return true;
}

bool LuBaseAlpha::CopyFrom(int32_t x, int32_t y, LuBaseAlpha& src, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    // The source rectangle is checked, not clipped: any part outside src fails the whole call,
    // while the destination side is clipped below.
    if (!IsCreated() || !src.IsCreated() || !RectInside(src.Bounds(), sx, sy, w, h)) {
        return false;
    }
    if (!ClipRect(Bounds(), x, y, w, h, {{&sx, &sy, src.Bounds()}})) {
        return true;
    }
    ScopedLock<LuBaseAlpha> lockDst(*this);
    ScopedLock<LuBaseAlpha> lockSrc(src);
    if (!lockDst.Held() || !lockSrc.Held()) {
        return false;
    }
    // Within one mask, a copy that moves rows down goes from the last row up. For sy = 0, y = 1, h
    // = 3 the rows go 2, 1, 0, so source row 1 is read before row 0 lands on it.
    const bool bottomFirst = &src == this && sy < y;
    for (int32_t k = 0; k < h; ++k) {
        const int32_t j = bottomFirst ? h - 1 - k : k;
        std::memmove(Row(y + j) + x, src.Row(sy + j) + sx, static_cast<size_t>(w));
    }
    return true;
}

uint8_t LuBaseAlpha::GetValue(int32_t x, int32_t y)
{
    if (!IsCreated() || x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    ScopedLock<LuBaseAlpha> lock(*this);
    return lock.Held() ? Row(y)[x] : 0;
}

bool LuBaseAlpha::Wipe(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level, WipeStep step)
{
    if (!IsCreated() || !src.IsCreated()) {
        return false;
    }
    // The area never reaches past either mask, whatever size the caller asks for.
    w = std::min({w, Width(), src.Width()});
    h = std::min({h, Height(), src.Height()});
    if (w <= 0 || h <= 0) {
        return true;
    }
    // For example, 300 becomes 255 and -4 becomes 0 before it reaches the row kernel.
    level = std::clamp(level, 0, 255);
    ScopedLock<LuBaseAlpha> lockDst(*this);
    ScopedLock<LuBaseAlpha> lockSrc(src);
    if (!lockDst.Held() || !lockSrc.Held()) {
        return false;
    }
    const lu_pixel::Kernels& k = lu_pixel::Active();
    auto row = step == WipeStep::kLevel ? k.maskLevel : step == WipeStep::kAdd ? k.maskAdd : k.maskSub;
    for (int32_t y = 0; y < h; ++y) {
        row(Row(y), src.Row(y), w, level);
    }
    return true;
}

bool LuBaseAlpha::LevelFrom(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level)
{
    return Wipe(src, w, h, level, WipeStep::kLevel);
}

bool LuBaseAlpha::AddFrom(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level)
{
    return Wipe(src, w, h, level, WipeStep::kAdd);
}

bool LuBaseAlpha::SubFrom(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level)
{
    return Wipe(src, w, h, level, WipeStep::kSub);
}

// ---- LuAlpha -------------------------------------------------------------------------------------

LuAlpha::LuAlpha()
{
    SetStoredSize(640, 480);
}

LuAlpha::~LuAlpha()
{
    Free();
}

bool LuAlpha::Allocate(int32_t stride, bool bottomUp, uint8_t fill)
{
    const int64_t total = static_cast<int64_t>(stride) * Height();
    // The size is formed in 64 bits, e.g. stride 640 x height 480 = 307200 bytes; zero, negative
    // or over-half-of-size_t sizes are refused.
    if (stride <= 0 || total <= 0 || static_cast<uint64_t>(total) > std::numeric_limits<size_t>::max() / 2) {
        return false;
    }
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
    if (!block) {
        return false;
    }
    std::memset(block.get(), fill, static_cast<size_t>(total));
    memory_ = std::move(block);
    if (bottomUp) {
        // Bottom-up memory puts Row(0) in the last row and makes the stride negative: with stride
        // 8 and height 3, values start at byte 16 and Row(2) is byte 0.
        SetMemory(memory_.get() + (total - stride), -stride);
    } else {
        SetMemory(memory_.get(), stride);
    }
    SetCreatedState(true);
    return true;
}

void LuAlpha::Free()
{
    SetLockState(false, 0);
    memory_.reset();
    SetMemory(nullptr, 0);
    SetCreatedState(false);
}

bool LuAlpha::AllocateValues()
{
    return Allocate(Width(), false, 255);
}

bool LuAlpha::Create()
{
    return !IsCreated() && AllocateValues();
}

void LuAlpha::Release()
{
    Free();
}

bool LuAlpha::SetSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        return false;
    }
    if (!IsCreated()) {
        SetStoredSize(width, height);
        return true;
    }
    if (IsLocked()) {
        return false;
    }
    const int32_t oldWidth = Width();
    const int32_t oldHeight = Height();
    SetStoredSize(width, height);
    // A fresh block replaces the old one, so values are not kept across a resize; on failure the
    // stored size is put back and the old block stays in use.
    if (!AllocateValues()) {
        SetStoredSize(oldWidth, oldHeight);
        return false;
    }
    return true;
}

bool LuAlpha::Lock()
{
    if (!IsCreated()) {
        return false;
    }
    // Locks nest: two Locks and one Unlock leave the mask locked with a count of 1.
    SetLockState(true, LockCount() + 1);
    return true;
}

bool LuAlpha::Unlock()
{
    if (!IsCreated() || !IsLocked()) {
        return false;
    }
    const int32_t count = LockCount() - 1;
    SetLockState(count > 0, count);
    return true;
}

bool LuAlpha::GetDC(LuDrawTarget*)
{
    return false;
}

bool LuAlpha::ReleaseDC(const LuDrawTarget&)
{
    return true;
}

// ---- LuDibAlpha ----------------------------------------------------------------------------------

LuDibAlpha::~LuDibAlpha() = default;

bool LuDibAlpha::AllocateValues()
{
    if (Width() > std::numeric_limits<int32_t>::max() - 3) {
        return false;
    }
    // Rounds the row up to a multiple of four, e.g. a width of 10 gives a stride of 12.
    return Allocate((Width() + 3) & ~3, !topDown_, 0);
}

void LuDibAlpha::Release()
{
    dcOut_ = false;
    LuAlpha::Release();
}

bool LuDibAlpha::SetSize(int32_t width, int32_t height)
{
    if (IsCreated() && dcOut_) {
        return false;
    }
    return LuAlpha::SetSize(width, height);
}

bool LuDibAlpha::SetTopDown(bool on)
{
    if (IsCreated()) {
        return false;
    }
    topDown_ = on;
    return true;
}

bool LuDibAlpha::GetDC(LuDrawTarget* out)
{
    if (!IsCreated() || dcOut_ || out == nullptr) {
        return false;
    }
    dcOut_ = true;
    *out = DrawTarget();
    return true;
}

bool LuDibAlpha::ReleaseDC(const LuDrawTarget& target)
{
    if (!dcOut_ || target.pixels != Values()) {
        return false;
    }
    dcOut_ = false;
    return true;
}
