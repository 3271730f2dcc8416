/*
 * Builds, marks, copies and checks the fixed 1280 x 720 effect area placed at vertical offset dy.
 * For example, dy 40 gives the rectangle {0, 40, 1280, 760}.
 */
#include "engine/image/LuEffectArea.h"

LuRect LuEffectRect(int32_t dy)
{
    return {0, dy, kLuEffectWidth, dy + kLuEffectHeight};
}

void LuMarkEffectArea(LuRectSet* rects, int32_t dy)
{
    if (rects != nullptr) {
        rects->Add(LuEffectRect(dy));
    }
}

bool LuCopyEffectArea(LuBaseImage& dest, int32_t dy, LuBaseImage& src)
{
    return dest.Blit(0, dy, src, 0, 0, kLuEffectWidth, kLuEffectHeight);
}

bool LuIsEffectPicture(const LuBaseImage& image)
{
    return image.IsCreated() && image.BytesPerPixel() == 4 && image.Width() >= kLuEffectWidth &&
           image.Height() >= kLuEffectHeight;
}
