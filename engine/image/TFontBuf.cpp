/*
 * Lays a line of text into a fixed-size buffer one character at a time and records each
 * character's advance for later placement. Configuration is set first, then Build creates the
 * buffers, the advance table and the font. After that, SetText and SetFontSize re-render by
 * themselves. Render clears the advance table and dispatches by mode. Anti-aliased mode draws into
 * the big mask and folds it into the small mask. Plain mode fills the background and draws with
 * the colour. Both modes fill advances_ and count_, which Advance, OffsetOf and GetAdvances read
 * back.
 */
#include "engine/image/TFontBuf.h"

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuTextDraw.h"
#include "os/Font.h"

#include <algorithm>

TFontBuf::TFontBuf() {
    font_.SetQuality(3);
    description_.height = 24;
    description_.faceName = "MS Gothic";
    description_.pitch = 0;
    description_.style = 0;
    description_.quality = 3;
}

TFontBuf::~TFontBuf() { Destroy(); }

bool TFontBuf::Build() {
    // Remembered before Destroy clears built_, so a rebuild can re-render the current text.
    const bool wasBuilt = built_;
    if (built_) Destroy();
    // A failure here or below returns with the buffer already destroyed, so IsBuilt answers false.
    if (width_ <= 0 || height_ <= 0) return false;
    if (antiAlias_) {
        auto small = std::make_unique<LuAlpha>();
        auto big = std::make_unique<LuDibAlpha>();
        // The big mask is twice as wide and high so that each 2 x 2 block folds into one
        // small-mask pixel.
        if (!small->SetSize(width_, height_) || !small->Create() || !big->SetSize(2 * width_, 2 * height_) ||
            !big->Create()) {
            return false;
        }
        small->Clear();  // nothing shows before the first Render
        smallMask_ = std::move(small);
        bigMask_ = std::move(big);
    } else {
        auto plain = std::make_unique<LuDibImage>();
        if (!plain->SetFormat(bufferFormat_) || !plain->SetSize(width_, height_) || !plain->Create()) return false;
        plainBuffer_ = std::move(plain);
    }
    advanceSlots_ = capacity_;
    // At least one slot is allocated even for capacity 0, so advances_ is never null while built;
    // advanceSlots_ still holds 0.
    advances_ = std::make_unique<int32_t[]>(static_cast<std::size_t>(std::max(1, capacity_)));
    RenewFont();
    built_ = true;
    // A first Build draws nothing; the small mask stays cleared until SetText or SetFontSize
    // render.
    if (wasBuilt) Render();
    return true;
}

void TFontBuf::Destroy() {
    plainBuffer_.reset();
    smallMask_.reset();
    bigMask_.reset();
    advances_.reset();
    advanceSlots_ = 0;
    font_.ReleaseHandle();
    count_ = 0;
    built_ = false;
}

void TFontBuf::RenewFont() {
    font_.ReleaseHandle();
    // Glyphs are drawn at twice the size in anti-aliased mode, so a font size of 24 asks for
    // height 48.
    description_.height = antiAlias_ ? fontSize_ * 2 : fontSize_;
    description_.pitch = 0;
    description_.quality = 3;
    font_.SetDescription(description_);
    font_.Ensure();
}

void TFontBuf::SetText(const LuStrW& text) {
    text_ = text;
    if (built_) Render();
}

void TFontBuf::SetFontSize(int32_t size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    description_.height = antiAlias_ ? size * 2 : size;
    if (!built_) return;
    RenewFont();
    Render();
}

int32_t TFontBuf::Advance(int32_t index) const {
    if (index < 0 || index >= advanceSlots_ || !advances_) return 0;
    return advances_[index];
}

int32_t TFontBuf::OffsetOf(int32_t index) const {
    int32_t x = 0;
    // The sum stops at count_, so indices past the laid-out characters give the right edge of the
    // last one; with advances 10, 12 and 8, index 2 gives 22.
    for (int32_t i = 0; i < std::min(index, count_); ++i) x += Advance(i);
    return x;
}

void TFontBuf::SingleAdvances(std::u16string_view text, std::vector<int32_t>& out) {
    out.assign(text.size(), 0);
    // Without a font handle every advance stays 0.
    if (const os::Font* font = font_.Handle()) font->Advances(text, out.data());
}

