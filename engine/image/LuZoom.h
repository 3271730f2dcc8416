// The zoom transitions: the two nearest-neighbour stretch routines and the drawing of one step.
#pragma once

#include "engine/image/LuEffectArea.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"

#include <cstdint>

// Stretch a picture of 4-byte pixels onto another (pitches in bytes) by a nearest-neighbour walk:
// with W = max(widths) and H = max(heights), H row walks of W pixel steps each; every step writes
// the current destination pixel from the current source pixel, and each side moves on by a
// counter that gains its own width (height) per step and moves one pixel (row) when it reaches
// W (H). StretchCopy writes the source pixel; StretchBlend writes (src + 3 x dst) >> 2 per
// channel with the fourth byte 255, so a destination pixel met several times while shrinking is
// blended each time. Sizes below 1 draw nothing.
void StretchCopy(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcPitch, uint8_t* dst,
                 int32_t dstWidth, int32_t dstHeight, int32_t dstPitch);
void StretchBlend(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcPitch, uint8_t* dst,
                  int32_t dstWidth, int32_t dstHeight, int32_t dstPitch);

// The zoom transitions and the step at which each shows the new picture.
enum LuZoomType : int32_t {
    kLuZoomInTrail = 7,      // zoom into the old picture with a trail, the new one mixed in (final step 36)
    kLuZoomGrowNew = 8,      // zoom into the screen while the new picture grows from the centre (20)
    kLuZoomShrinkTrail = 9,  // the screen shrinks into the centre with a trail over the new picture (36)
    kLuZoomOutOfNew = 10,    // zoom out of an enlarged new picture with a trail (20)
};
int32_t LuZoomFinalStep(int32_t type);

// Draws step s of a zoom transition into dest at dy and marks the area in rects (when given); the
// old picture is the effect's scratch picture. Step 0 shows the old picture and the final step
// and later ones the new picture. Answers false, except for a type that is not a zoom, which
// shows the new picture at once and answers true. Without a new picture the old one stands in
// for it where a step shows it and the mixes toward it are left out.
bool ZoomStep(LuBaseImage& dest, int32_t dy, LuRectSet* rects, LuBaseImage& oldPicture, LuBaseImage* newPicture,
              int32_t step, int32_t type);
