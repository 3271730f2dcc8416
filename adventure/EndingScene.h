// The ending's free scene: a small character drifting or steered over the night sky, trailing
// sparkles and firing shots. Plain state and the step that advances it; drawing is in
// EndingSceneDraw.
#pragma once

#include <array>
#include <cstdint>

class LuRandom;

namespace ending {

// Positions and speeds are 8.8 fixed point (256 = one pixel).
constexpr int32_t kFix = 256;
constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 720;
constexpr int32_t kSparkleCount = 480;
constexpr int32_t kSmallShotCount = 8;
constexpr int32_t kBigShotCount = 2;
constexpr int32_t kNightFrames = 8;
// A shot slot whose x holds this value is free.
constexpr int32_t kFreeShot = INT32_MIN;

struct Sparkle {
    int32_t x = 0, y = 0;    // position
    int32_t vx = 0, vy = 0;  // velocity per frame
    int32_t life = -1;       // frames left; below 0 the slot is free
};

struct Shot {
    int32_t x = kFreeShot, y = 0;
    int32_t fall = 0;  // big shots only: vertical speed per step
    bool Live() const { return x != kFreeShot; }
};

// Facing: the sheet's column follows it (0 down, 1 and 3 level, 2 up).
constexpr int32_t kFacingDown = 0;
constexpr int32_t kFacingUp = 2;

struct Scene {
    bool idle = true;                 // drifting by itself until the first direction input
    int32_t x = 896 * kFix, y = 144 * kFix;
    int32_t bobSpeed = 0;
    int32_t facing = kFacingDown;
    int32_t bobCounter = 0;
    int32_t animRow = 0, animCounter = 0;
    std::array<Sparkle, kSparkleCount> sparkles{};
    int32_t sparkleNext = 0;
    int32_t direction = -1;           // this frame's input: -1 none, 0 up, clockwise to 7 up-left
    bool fireSmall = false, fireBig = false;
    bool fireSmallBefore = false, fireBigBefore = false;
    std::array<Shot, kSmallShotCount> smallShots{};
    std::array<Shot, kBigShotCount> bigShots{};
    int32_t nightScroll = 0;          // 0 .. 1279
    int32_t nightFrame = 0, nightCounter = 0;
};

// The size of one cell of the character's sheet (3 columns by 4 rows).
struct SpriteSize {
    int32_t w = 0, h = 0;
};

// One drawing's worth of scene time: `frames` elapsed frames (>= 1). The steered move happens once
// per call; the drift, sparkles, shots and animations advance once per elapsed frame.
void AdvanceScene(Scene& scene, int32_t frames, SpriteSize sprite, LuRandom& random);

// One step of every live shot.
void AdvanceShots(Scene& scene);

// The sheet column the facing shows.
int32_t SheetColumn(int32_t facing);

}  // namespace ending
