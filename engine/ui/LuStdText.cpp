/*
 * A single-line text panel that owns its drawing buffers and attaches them as its own picture or
 * mask. Build makes either one plain buffer drawn with a colour key, or a full-size mask plus a
 * double-size mask. Render draws the text into them, and in anti-aliased mode DrawContent blends
 * the colour through the folded mask. After Build, the setters re-render or repaint by themselves,
 * and DestroyBuffers always detaches before freeing.
 */
#include "engine/ui/LuStdText.h"

#include <algorithm>

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

namespace {
// "MS Gothic" in Japanese, as code page 932 bytes.
constexpr char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
}  // namespace

LuStdText::LuStdText() {
    desc_.faceName = LuStrA(kDefaultFace);
    SetAutoSize(false);
    // Auto-size is off so that the 160 x 24 default is not replaced by a picture's size when the
    // buffers attach.
    SetSize(160, 24);
}

LuStdText::~LuStdText() { DestroyBuffers(); }

LuAlpha* LuStdText::CoverageMask() const { return smallMask_.get(); }

// Mode 0 averages the four samples. Mode 1 gives 1.5 times the average and mode 2 gives twice it,
// both capped at 255. A half-covered block (sum 510) gives 127, 191 and 255 in turn, and a fully
// covered one (1020) gives 255 in every mode.
uint8_t LuStdText::FoldCoverage(int32_t sum, int32_t aaMode) {
    switch (aaMode) {
        case 1:
            return static_cast<uint8_t>(std::min(255, (3 * sum) >> 3));
        case 2:
            return static_cast<uint8_t>(std::min(255, sum >> 1));
        default:
            return static_cast<uint8_t>(sum >> 2);
    }
}

void LuStdText::DestroyBuffers() {
    // The panel must not keep pointers to the buffers about to go.
    if (plainBuffer_ && Image() == plainBuffer_.get()) SetImage(nullptr);
    if (smallMask_ && Mask() == smallMask_.get()) SetMask(nullptr);
    plainBuffer_.reset();
    smallMask_.reset();
    bigMask_.reset();
    built_ = false;
}

void LuStdText::RenewFont() {
    // The anti-aliased text is drawn into the double-size mask, so the font must be twice as tall.
    desc_.height = antiAlias_ ? fontSize_ * 2 : fontSize_;
    // The painter is made once. Without an installed factory it stays null, so the buffers are
    // still filled but show no glyphs.
    if (!painter_) painter_ = LuMakeTextPainter();
    if (painter_) painter_->SetFont(desc_);
}

bool LuStdText::Build() {
    // After a failure below, the old buffers are already gone and built_ stays false.
    if (built_) DestroyBuffers();
    if (antiAlias_) {
        auto small = std::make_unique<LuAlpha>();
        auto big = std::make_unique<LuDibAlpha>();
        big->SetTopDown(true);
        if (!small->SetSize(Width(), Height()) || !small->Create() || !big->SetSize(2 * Width(), 2 * Height()) ||
            !big->Create()) {
            return false;
        }
        smallMask_ = std::move(small);
        bigMask_ = std::move(big);
        SetMask(smallMask_.get());
        SetDrawMode(LuDrawMode::kMask);
    } else {
        auto plain = std::make_unique<LuDibImage>();
        plain->SetTopDown(true);
        if (!plain->SetFormat(bufferFormat_) || !plain->SetSize(Width(), Height()) || !plain->Create()) return false;
        plainBuffer_ = std::move(plain);
        SetImage(plainBuffer_.get());
        SetDrawMode(LuDrawMode::kColourKey);
        // The plain buffer is filled with the background colour, so keying on it leaves only the
        // glyphs.
        SetKeyColour(background_);
    }
    RenewFont();
    built_ = true;
    // The new buffers start opaque: draw the current text at once, not at its first change.
    Render();
    return true;
}

