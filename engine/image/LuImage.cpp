/*
 * Implements pixel storage for images. LuBaseImage tracks a dirty rectangle and notifies a
 * callback. LuImage owns a zeroed pixel block and a lock count. LuDibImage rounds rows up to four
 * bytes, can store rows bottom-up, and hands out one draw target at a time. Layout and size are
 * set before Create allocates; a created image can still be resized, which reallocates zeroed
 * pixels. A process-wide screen pixel size is kept for pictures that must match the screen.
 */
#include "engine/image/LuImage.h"

#include "engine/base/LuCpuInfo.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace {

std::atomic<int32_t> g_screenBytesPerPixel{4};

// Row length in bytes, or -1 when the size cannot be held.
int64_t RowBytes(int32_t width, int32_t bytesPerPixel)
{
    const int64_t bytes = static_cast<int64_t>(width) * bytesPerPixel;
    // The limit leaves room for the DIB rounding up by 3. For example, width 1280 at 4 bytes gives
    // 5120, while a row too long for int32 gives -1 so allocation fails.
    return bytes > std::numeric_limits<int32_t>::max() - 3 ? -1 : bytes;
}

}  // namespace

int32_t LuScreenBytesPerPixel()
{
    return g_screenBytesPerPixel.load(std::memory_order_relaxed);
}

void LuSetScreenBytesPerPixel(int32_t bytesPerPixel)
{
    if (bytesPerPixel >= 2 && bytesPerPixel <= 4) {
        g_screenBytesPerPixel.store(bytesPerPixel, std::memory_order_relaxed);
    }
}

// ---- LuBaseImage: state and change tracking --------------------------------------------------

LuBaseImage::LuBaseImage() : useMmx_(LuCpu().HasMmx()) {}
LuBaseImage::~LuBaseImage() = default;

void LuBaseImage::NotifyChanged()
{
    // Pending is cleared before the callback, so a MarkChanged made from inside the callback
    // starts a new rectangle instead of merging. dirty_ is emptied only after the callback has
    // read it.
    dirtyPending_ = false;
    if (changeCallback_) {
        changeCallback_(*this);
    }
    dirty_ = {};
}

void LuBaseImage::ResetChangeState()
{
    dirtyPending_ = false;
    autoNotify_ = true;
    dirty_ = {};
}

void LuBaseImage::MarkChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    MarkChanged(LuRectFromCorners(x1, y1, x2, y2));
}

void LuBaseImage::MarkChanged(const LuRect& rect)
{
    // While notification is deferred, each new rectangle is merged with the pending one through
    // LuUnion. It is then clipped to the image bounds. With auto-notify on, each change is
    // reported at once.
    const LuRect merged = dirtyPending_ ? LuUnion(dirty_, rect) : rect;
    dirty_ = LuIntersect(merged, Bounds());
    if (autoNotify_) {
        NotifyChanged();
    } else {
        dirtyPending_ = true;
    }
}

void LuBaseImage::MarkAllChanged()
{
    MarkChanged(Bounds());
}

LuDrawTarget LuBaseImage::DrawTarget() const
{
    return {pixels_, width_, height_, stride_, format_};
}

// ---- LuImage -----------------------------------------------------------------------------------

LuImage::~LuImage()
{
    Free();
}

bool LuImage::Allocate(int32_t stride, bool bottomUp)
{
    const int64_t total = static_cast<int64_t>(stride) * Height();
    // Rejects zero or negative sizes and any block over half the size_t range before allocating.
    if (stride <= 0 || total <= 0 || static_cast<uint64_t>(total) > std::numeric_limits<size_t>::max() / 2) {
        return false;
    }
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
    if (!block) {
        return false;
    }
    // New pixels are zeroed, so a resize does not keep the old picture.
    std::memset(block.get(), 0, static_cast<size_t>(total));
    // memory_ is replaced only after the new block exists, so a failed allocation leaves the old
    // pixels and pointer in place.
    memory_ = std::move(block);
    if (bottomUp) {
        // For bottom-up storage, the pixel pointer starts at the last row and the stride is
        // negative. For example, stride 5120 and height 720 start 3,681,280 bytes in.
        SetMemory(memory_.get() + (total - stride), -stride);
    } else {
        SetMemory(memory_.get(), stride);
    }
    SetCreatedState(true);
    return true;
}

void LuImage::Free()
{
    // Freeing also drops any outstanding locks.
    SetLockState(false, 0);
    memory_.reset();
    SetMemory(nullptr, 0);
    SetCreatedState(false);
}

