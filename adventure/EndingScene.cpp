// The ending's free scene: its step.
#include "adventure/EndingScene.h"

#include "engine/base/LuRandom.h"

#include <algorithm>

namespace ending {
namespace {

// Bit flags, combined for the diagonal directions.
enum MoveFlags : uint8_t { kUp = 1, kRight = 2, kDown = 4, kLeft = 8 };

// Direction 0 up, then clockwise in steps of 45 degrees.
constexpr uint8_t kDirectionMoves[8] = {kUp, kUp | kRight, kRight, kDown | kRight,
                                        kDown, kDown | kLeft, kLeft, kUp | kLeft};

constexpr int32_t kStepPixels = 4;
constexpr int32_t kBobAccel = 10;
constexpr int32_t kBobQuarter = 30;   // the counter restarts when it exceeds this
constexpr int32_t kAnimStep = 8;
constexpr int32_t kNightStep = 10;
constexpr int32_t kSparklesPerFrame = 4;
constexpr int32_t kSparkleLife = 120;
constexpr int32_t kSmallShotLimit = 1268;
constexpr int32_t kSmallShotSpeed = 12;
constexpr int32_t kBigShotSpeed = 4;
constexpr int32_t kBigShotMaxFall = 20;

// Any direction outside 0..7, including -1 for no input, gives no movement.
uint8_t MovesFor(int32_t direction)
{
    return direction >= 0 && direction < 8 ? kDirectionMoves[direction] : 0;
}

// Left wins over right, up over down. Moving neither up nor down sets facing 1, the level column.
// The clamp keeps the whole cell on screen: with a 64-wide cell, x stays within 0..1216 pixels.
// The max(0, ...) keeps the range valid for a cell wider than the screen.
void Steer(Scene& s, SpriteSize sprite)
{
    const uint8_t moves = MovesFor(s.direction);
    if (moves & kLeft)
        s.x -= kStepPixels * kFix;
    else if (moves & kRight)
        s.x += kStepPixels * kFix;
    if (moves & kUp) {
        s.y -= kStepPixels * kFix;
        s.facing = kFacingUp;
    } else if (moves & kDown) {
        s.y += kStepPixels * kFix;
        s.facing = kFacingDown;
    } else {
        s.facing = 1;
    }
    s.x = std::clamp(s.x, 0, std::max(0, kScreenW - sprite.w) * kFix);
    s.y = std::clamp(s.y, 0, std::max(0, kScreenH - sprite.h) * kFix);
}

void Fire(Scene& s)
{
    // Fires only when the button goes from up to down, so holding it fires once. When every slot
    // is live the press is lost.
    if (s.fireSmall && !s.fireSmallBefore) {
        auto free = std::find_if(s.smallShots.begin(), s.smallShots.end(), [](const Shot& t) { return !t.Live(); });
        if (free != s.smallShots.end()) {
            free->x = s.x + 56 * kFix;
            free->y = s.y + 7 * kFix;
        }
    }
    if (s.fireBig && !s.fireBigBefore) {
        auto free = std::find_if(s.bigShots.begin(), s.bigShots.end(), [](const Shot& t) { return !t.Live(); });
        if (free != s.bigShots.end()) {
            free->x = s.x + 40 * kFix;
            free->y = s.y + 30 * kFix;
            // A big shot starts falling at one pixel per step and speeds up in AdvanceShots.
            free->fall = kFix;
        }
    }
}

void Drift(Scene& s)
{
    // Facing cycles 0..3. During facings 1 and 2 the speed drops, and during 0 and 3 it rises, so
    // y swings up and down.
    s.bobSpeed += (s.facing == 1 || s.facing == 2) ? -kBobAccel : kBobAccel;
    s.y += s.bobSpeed;
    // The counter wraps after 31 increments, so each facing lasts 31 frames.
    if (++s.bobCounter > kBobQuarter) {
        s.bobCounter = 0;
        s.facing = (s.facing + 1) % 4;
    }
}

// A random offset inside a disc of radius 30, drawn at most ten times (the last pair stands).
void SparkleOffset(LuRandom& random, int32_t& a, int32_t& b)
{
    for (int draws = 0; draws < 10; ++draws) {
        a = random.Below(60) - 30;
        b = random.Below(60) - 30;
        // If none of the ten pairs falls inside the disc, the tenth pair is kept even though it
        // lies outside.
        if (a * a + b * b < 900)
            return;
    }
}

void EmitSparkles(Scene& s, LuRandom& random)
{
    for (int32_t i = 0; i < kSparklesPerFrame; ++i) {
        // 480 slots at 4 per frame come round every 120 frames, the sparkle life. A slot is
        // therefore taken back just as its sparkle reaches 0.
        Sparkle& p = s.sparkles[static_cast<size_t>(s.sparkleNext)];
        s.sparkleNext = (s.sparkleNext + 1) % kSparkleCount;
        p.x = s.x + (32 + random.Below(8)) * kFix;
        p.y = s.y + (16 + random.Below(8)) * kFix;
        p.life = kSparkleLife;
        int32_t a = 0, b = 0;
        SparkleOffset(random, a, b);
        // Over a life the sparkles drift about 93 pixels left and 38 down, spread over the disc.
        p.vx = (kFix * a - 23700) / kSparkleLife;
        p.vy = (kFix * b + 9800) / kSparkleLife;
    }
}

void MoveSparkles(Scene& s)
{
    for (Sparkle& p : s.sparkles) {
        if (p.life < 0)
            continue;
        --p.life;
        p.x += p.vx;
        p.y += p.vy;
    }
}

}  // namespace

int32_t SheetColumn(int32_t facing)
{
    return facing == kFacingDown ? 0 : facing == kFacingUp ? 2 : 1;
}

void AdvanceShots(Scene& s)
{
    for (Shot& t : s.smallShots) {
        if (!t.Live())
            continue;
        // The limit is tested before the move, so a shot spends one step at or past 1268 pixels
        // before it is freed.
        if (t.x >= kSmallShotLimit * kFix)
            t.x = kFreeShot;
        else
            t.x += kSmallShotSpeed * kFix;
    }
    for (Shot& t : s.bigShots) {
        if (!t.Live())
            continue;
        // Big shots fall faster by one pixel per step until they reach 20 pixels per step. They
        // are freed once past the right or bottom edge.
        t.x += kBigShotSpeed * kFix;
        t.y += t.fall;
        if (t.fall < kBigShotMaxFall * kFix)
            t.fall += kFix;
        if (t.x >= kScreenW * kFix || t.y >= kScreenH * kFix)
            t.x = kFreeShot;
    }
}

void AdvanceScene(Scene& s, int32_t frames, SpriteSize sprite, LuRandom& random)
{
    // The first direction input ends the drift and clears the fraction, snapping x and y down to
    // whole pixels.
    if (s.idle && s.direction >= 0) {
        s.idle = false;
        s.x &= ~(kFix - 1);
        s.y &= ~(kFix - 1);
    }
    if (!s.idle) {
        Steer(s, sprite);
        for (int32_t i = 0; i < frames; ++i)
            AdvanceShots(s);
        // Fire runs after the shots advance, so a new shot is drawn first at its spawn point.
        Fire(s);
    }
    // The previous states are kept even while idle. A button already held when steering starts
    // does not fire.
    s.fireSmallBefore = s.fireSmall;
    s.fireBigBefore = s.fireBig;
    for (int32_t i = 0; i < frames; ++i) {
        if (s.idle)
            Drift(s);
        EmitSparkles(s, random);
        MoveSparkles(s);
    }
    // The counter grows by frames but resets to 0, so a long gap still moves at most one row. At
    // one frame per call the row changes every 9 calls.
    s.animCounter += frames;
    if (s.animCounter > kAnimStep) {
        s.animCounter = 0;
        s.animRow = (s.animRow + 1) % 4;
    }
    // Wraps within 0..1279, the range DrawNight expects.
    s.nightScroll = (s.nightScroll + frames) % kScreenW;
    s.nightCounter += frames;
    // At one frame per call the sky's frame changes every 11 calls.
    if (s.nightCounter > kNightStep) {
        s.nightCounter = 0;
        s.nightFrame = (s.nightFrame + 1) % kNightFrames;
    }
}

}  // namespace ending
