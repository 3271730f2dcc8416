// Drawing the ending: the scene at a level, the credit strip and the logo fade, each into a
// 1280 x 720 picture of the screen's layout.
#pragma once

#include "adventure/EndingPictures.h"
#include "adventure/EndingScene.h"

#include <cstdint>

class LuBaseImage;

namespace ending {

constexpr int32_t kLevelFull = 128;
// The credits roll for this many frames; the strip then stands on the logo.
constexpr int32_t kRollFrames = 6000;
// The strip: an empty screen, the 18 pages, then the logo; 20 screen heights in all.
constexpr int32_t kStripEnd = 13680;          // the logo's first row
constexpr int32_t kSceneFullUntil = 12831;    // the scene shows whole up to this strip position
constexpr int32_t kSceneGoneAt = 12960;       // and is black from here on
constexpr int32_t kLogoIndex = kCreditPages;  // strip item 18

// The strip row at the top of the screen after `elapsed` frames of credits.
int32_t StripPosition(int32_t elapsed);
// The level the scene shows at under the strip; -1 when the area beneath is black.
int32_t SceneLevelUnderStrip(int32_t strip);
// The fade's mix of black into the logo after `elapsed` frames (0 logo .. 128 black).
int32_t LogoFadeMix(int32_t elapsed);

// The night sky, the character, its sparkles and its shots; level 0 .. 128 (128 full).
void DrawScene(LuBaseImage& dest, const Scene& scene, Pictures& pictures, int32_t level);
// The pages and the logo visible at strip position `strip`, over what is already drawn.
void DrawStrip(LuBaseImage& dest, int32_t strip, Pictures& pictures);
void DrawLogoFade(LuBaseImage& dest, int32_t elapsed, Pictures& pictures);

}  // namespace ending
