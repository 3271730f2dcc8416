// Drawing the ending.
#include "adventure/EndingDraw.h"

#include "engine/image/LuImage.h"

#include <algorithm>

namespace ending {
namespace {

// The amounts a sparkle adds to the red, green and blue bytes of the pixel under it at full level.
// DrawSparkles scales them down with the level.
constexpr uint8_t kSparkleR = 125, kSparkleG = 110, kSparkleB = 55;

// Integer division by 256 towards zero, as positions are turned into pixels.
int32_t Pixels(int32_t fixed)
{
    // Division rounds towards zero, so a position of -100 (under half a pixel left of the edge)
    // gives 0 and not -1. A sparkle that far off the left or top edge still lands on column or row
    // 0.
    return fixed / kFix;
}

// The night picture holds its frames stacked; frame n starts at row n * 720. The scroll wraps
// around: with scroll 300, source columns 300..1279 land at screen columns 0..979, and columns
// 0..299 fill 980..1279.
void DrawNight(LuBaseImage& dest, const Scene& scene, Pictures& pictures, int32_t level)
{
    LuImage* night = pictures.night.get();
    const int32_t frameTop = scene.nightFrame * kScreenH;
    // A missing picture, or one too small for the current frame, gives a black screen instead of
    // reading past the picture's edge.
    if (night == nullptr || night->Height() < frameTop + kScreenH || night->Width() < kScreenW) {
        dest.FillRect(0, 0, kScreenW - 1, kScreenH - 1, 0);
        return;
    }
    const int32_t scroll = scene.nightScroll;
    // At full level the two blits cover every screen pixel, so no clear is needed first.
    if (level >= kLevelFull) {
        dest.Blit(0, 0, *night, scroll, frameTop, kScreenW - scroll, kScreenH);
        // With scroll 0 the first blit already covers the full width, and the second would be zero
        // wide.
        if (scroll > 0)
            dest.Blit(kScreenW - scroll, 0, *night, 0, frameTop, scroll, kScreenH);
        return;
    }
    // Cleared to black first, so the blend mixes the sky with black and not with whatever was
    // drawn before.
    dest.FillRect(0, 0, kScreenW - 1, kScreenH - 1, 0);
    dest.BlendInto(0, 0, *night, scroll, frameTop, kScreenW - scroll, kScreenH, level);
    if (scroll > 0)
        dest.BlendInto(kScreenW - scroll, 0, *night, 0, frameTop, scroll, kScreenH, level);
}

// A cell of a masked picture at (x, y): whole at full level, faded below, not at all at 0.
void DrawMasked(LuBaseImage& dest, int32_t x, int32_t y, LuImage& image, LuAlpha& mask, int32_t sx, int32_t sy,
                int32_t w, int32_t h, int32_t level)
{
    if (level <= 0 || w <= 0 || h <= 0)
        return;
    if (level >= kLevelFull)
        dest.BlitAlpha(x, y, image, sx, sy, w, h, mask);
    else
        dest.BlitAlphaFade(x, y, image, sx, sy, w, h, mask, level);
}

// The sheet's column comes from the facing through SheetColumn, and its row from animRow. Facing
// up, for example, reads the cell at x = 2 * cell.w, y = animRow * cell.h.
void DrawCharacter(LuBaseImage& dest, const Scene& scene, Pictures& pictures, int32_t level)
{
    const SpriteSize cell = pictures.sprite;
    DrawMasked(dest, Pixels(scene.x), Pixels(scene.y), *pictures.sheet, *pictures.sheetMask,
               SheetColumn(scene.facing) * cell.w, scene.animRow * cell.h, cell.w, cell.h, level);
}

// Each channel saturates: 200 + 125 gives 255, not the wrapped 69.
void AddPixel(uint8_t* p, const uint8_t add[3])
{
    for (int c = 0; c < 3; ++c)
        p[c] = static_cast<uint8_t>(std::min(255, p[c] + add[c]));
}

// Sparkles brighten the pixel under them; ones off the picture are skipped.
void DrawSparkles(LuBaseImage& dest, const Scene& scene, int32_t level)
{
    // Sparkles are written straight into the locked rows, so only 3- and 4-byte pixels are
    // handled; any other layout draws none.
    const int32_t bpp = dest.BytesPerPixel();
    if (level <= 0 || (bpp != 3 && bpp != 4) || !dest.Lock())
        return;
    // The add array is ordered blue, green, red, matching the byte order used for a pixel. At
    // level 64: blue 55*64/128 = 27, green 110*64/128 = 55, red 125*64/128 = 62.
    const int32_t l = std::min(level, kLevelFull);
    const uint8_t add[3] = {static_cast<uint8_t>(kSparkleB * l / kLevelFull),
                            static_cast<uint8_t>(kSparkleG * l / kLevelFull),
                            static_cast<uint8_t>(kSparkleR * l / kLevelFull)};
    for (const Sparkle& p : scene.sparkles) {
        // A negative life marks a free slot.
        if (p.life < 0)
            continue;
        const int32_t x = Pixels(p.x), y = Pixels(p.y);
        if (x < 0 || y < 0 || x >= dest.Width() || y >= dest.Height())
            continue;
        AddPixel(dest.Row(y) + static_cast<intptr_t>(x) * bpp, add);
    }
    // The rows were changed behind the image's drawing calls, so the whole picture is marked
    // changed after unlocking.
    dest.Unlock();
    dest.MarkAllChanged();
}

// The shot picture holds two cells side by side: small shots use the left half, big shots the
// right. Each half is the full height of the picture.
void DrawShots(LuBaseImage& dest, const Scene& scene, Pictures& pictures, int32_t level)
{
    LuImage& shot = *pictures.shot;
    const int32_t half = shot.Width() / 2;
    for (const Shot& t : scene.smallShots)
        if (t.Live())
            DrawMasked(dest, Pixels(t.x), Pixels(t.y), shot, *pictures.shotMask, 0, 0, half, shot.Height(), level);
    for (const Shot& t : scene.bigShots)
        if (t.Live())
            DrawMasked(dest, Pixels(t.x), Pixels(t.y), shot, *pictures.shotMask, half, 0, half, shot.Height(), level);
}

// Rows [from, to) of strip item k (credit pages 0..17, the logo 18) at screen row y.
void DrawStripItem(LuBaseImage& dest, int32_t k, int32_t from, int32_t to, int32_t y, Pictures& pictures)
{
    if (to <= from)
        return;
    // The logo is copied as it is. A page is a mask that stencils the white picture, so the credit
    // text comes out white over what is already drawn.
    if (k == kLogoIndex) {
        dest.Blit(0, y, pictures.logo, 0, from, kScreenW, to - from);
        return;
    }
    // Here k is below kLogoIndex, which equals kCreditPages, so it indexes credits 0..17.
    dest.BlitAlpha(0, y, pictures.white, 0, from, kScreenW, to - from, pictures.credits[static_cast<size_t>(k)]);
}

}  // namespace

int32_t StripPosition(int32_t elapsed)
{
    // The 64-bit product keeps elapsed * 13680 exact. Example: elapsed 3000 gives 6840. Anything
    // from 6000 frames on stays at 13680, where the logo fills the screen.
    return static_cast<int32_t>(int64_t{std::clamp(elapsed, 0, kRollFrames)} * kStripEnd / kRollFrames);
}

int32_t SceneLevelUnderStrip(int32_t strip)
{
    // The level falls by one per strip row after the full range. Strip 12832 still gives 128,
    // 12900 gives 60, 12959 gives 1, and 12960 on gives -1.
    if (strip <= kSceneFullUntil)
        return kLevelFull;
    if (strip < kSceneGoneAt)
        return kSceneGoneAt - strip;
    return -1;
}

int32_t LogoFadeMix(int32_t elapsed)
{
    // Reaches full black after 32 frames, for example 10 frames gives 40. A negative elapsed is
    // held at 0.
    return std::clamp(elapsed * 4, 0, kLevelFull);
}

void DrawScene(LuBaseImage& dest, const Scene& scene, Pictures& pictures, int32_t level)
{
    // The sky goes first because it paints the whole screen. Shots are drawn last, so they lie
    // over both the character and the sparkles.
    DrawNight(dest, scene, pictures, level);
    // Flying up, the character passes over its own sparkles; otherwise they lie over it.
    const bool characterOnTop = scene.facing == kFacingUp;
    if (!characterOnTop)
        DrawCharacter(dest, scene, pictures, level);
    DrawSparkles(dest, scene, level);
    if (characterOnTop)
        DrawCharacter(dest, scene, pictures, level);
    DrawShots(dest, scene, pictures, level);
}

void DrawStrip(LuBaseImage& dest, int32_t strip, Pictures& pictures)
{
    // Item k occupies strip rows 720 (k + 1) .. 720 (k + 1) + 719; the screen shows strip rows
    // strip .. strip + 719.
    for (int32_t k = 0; k <= kLogoIndex; ++k) {
        // Example at strip 1000: item 0 has top -280, so its rows 280..719 go to screen rows
        // 0..439. Item 1 has top 440, so its rows 0..279 go to screen rows 440..719.
        const int32_t top = kScreenH * (k + 1) - strip;  // the item's top row on screen
        // Items lying wholly below or wholly above the screen are skipped.
        if (top >= kScreenH || top + kScreenH <= 0)
            continue;
        const int32_t from = std::max(0, -top);
        const int32_t to = std::min(kScreenH, kScreenH - top);
        DrawStripItem(dest, k, from, to, top + from, pictures);
    }
}

void DrawLogoFade(LuBaseImage& dest, int32_t elapsed, Pictures& pictures)
{
    dest.CrossFade(0, 0, pictures.logo, 0, 0, pictures.black, 0, 0, kScreenW, kScreenH, LogoFadeMix(elapsed));
}

}  // namespace ending
