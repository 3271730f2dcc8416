// Images and rendering: pictures and 8-bit masks with their pixel operations, rectangles,
// picture and animation-table loading, fonts and text, and the water and halo effects.
#pragma once

#include "engine/image/LuDrawTarget.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/image/LuRect.h"

#include <cstdint>
#include <functional>
#include <memory>

class LuBaseAlpha;

// A picture in memory. Row 0 is always the top row, whatever the memory order. Every drawing
// operation is a member of the destination, answers false when an image is not created, a
// format pair is refused or a lock fails, clips against the destination and marks what it wrote.
// Opacity and mix levels run from 0 (invisible) to 128 (opaque).
class LuBaseImage {
public:
    using ChangeCallback = std::function<void(LuBaseImage&)>;

    virtual ~LuBaseImage();
    virtual bool Create() = 0;
    virtual void Release() = 0;
    virtual bool SetSize(int32_t width, int32_t height) = 0;
    virtual bool Lock() = 0;
    virtual bool Unlock() = 0;
    // Tells the change callback about the dirty rectangle, then empties it.
    virtual void NotifyChanged();

    bool IsCreated() const { return created_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t BytesPerPixel() const { return bytesPerPixel_; }
    int32_t Format() const { return format_; }
    LuRect Bounds() const { return {0, 0, width_, height_}; }
    // Valid only while locked (or while created for memory images).
    uint8_t* Pixels() const { return pixels_; }
    int32_t Stride() const { return stride_; }
    uint8_t* Row(int32_t y) const { return pixels_ + static_cast<intptr_t>(y) * stride_; }
    bool IsLocked() const { return locked_; }
    int32_t LockCount() const { return lockCount_; }
    bool IsSizeLocked() const { return sizeLocked_; }
    void SetSizeLocked(bool on) { sizeLocked_ = on; }
    // Copies into a mirrored image are written right to left.
    bool IsMirrored() const { return mirrored_; }
    void SetMirrored(bool on) { mirrored_ = on; }
    // Chooses between the two mask-blend formulas (see LuPixelKernels.h); on where the processor
    // has MMX-class vector instructions, which every x86-64 processor has.
    bool UseMmx() const { return useMmx_; }
    void SetUseMmx(bool on) { useMmx_ = on; }

    // Change tracking.
    bool IsDirtyPending() const { return dirtyPending_; }
    const LuRect& Dirty() const { return dirty_; }
    bool AutoNotify() const { return autoNotify_; }
    void SetAutoNotify(bool on) { autoNotify_ = on; }
    void SetChangeCallback(ChangeCallback callback) { changeCallback_ = std::move(callback); }
    // Two inclusive corners in any order.
    void MarkChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void MarkChanged(const LuRect& rect);
    void MarkAllChanged();

    // Pixel operations. Corners named x1..y2 are inclusive, in any order, clamped to +-32768.
    bool Clear();
    bool FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel);
    uint32_t GetPixel(int32_t x, int32_t y);
    // w x h pixels laid out with stride w x bytesPerPixel; clipped to the image.
    bool PutRows(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes);
    // Raw copy between images of the same layout; the source rectangle must lie inside src.
    bool Blit(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // As Blit, skipping source pixels whose colour equals the key (0xRRGGBB).
    bool BlitKey(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 uint32_t keyRgb);
    // As BlitKey with the key taken from the source's top-left pixel.
    bool BlitKeyFirst(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // Blends src through the mask, read at the source's coordinates.
    bool BlitAlpha(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                   LuBaseAlpha& mask);
    // BlitAlpha with the mask scaled by opacity 0-128 (0 draws nothing, above 128 fails).
    bool BlitAlphaFade(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       LuBaseAlpha& mask, int32_t opacity);
    // A format-7 source blends with its own alpha; other sources are copied with conversion.
    bool BlitImageAlpha(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // Writes the mix of A and B (0 = A, 128 = B, above 128 fails); A and B share this layout.
    bool CrossFade(int32_t dx, int32_t dy, LuBaseImage& a, int32_t ax, int32_t ay, LuBaseImage& b, int32_t bx,
                   int32_t by, int32_t w, int32_t h, int32_t mix);
    // CrossFade with A = this image at (dx, dy).
    bool BlendInto(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                   int32_t mix);
    // Saturating per-channel (per-field for 16-bit formats) add and subtract.
    bool AddBlit(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    bool SubBlit(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // Blends a solid colour (0xRRGGBB) through the mask at (mx, my); used to draw text.
    bool FillMasked(int32_t dx, int32_t dy, uint32_t rgb, int32_t mx, int32_t my, int32_t w, int32_t h,
                    LuBaseAlpha& mask);
    bool FillMaskedFade(int32_t dx, int32_t dy, uint32_t rgb, int32_t mx, int32_t my, int32_t w, int32_t h,
                        LuBaseAlpha& mask, int32_t opacity);
    // Colour effects on the rectangle; they keep the alpha byte and mark the whole image.
    // Tint: c = min(255, (f x c) >> 7) with f the factor colour's byte for the channel.
    bool Tint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t factorRgb);
    bool Monochrome(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool Sepia(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool Negative(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // A view of the pixels for code that writes them directly (text drawing).
    LuDrawTarget DrawTarget() const;

protected:
    LuBaseImage();
    LuBaseImage(const LuBaseImage&) = delete;
    LuBaseImage& operator=(const LuBaseImage&) = delete;

    // For subclasses: the stored configuration and memory.
    void SetCreatedState(bool created) { created_ = created; }
    void SetStoredSize(int32_t width, int32_t height) { width_ = width; height_ = height; }
    void SetStoredLayout(int32_t bytesPerPixel, int32_t format) { bytesPerPixel_ = bytesPerPixel; format_ = format; }
    void SetMemory(uint8_t* pixels, int32_t stride) { pixels_ = pixels; stride_ = stride; }
    void SetLockState(bool locked, int32_t count) { locked_ = locked; lockCount_ = count; }
    // After a reallocation: nothing pending, autoNotify on.
    void ResetChangeState();

private:
    bool created_ = false;
    bool sizeLocked_ = false;
    int32_t width_ = 16;
    int32_t height_ = 16;
    int32_t bytesPerPixel_ = 3;
    int32_t format_ = kLuFormat888;
    bool mirrored_ = false;
    bool locked_ = false;
    int32_t lockCount_ = 0;
    uint8_t* pixels_ = nullptr;
    int32_t stride_ = 0;
    bool dirtyPending_ = false;
    bool autoNotify_ = true;
    ChangeCallback changeCallback_;
    LuRect dirty_;
    bool useMmx_;
};

// An image whose pixels live in one heap block, top row first.
class LuImage : public LuBaseImage {
public:
    LuImage() = default;
    ~LuImage() override;
    bool Create() override;
    void Release() override;
    bool SetSize(int32_t width, int32_t height) override;
    bool Lock() override;
    bool Unlock() override;

    // 2-4 only, refused while created; a disagreeing format follows (2 -> 1, 3 -> 5, 4 -> 6).
    virtual bool SetBytesPerPixel(int32_t bytesPerPixel);
    // 0-7, refused while created; disagreeing bytes per pixel follow (1-4 -> 2, 5 -> 3, 6-7 -> 4).
    virtual bool SetFormat(int32_t format);
    virtual bool HasDC() const { return false; }
    // Hands out the pixel memory for text drawing; only images with a context support it.
    virtual bool GetDC(LuDrawTarget* out);
    virtual bool ReleaseDC(const LuDrawTarget& target);

protected:
    // (Re)allocates zeroed pixels for the stored size; false (state unchanged) when it cannot.
    virtual bool AllocatePixels();
    // Allocates zeroed rows of `stride` bytes; false (state unchanged) when it cannot.
    bool Allocate(int32_t stride, bool bottomUp);
    void Free();

private:
    std::unique_ptr<uint8_t[]> memory_;
};

// An image that can hand its memory to a text renderer. Its rows are padded to 4 bytes and,
// unless topDown is set, lie bottom-up in memory; row 0 is still the top row for every operation.
class LuDibImage : public LuImage {
public:
    LuDibImage() = default;
    ~LuDibImage() override;
    void Release() override;
    bool SetSize(int32_t width, int32_t height) override;

    bool TopDown() const { return topDown_; }
    bool SetTopDown(bool on);
    bool HasDC() const override { return true; }
    // False when not created or when a target is already out.
    bool GetDC(LuDrawTarget* out) override;
    // False when a different target is handed back.
    bool ReleaseDC(const LuDrawTarget& target) override;

protected:
    bool AllocatePixels() override;

private:
    bool topDown_ = false;
    bool dcOut_ = false;
};

// The bytes per pixel new pictures are created with (the screen's, 4 unless the application says
// otherwise). Process-wide, set once at start-up.
int32_t LuScreenBytesPerPixel();
void LuSetScreenBytesPerPixel(int32_t bytesPerPixel);