void TFontBuf::Render() {
    if (!built_) return;
    // Slots beyond the new count read 0 after a shorter text.
    std::fill(advances_.get(), advances_.get() + advanceSlots_, 0);
    const int32_t n = std::min(text_.Length(), advanceSlots_);
    count_ = 0;
    if (antiAlias_) {
        RenderAntiAliased(n);
    } else {
        RenderPlain(n);
    }
}

void TFontBuf::RenderAntiAliased(int32_t n) {
    bigMask_->Clear();
    LuDrawTarget target;
    if (bigMask_->GetDC(&target)) {
        if (font_.Begin(target, 0xFFFFFF)) {
            const std::u16string_view text = text_.View().substr(0, static_cast<std::size_t>(n));
            std::vector<int32_t> widths;
            SingleAdvances(text, widths);
            std::vector<int32_t> xs(static_cast<std::size_t>(n), 0);
            int32_t x = 0;
            while (count_ < n) {
                // Halving rounds up; a double-size width of 23 becomes an advance of 12. x counts
                // small-mask pixels and stops before the line would pass width_, while xs holds
                // the doubled position for the big mask.
                const int32_t a = (widths[count_] + 1) / 2;
                if (x + a > width_) break;
                xs[count_] = 2 * x;
                advances_[count_] = a;
                x += a;
                ++count_;
            }
            if (count_ > 0) LuDrawTextPlaced(target, *font_.Handle(), xs.data(), 0, text.substr(0, count_), 0xFFFFFF);
            font_.End();
        }
        bigMask_->ReleaseDC(target);
    }
    // The fold runs even when no drawing target was obtained, giving a mask of the cleared big
    // buffer.
    LuFoldMask(*bigMask_, *smallMask_, aaMode_);
}

void TFontBuf::RenderPlain(int32_t n) {
    plainBuffer_->FillRect(0, 0, width_ - 1, height_ - 1, LuColourToPixel(background_, plainBuffer_->Format()));
    LuDrawTarget target;
    if (!plainBuffer_->GetDC(&target)) return;
    if (font_.Begin(target, colour_)) {
        int32_t fit = 0;
        std::vector<int32_t> extents;
        LuTextExtent whole;
        // Each extents entry is the width of the text up to and including that character.
        if (font_.FitW(text_, width_, &fit, &extents, &whole)) {
            count_ = std::min(fit, n);
            // When the whole text is wider than the buffer, one fewer character than fits is kept;
            // 5 fitting characters become 4.
            if (whole.width > width_ && count_ > 0) {
                --count_;
                advances_[count_] = 0;
            }
            // Advances are differences of successive extents; extents 10, 22, 30 give 10, 12, 8.
            for (int32_t i = 0; i < count_; ++i) advances_[i] = extents[i] - (i > 0 ? extents[i - 1] : 0);
            std::vector<int32_t> xs(static_cast<std::size_t>(count_), 0);
            // Each x is the running sum of the advances before it, starting at 0.
            for (int32_t i = 1; i < count_; ++i) xs[i] = xs[i - 1] + advances_[i - 1];
            if (count_ > 0) {
                LuDrawTextPlaced(target, *font_.Handle(), xs.data(), 0, text_.View().substr(0, count_), colour_);
            }
        }
        font_.End();
    }
    plainBuffer_->ReleaseDC(target);
}

int32_t TFontBuf::FitCount(const LuStrW& text, int32_t maxWidth) {
    // An empty target lets the font measure without drawing anything.
    if (!font_.Begin(LuDrawTarget{}, colour_)) return 0;
    int32_t count = 0;
    if (antiAlias_) {
        std::vector<int32_t> widths;
        SingleAdvances(text.View(), widths);
        int32_t sum = 0;
        for (int32_t w : widths) {
            // This applies the anti-aliased layout's rounded halving and counts the characters
            // whose running sum stays within maxWidth.
            sum += (w + 1) / 2;
            if (sum > maxWidth) break;
            ++count;
        }
    } else {
        LuTextExtent whole;
        if (font_.FitW(text, maxWidth, &count, nullptr, &whole) && whole.width > width_ && count > 0) --count;
    }
    font_.End();
    return count;
}

void TFontBuf::GetAdvances(int32_t out[kAdvanceSlots]) const {
    for (int32_t i = 0; i < kAdvanceSlots; ++i) out[i] = i < advanceSlots_ && advances_ ? advances_[i] : 0;
}