bool LuImage::AllocatePixels()
{
    const int64_t rowBytes = RowBytes(Width(), BytesPerPixel());
    return rowBytes > 0 && Allocate(static_cast<int32_t>(rowBytes), false);
}

bool LuImage::Create()
{
    if (IsCreated() || Format() == kLuFormatNone) {
        return false;
    }
    return AllocatePixels();
}

void LuImage::Release()
{
    Free();
}

bool LuImage::SetSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        return false;
    }
    if (!IsCreated()) {
        SetStoredSize(width, height);
        return true;
    }
    // A created image cannot change size while it is size-locked or locked.
    if (IsSizeLocked() || IsLocked()) {
        return false;
    }
    const int32_t oldWidth = Width();
    const int32_t oldHeight = Height();
    SetStoredSize(width, height);
    if (!AllocatePixels()) {
        SetStoredSize(oldWidth, oldHeight);  // the old pixels are still in place
        return false;
    }
    // The dirty state of the old pixels is discarded along with them.
    ResetChangeState();
    return true;
}

bool LuImage::Lock()
{
    if (!IsCreated()) {
        return false;
    }
    // Locks nest: each Lock needs a matching Unlock before the image counts as unlocked.
    SetLockState(true, LockCount() + 1);
    return true;
}

bool LuImage::Unlock()
{
    if (!IsCreated() || !IsLocked()) {
        return false;
    }
    const int32_t count = LockCount() - 1;
    SetLockState(count > 0, count);
    return true;
}

bool LuImage::SetBytesPerPixel(int32_t bytesPerPixel)
{
    if (IsCreated() || bytesPerPixel < 2 || bytesPerPixel > 4) {
        return false;
    }
    // The current format is kept when it agrees with the new byte count; otherwise the default
    // format for that count is taken.
    const int32_t format = LuFormatAgrees(Format(), bytesPerPixel) ? Format() : LuFormatForBytes(bytesPerPixel);
    SetStoredLayout(bytesPerPixel, format);
    return true;
}

bool LuImage::SetFormat(int32_t format)
{
    if (IsCreated() || format < kLuFormatNone || format > kLuFormatA888) {
        return false;
    }
    const int32_t bytes = LuFormatAgrees(format, BytesPerPixel()) ? BytesPerPixel() : LuFormatBytes(format);
    SetStoredLayout(bytes, format);
    return true;
}

// A plain image hands out no draw target, and its ReleaseDC accepts any target.
bool LuImage::GetDC(LuDrawTarget*)
{
    return false;
}

bool LuImage::ReleaseDC(const LuDrawTarget&)
{
    return true;
}

// ---- LuDibImage --------------------------------------------------------------------------------

LuDibImage::~LuDibImage() = default;

bool LuDibImage::AllocatePixels()
{
    const int64_t rowBytes = RowBytes(Width(), BytesPerPixel());
    // Rows are padded to a multiple of four bytes; for example, width 3 at 3 bytes gives 9, stored
    // as 12. Rows are stored bottom-up unless top-down was set.
    return rowBytes > 0 && Allocate(static_cast<int32_t>((rowBytes + 3) & ~int64_t{3}), !topDown_);
}

void LuDibImage::Release()
{
    // Releasing frees the pixels any handed-out target points to, so the flag is cleared along
    // with them.
    dcOut_ = false;
    LuImage::Release();
}

bool LuDibImage::SetSize(int32_t width, int32_t height)
{
    // Resizing reallocates the pixels a handed-out target points to, so it is refused while a
    // target is out.
    if (IsCreated() && dcOut_) {
        return false;
    }
    return LuImage::SetSize(width, height);
}

bool LuDibImage::SetTopDown(bool on)
{
    if (IsCreated()) {
        return false;
    }
    topDown_ = on;
    return true;
}

bool LuDibImage::GetDC(LuDrawTarget* out)
{
    // Only one target may be out at a time.
    if (!IsCreated() || dcOut_ || out == nullptr) {
        return false;
    }
    dcOut_ = true;
    *out = DrawTarget();
    return true;
}

bool LuDibImage::ReleaseDC(const LuDrawTarget& target)
{
    // Only the target this image handed out is accepted, checked by its pixel pointer.
    if (!dcOut_ || target.pixels != Pixels()) {
        return false;
    }
    dcOut_ = false;
    return true;
}
