// One step of the zoom transitions.
#include "engine/image/LuImageOpSupport.h"
#include "engine/image/LuZoom.h"

#include <algorithm>

using lu_image_detail::ScopedLock;

namespace {

constexpr int32_t kW = kLuEffectWidth;
constexpr int32_t kH = kLuEffectHeight;

enum class Stretch { kCopy, kBlend };

// The centre rectangle of a zoom step: (8s, s x 720 / 160) inset from the corners.
LuRect ZoomRect(int32_t s)
{
    const int32_t e = 8 * s;
    const int32_t f = s * kH / 160;
    return {e, f, kW - e, kH - f};
}

// The centre rectangle inset by (i x 1280 / 160, i x 720 / 160).
LuRect InsetRect(int32_t i)
{
    const int32_t x = i * kW / 160;
    const int32_t y = i * kH / 160;
    return {x, y, kW - x, kH - y};
}

LuRect WholeArea()
{
    return {0, 0, kW, kH};
}

// Stretches srcRect of src onto dstRect of dst; nothing when the pictures are not 4-byte pictures
// of one layout or a rectangle does not lie inside its picture.
void StretchRect(LuBaseImage& src, const LuRect& srcRect, LuBaseImage& dst, const LuRect& dstRect, Stretch how)
{
    if (!src.IsCreated() || !dst.IsCreated() || src.BytesPerPixel() != 4 ||
        !LuFormatSameLayout(src.Format(), dst.Format()) || srcRect.IsEmpty() || dstRect.IsEmpty() ||
        !src.Bounds().Contains(srcRect) || !dst.Bounds().Contains(dstRect)) {
        return;
    }
    ScopedLock<LuBaseImage> lockSrc(src);
    ScopedLock<LuBaseImage> lockDst(dst);
    if (!lockSrc.Held() || !lockDst.Held()) {
        return;
    }
    const uint8_t* from = src.Row(srcRect.top) + static_cast<ptrdiff_t>(srcRect.left) * 4;
    uint8_t* to = dst.Row(dstRect.top) + static_cast<ptrdiff_t>(dstRect.left) * 4;
    if (how == Stretch::kCopy) {
        StretchCopy(from, srcRect.Width(), srcRect.Height(), src.Stride(), to, dstRect.Width(), dstRect.Height(),
                    dst.Stride());
    } else {
        StretchBlend(from, srcRect.Width(), srcRect.Height(), src.Stride(), to, dstRect.Width(), dstRect.Height(),
                     dst.Stride());
    }
    dst.MarkChanged(dstRect);
}

LuRect AtDy(LuRect rect, int32_t dy)
{
    rect.Offset(0, dy);
    return rect;
}

// old = a copy of the effect area of dest.
void KeepScreen(LuBaseImage& oldPicture, LuBaseImage& dest, int32_t dy)
{
    oldPicture.Blit(0, 0, dest, 0, dy, kW, kH);
}

// Zoom into the old picture; the new picture is mixed into the zooming picture by 4s up to 128.
void ZoomInTrail(LuBaseImage& dest, int32_t dy, LuBaseImage& oldPicture, LuBaseImage* newPicture, int32_t s)
{
    StretchRect(oldPicture, ZoomRect(s), dest, AtDy(WholeArea(), dy), Stretch::kBlend);
    if (newPicture == nullptr) {
        KeepScreen(oldPicture, dest, dy);
    } else if (4 * s <= 128) {
        oldPicture.CrossFade(0, 0, dest, 0, dy, *newPicture, 0, 0, kW, kH, 4 * s);
    }
}

// Zoom into the screen while the new picture grows from the centre.
void ZoomGrowNew(LuBaseImage& dest, int32_t dy, LuBaseImage& oldPicture, LuBaseImage* newPicture, int32_t s)
{
    if (s == 1) {
        LuCopyEffectArea(dest, dy, oldPicture);
        return;
    }
    StretchRect(dest, AtDy(ZoomRect(s), dy), oldPicture, WholeArea(), Stretch::kBlend);
    if (newPicture != nullptr) {
        StretchRect(*newPicture, WholeArea(), oldPicture, InsetRect(20 - s), Stretch::kCopy);
    }
    dest.BlendInto(0, dy, oldPicture, 0, 0, kW, kH, std::max(16, 8 * s - 32));
}

// The screen shrinks into the centre with a trail over the new picture.
void ZoomShrinkTrail(LuBaseImage& dest, int32_t dy, LuBaseImage& oldPicture, LuBaseImage* newPicture, int32_t s)
{
    if (newPicture != nullptr) {
        dest.BlendInto(0, dy, *newPicture, 0, 0, kW, kH, 32);
    }
    StretchRect(oldPicture, WholeArea(), dest, AtDy(ZoomRect(s), dy), Stretch::kBlend);
    KeepScreen(oldPicture, dest, dy);
}

// Zoom out of an enlarged new picture with a trail.
void ZoomOutOfNew(LuBaseImage& dest, int32_t dy, LuBaseImage& oldPicture, LuBaseImage* newPicture, int32_t s)
{
    if (s >= 16) {
        if (newPicture != nullptr) {
            dest.BlendInto(0, dy, *newPicture, 0, 0, kW, kH, 32);
        }
        return;
    }
    if (newPicture != nullptr) {
        StretchRect(*newPicture, InsetRect(16 - s), oldPicture, WholeArea(), Stretch::kBlend);
    }
    dest.BlendInto(0, dy, oldPicture, 0, 0, kW, kH, 32);
    KeepScreen(oldPicture, dest, dy);
}

}  // namespace

int32_t LuZoomFinalStep(int32_t type)
{
    switch (type) {
    case kLuZoomInTrail:
    case kLuZoomShrinkTrail:
        return 36;
    case kLuZoomGrowNew:
    case kLuZoomOutOfNew:
        return 20;
    default:
        return 0;
    }
}

bool ZoomStep(LuBaseImage& dest, int32_t dy, LuRectSet* rects, LuBaseImage& oldPicture, LuBaseImage* newPicture,
              int32_t step, int32_t type)
{
    LuBaseImage& finalPicture = newPicture != nullptr ? *newPicture : oldPicture;
    LuMarkEffectArea(rects, dy);
    const int32_t finalStep = LuZoomFinalStep(type);
    if (finalStep == 0) {
        LuCopyEffectArea(dest, dy, finalPicture);
        return true;
    }
    if (step <= 0) {
        LuCopyEffectArea(dest, dy, oldPicture);
    } else if (step >= finalStep) {
        LuCopyEffectArea(dest, dy, finalPicture);
    } else if (type == kLuZoomInTrail) {
        ZoomInTrail(dest, dy, oldPicture, newPicture, step);
    } else if (type == kLuZoomGrowNew) {
        ZoomGrowNew(dest, dy, oldPicture, newPicture, step);
    } else if (type == kLuZoomShrinkTrail) {
        ZoomShrinkTrail(dest, dy, oldPicture, newPicture, step);
    } else {
        ZoomOutOfNew(dest, dy, oldPicture, newPicture, step);
    }
    return false;
}
