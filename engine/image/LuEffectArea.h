// The screen area the stepped transition effects (water, halo, zoom) draw into, and the small
// operations they share on it.
#pragma once

#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"

#include <cstdint>

// The effects always work on a whole screen picture. The destination (the back buffer or a stage
// snapshot) holds it at a vertical offset dy; what falls outside the destination is not drawn.
constexpr int32_t kLuEffectWidth = 1280;
constexpr int32_t kLuEffectHeight = 720;

// The effect area at dy.
LuRect LuEffectRect(int32_t dy);
// Adds the effect area at dy to the caller's set when one is given.
void LuMarkEffectArea(LuRectSet* rects, int32_t dy);
// Copies the effect area of src (top-left corner) to dest at (0, dy); false when the images
// cannot be copied (not created, another layout, or a source smaller than the area).
bool LuCopyEffectArea(LuBaseImage& dest, int32_t dy, LuBaseImage& src);
// True when the image can be read as a whole screen picture: created, 4-byte pixels, at least
// the effect area in size.
bool LuIsEffectPicture(const LuBaseImage& image);