void LuStdText::RenderAntiAliased(int32_t ox, int32_t oy) {
    bigMask_->Clear();
    LuDrawTarget target;
    if (painter_ && bigMask_->GetDC(&target)) {
        // The offsets double along with the mask. White writes full coverage into a mask target.
        painter_->DrawText(target, 2 * ox, 2 * oy, Text().View(), 0xFFFFFF);
        bigMask_->ReleaseDC(target);
    }
    // Using the smaller of the two sizes keeps reads and writes inside both masks, even if their
    // sizes ever disagree.
    const int32_t w = std::min(smallMask_->Width(), bigMask_->Width() / 2);
    const int32_t h = std::min(smallMask_->Height(), bigMask_->Height() / 2);
    for (int32_t j = 0; j < h; ++j) {
        const uint8_t* top = bigMask_->Row(2 * j);
        const uint8_t* bottom = bigMask_->Row(2 * j + 1);
        uint8_t* out = smallMask_->Row(j);
        for (int32_t i = 0; i < w; ++i) {
            // Each output pixel sums the 2 x 2 block at twice its coordinates, a value from 0 to
            // 1020.
            int32_t sum = top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1];
            out[i] = FoldCoverage(sum, aaMode_);
        }
    }
}

void LuStdText::RenderPlain(int32_t ox, int32_t oy) {
    plainBuffer_->FillRect(0, 0, plainBuffer_->Width() - 1, plainBuffer_->Height() - 1,
                           LuColourToPixel(background_, plainBuffer_->Format()));
    LuDrawTarget target;
    if (painter_ && plainBuffer_->GetDC(&target)) {
        painter_->DrawText(target, ox, oy, Text().View(), colour_);
        plainBuffer_->ReleaseDC(target);
    }
}

void LuStdText::Render() {
    if (!built_) return;
    int32_t ox = 0, oy = 0;
    if (centering_) {
        const int32_t n = Text().Length();
        // Each character is assumed to be half the font size wide. With width 160, 10 characters
        // and size 24: ox = (160 - 120) / 2 = 20 and oy = (24 - 24) / 2 = 0.
        ox = (Width() - n * (fontSize_ / 2)) / 2;
        oy = (Height() - fontSize_) / 2;
    }
    if (antiAlias_) {
        if (smallMask_ && bigMask_) RenderAntiAliased(ox, oy);
    } else if (plainBuffer_) {
        RenderPlain(ox, oy);
    }
    InvalidateAll();
}

bool LuStdText::DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    if (RunDrawCallback(dest, destX, destY, x, y, width, height)) return true;
    // Plain mode declines here, so PaintOwn's colour-key blit draws the buffer.
    if (!antiAlias_ || !dest) return false;
    LuBaseAlpha* mask = Mask();
    if (!mask) return false;
    // The mask is split into NumBlock cells, and the current cell is chosen through BlockIndex.
    const int32_t cellHeight = mask->Height() / NumBlock();
    const int32_t w = std::min(width, mask->Width() - x);
    const int32_t h = std::min(height, cellHeight - y);
    if (w <= 0 || h <= 0) return false;
    return dest->FillMaskedFade(destX, destY, colour_, x, y + cellHeight * BlockIndex(), w, h, *mask, 128);
}

void LuStdText::SetText(const LuStrA& text) {
    LuStdPanel::SetText(text);
    if (built_) Render();
}

void LuStdText::SetColour(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == colour_) return;
    colour_ = rgb;
    // The background is the colour's inverse, so the key can never equal the text colour. For
    // example, 0xFF0000 gives 0x00FFFF.
    background_ = rgb ^ 0xFFFFFF;
    SetKeyColour(background_);
    if (!built_) return;
    if (antiAlias_) {
        // The coverage mask does not depend on the colour, so a repaint is enough; the plain
        // buffer holds the colour itself and must be redrawn.
        InvalidateAll();
    } else {
        Render();
    }
}

void LuStdText::SetAntiAlias(bool on) {
    if (on == antiAlias_) return;
    antiAlias_ = on;
    // Switching modes rebuilds, because each mode uses different buffers.
    if (built_) Build();
}

void LuStdText::SetFontSize(int32_t size) {
    // Clearing the lowest bit makes 25 become 24 (no change if 24 is current), and keeps the
    // half-size width estimate in Render exact.
    size &= ~1;
    if (size == fontSize_) return;
    fontSize_ = size;
    if (!built_) return;
    RenewFont();
    Render();
}

void LuStdText::SetCentering(bool on) {
    if (on == centering_) return;
    centering_ = on;
    if (built_) Render();
}
