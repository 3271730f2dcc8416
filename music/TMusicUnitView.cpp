// Music game: the G clef, the gauge lamps, the score digits and the notes on the staff.
#include "music/TMusicUnit.h"

#include <algorithm>

// The clef is redrawn only on a mood change. From gauge 40 the lamp colour steps on every eighth
// call (the counter runs 1..8), cycling 0..3, and only then are the lamps redrawn.
void TMusicUnit::UpdateVisuals(int32_t /*n*/)
{
    if (mood_ != drawnMood_) {
        DrawGClef();
        drawnMood_ = mood_;
    }
    if (gauge_ >= 40) {
        if (++gaugeColourCounter_ > 7) {
            gaugeColourCounter_ = 0;
            gaugeColour_ = (gaugeColour_ + 1) % 4;
            DrawLamps();
        }
    }
}

void TMusicUnit::DrawGClef()
{
    LuBaseImage* target = gClef_->Image();
    LuBaseAlpha* mask = gClef_->Mask();
    if (!clefPicture_ || !target || !target->IsCreated())
        return;
    // The source window stays centred on (63, 174) and shrinks as mood_ falls: mood 6 gives the
    // whole 126x348, mood 2 gives x0 21, y0 58 and 84x232, so the clef is drawn larger.
    const int32_t j = 6 - mood_;
    const int32_t x0 = 42 * j / 8, y0 = 116 * j / 8;
    const int32_t w = (63 - x0) * 2, h = (174 - y0) * 2;
    const int32_t tw = target->Width(), th = target->Height();
    const int32_t pw = clefPicture_->Width(), ph = clefPicture_->Height();
    const int32_t bpp = target->BytesPerPixel();
    const bool colour = bpp == 4 && clefPicture_->BytesPerPixel() == 4;
    for (int32_t y = 0; y < th; ++y) {
        const int32_t sy = y0 + static_cast<int32_t>(int64_t{y} * h / th);
        for (int32_t x = 0; x < tw; ++x) {
            const int32_t sx = x0 + static_cast<int32_t>(int64_t{x} * w / tw);
            // Outside the picture the mask is 0; inside it comes from clefAlpha_ when that covers
            // the point, is 255 without clefAlpha_, and is 0 otherwise.
            const bool inside = sx >= 0 && sy >= 0 && sx < pw && sy < ph;
            if (mask && mask->IsCreated())
                mask->Row(y)[x] = inside && clefAlpha_ && sx < clefAlpha_->Width() && sy < clefAlpha_->Height()
                                      ? clefAlpha_->Row(sy)[sx]
                                      : (inside && !clefAlpha_ ? 255 : 0);
            if (colour && inside)
                std::copy_n(clefPicture_->Row(sy) + sx * 4, 4, target->Row(y) + x * 4);
        }
    }
    target->MarkAllChanged();
    gClef_->InvalidateAll();
}

void TMusicUnit::DrawLamps()
{
    // Colour 3 reuses set 1, so lit lamps go 0, 1, 2, 1. Lamps 3 and 4 sit one frame higher: gauge
    // 45, colour 2, lamp 3 gives 1 + 4 + 1 = 6.
    const int32_t c = gaugeColour_ == 3 ? 1 : gaugeColour_;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t base = i > 2 ? 1 : 0;
        int32_t frame = 0;
        if (i < gauge_ / 10)
            frame = gauge_ >= 40 ? base + c * 2 + 1 : base + 1;
        popBig_[static_cast<size_t>(i)]->SetBlockIndex(frame);
    }
    // Lamp i is lit when i <= gauge % 10, so lamp 0 is lit even at a units digit of 0.
    for (int32_t i = 0; i < 10; ++i)
        popSmall_[static_cast<size_t>(i)]->SetBlockIndex(i <= gauge_ % 10 ? 1 : 0);
}

void TMusicUnit::DrawScore()
{
    int32_t top = 0;
    int32_t value = score_;
    // Digits run from the right; those above the highest non-zero one are hidden, so 1050 shows
    // four digits and 0 still shows one.
    for (int32_t i = 0; i < 9; ++i, value /= 10) {
        scoreDigits_[static_cast<size_t>(i)]->SetBlockIndex(value % 10);
        if (value % 10 != 0)
            top = i;
    }
    for (int32_t i = 0; i < 9; ++i) {
        LuStdPanel& digit = *scoreDigits_[static_cast<size_t>(i)];
        i <= top ? digit.Show() : digit.Hide();
    }
}

bool TMusicUnit::DrawStaff(const LuStdDrawParam* p)
{
    // The sheet part is clipped to the sheet's own size.
    if (!p || !p->dest)
        return true;
    LuBaseImage& dest = *p->dest;
    // The staff picture itself first.
    if (LuBaseImage* sheet = sheetPanel_->Image()) {
        const int32_t w = std::min(p->width, sheet->Width() - p->x), h = std::min(p->height, sheet->Height() - p->y);
        if (w > 0 && h > 0 && p->x >= 0 && p->y >= 0) {
            if (sheetPanel_->Mask())
                dest.BlitAlpha(p->destX, p->destY, *sheet, p->x, p->y, w, h, *sheetPanel_->Mask());
            else
                dest.Blit(p->destX, p->destY, *sheet, p->x, p->y, w, h);
        }
    }
    // Notes and labels appear only in phase 3, clipped to panel x 11..1013.
    if (phase_ != 3 || !notePicture_ || !labelPicture_)
        return true;
    const LuRect clip{std::max(p->x, 11), p->y, std::min(p->x + p->width, 1013), p->y + p->height};
    auto draw = [&](LuImage& picture, LuAlpha* alpha, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w,
                    int32_t h) {
        const LuRect r{std::max(clip.left, x), std::max(clip.top, y), std::min(clip.right, x + w),
                       std::min(clip.bottom, y + h)};
        const int32_t srcX = sx + r.left - x, srcY = sy + r.top - y;
        const int32_t cw = std::min(r.right - r.left, picture.Width() - srcX);
        const int32_t ch = std::min(r.bottom - r.top, picture.Height() - srcY);
        if (cw <= 0 || ch <= 0 || srcX < 0 || srcY < 0)
            return;
        const int32_t dx = p->destX + r.left - p->x, dy = p->destY + r.top - p->y;
        if (alpha)
            dest.BlitAlpha(dx, dy, picture, srcX, srcY, cw, ch, *alpha);
        else
            dest.Blit(dx, dy, picture, srcX, srcY, cw, ch);
    };
    for (const DrawEntry& e : drawList_)
        draw(*notePicture_, noteAlpha_.get(), e.x, e.y, (e.sprite % 5) * 41, (e.sprite / 5) * 99, 41, 99);
    for (const DrawEntry& e : drawList_)
        draw(*labelPicture_, labelAlpha_.get(), e.x, e.sprite < 5 ? e.y + 64 : e.y, (e.key % 10) * 41, (e.key / 10) * 35,
             41, 35);
    return true;
}
