/*
 * Shows one lyric line on a panel in one of two qualities chosen by wordMode. Create, after
 * Attach, releases whatever was made and builds the font. In mode 1 it also makes a panel picture
 * shown through a key colour; in mode 2 it makes a double-size alpha surface, a text picture and a
 * border picture. ShowLyric renders into these and shows the panel. In mode 2, DrawLyric then
 * composites the border and the text onto the destination, while in mode 1 the panel draws its own
 * picture.
 */
#include "music/TMusicLyric.h"

#include "engine/ui/LuPanelLoad.h"

#include <algorithm>

void TMusicLyric::Attach(LuStdPanel* panel, int32_t wordMode)
{
    panel_ = panel;
    wordMode_ = wordMode;
}

bool TMusicLyric::Create()
{
    Release();
    // With no panel, or with lyrics off, there is nothing to make: Create reports success, but
    // ready_ stays false.
    if (!panel_ || wordMode_ == 0)
        return true;
    const int32_t w = panel_->Width(), h = panel_->Height();
    LuFontDescription desc;
    desc.faceName = "Microsoft YaHei";
    desc.charset = 136;
    // High quality uses twice the height, because its text is drawn into the double-size work
    // surface and averaged down.
    desc.height = wordMode_ == 2 ? 72 : 36;
    desc.quality = wordMode_ == 2 ? 4 : 3;
    font_.SetDescription(desc);
    if (!font_.Ensure())
        return false;
    if (wordMode_ == 1) {
        if (!CreatePanelImage(*panel_, w, h, false))
            return false;
        panel_->SetKeyColour(0x00FF00);
        panel_->SetDrawMode(2);
    } else {
        const int32_t bpp = LuScreenBytesPerPixel();
        // work_ is twice the panel in each direction for 2 x 2 averaging. The text and border
        // pictures match the panel and the screen's bytes per pixel.
        if (!work_.SetSize(w * 2, h * 2) || !work_.Create() || !text_picture_.SetBytesPerPixel(bpp) ||
            !text_picture_.SetSize(w, h) || !text_picture_.Create() || !border_.SetBytesPerPixel(bpp) ||
            !border_.SetSize(w, h) || !border_.Create())
            return false;
        panel_->SetDrawMode(3);
    }
    ready_ = true;
    return true;
}

void TMusicLyric::Release()
{
    ready_ = false;
    // Only mode 1 created a panel image, so only then is it released.
    if (panel_ && wordMode_ == 1)
        ReleasePanelImage(*panel_);
    work_.Release();
    text_picture_.Release();
    border_.Release();
    text_.clear();
    textWidth_ = 0;
}

void TMusicLyric::Hide()
{
    if (panel_)
        panel_->Hide();
}

void TMusicLyric::ShowLyric(const std::u16string_view text)
{
    if (wordMode_ == 0 || !panel_)
        return;
    // The text is kept even when the line is hidden, so Text() holds the last line asked for.
    text_ = std::u16string(text);
    if (text.empty() || !ready_) {
        Hide();
        return;
    }
    if (wordMode_ == 1)
        RenderNormal();
    else
        RenderHigh();
    panel_->Show();
    panel_->InvalidateAll();
}

void TMusicLyric::RenderNormal()
{
    LuBaseImage* picture = panel_->Image();
    if (!picture || !picture->IsCreated())
        return;
    const int32_t w = picture->Width(), h = picture->Height();
    // The whole picture is filled with the key colour first, so everything but the drawn text
    // shows through. The key colour's first byte is 0 and white's is 0xFF.
    picture->FillRect(0, 0, w - 1, h - 1, 0x00FF00);
    const LuStrW text(text_);
    if (font_.Begin(picture->DrawTarget(), 0xFFFFFF)) {
        LuTextExtent extent;
        font_.MeasureW(text, &extent);
        font_.DrawW((w - extent.width) / 2 + 1, 1, text);
        font_.End();
    }
    // A one-pixel dark border where white meets the transparent green, judged on the first
    // colour byte from the second row and column on.
    const int32_t bpp = picture->BytesPerPixel();
    if (bpp < 3)
        return;
    auto grey = [&](uint8_t* p) { p[0] = p[1] = p[2] = 0x44; };
    for (int32_t y = 1; y < h; ++y) {
        uint8_t* row = picture->Row(y);
        uint8_t* up = picture->Row(y - 1);
        for (int32_t x = 1; x < w; ++x) {
            uint8_t* p = row + x * bpp;
            uint8_t* left = p - bpp;
            uint8_t* above = up + x * bpp;
            if (p[0] == 0 && (left[0] == 0xFF || above[0] == 0xFF)) {
                grey(p);
            } else if (p[0] == 0xFF) {
                if (left[0] == 0)
                    grey(left);
                if (above[0] == 0)
                    grey(above);
            }
        }
    }
    picture->MarkAllChanged();
}

void TMusicLyric::RenderHigh()
{
    const int32_t w = text_picture_.Width(), h = text_picture_.Height();
    work_.Clear();
    const LuStrW text(text_);
    if (font_.Begin(work_.DrawTarget(), 0xFFFFFF)) {
        LuTextExtent extent;
        font_.MeasureW(text, &extent);
        // textWidth_ is kept in panel pixels, half the width measured on the double-size surface.
        textWidth_ = extent.width / 2;
        // Starting at w - textWidth_ on the 2w-wide surface centres the text; the extra 2 is one
        // panel pixel.
        font_.DrawW(w - textWidth_ + 2, 2, text);
        font_.End();
    }
    const int32_t bpp = text_picture_.BytesPerPixel();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* a = work_.Row(2 * y);
        const uint8_t* b = work_.Row(2 * y + 1);
        uint8_t* out = text_picture_.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            // Example: surface bytes 255, 255, 0 and 0 average to 127, a half-covered grey pixel.
            const auto v = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) / 4);
            uint8_t* p = out + x * bpp;
            p[0] = p[1] = p[2] = v;
        }
    }
    text_picture_.MarkAllChanged();
    border_.Clear();
    // The border is the text picture added four times, each copy shifted one pixel in a different
    // direction around the offset (1,1).
    static constexpr int32_t kShifts[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
    for (const auto& s : kShifts)
        border_.AddBlit(s[0], s[1], text_picture_, 1, 1, w - 2, h - 2);
}

bool TMusicLyric::DrawLyric(const LuStdDrawParam* p)
{
    // In normal quality the panel shows its own picture through the key colour.
    if (wordMode_ != 2)
        return false;
    // Without a destination or a ready picture, the draw counts as done and nothing is drawn.
    if (!p || !p->dest || !ready_)
        return true;
    const int32_t w = text_picture_.Width(), h = text_picture_.Height();
    // Only the text's columns, widened by 4 on each side, are drawn. Example: w 400 and textWidth_
    // 100 give margin 150, so at most columns 146 to 253.
    const int32_t margin = (w - textWidth_) / 2;
    const int32_t left = std::max({p->x, margin - 4, 0});
    const int32_t right = std::min({p->x + p->width, w - margin + 4, w});
    const int32_t top = std::max(p->y, 0), bottom = std::min(p->y + p->height, h);
    if (right <= left || bottom <= top)
        return true;
    const int32_t dx = p->destX + left - p->x, dy = p->destY + top - p->y;
    // The border is subtracted first to darken the area around the letters, then the text is added
    // on top.
    p->dest->SubBlit(dx, dy, border_, left, top, right - left, bottom - top);
    p->dest->AddBlit(dx, dy, text_picture_, left, top, right - left, bottom - top);
    return true;
}
