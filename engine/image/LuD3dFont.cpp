/*
 * Writes text into a locked 32-bit texture. Begin records the texture and resets alpha and colour.
 * DrawString locks the texture and walks the source font's glyphs for the widened text. It blends
 * or sets each covered pixel at the pen and moves the pen by the scaled advance. Finally it marks
 * the texture changed and unlocks it. MeasureString sums the same truncated, scaled advances
 * without drawing.
 */
#include "engine/image/LuD3dFont.h"

#include "engine/image/LuFont.h"
#include "engine/image/LuImage.h"
#include "os/Font.h"

#include <algorithm>

LuD3dFont::~LuD3dFont() { End(); }

bool LuD3dFont::Begin(LuBaseImage* texture) {
    // With no font it returns before End, so a previous Begin stays in force.
    if (!source_ || !source_->Handle()) return false;
    End();
    target_ = texture;
    alpha_ = 255;
    colour_ = 0;
    return true;
}

void LuD3dFont::End() { target_ = nullptr; }

uint8_t LuD3dFont::MixChannel(uint8_t old, uint8_t colour, int32_t level, uint8_t alpha) {
    // Level 64 gives v = 255 and level 1 gives 3. With alpha 128 at level 64, t = 128, so old 0
    // and colour 255 mix to 128.
    const int32_t v = level <= 0 ? 0 : std::min(255, 4 * level - 1);
    const int32_t t = v * alpha / 255;
    return static_cast<uint8_t>(old * (255 - t) / 255 + colour * t / 255);
}

bool LuD3dFont::DrawString(int32_t x, int32_t y, const LuStrA& text) {
    if (!target_ || !source_ || !source_->Handle() || target_->BytesPerPixel() != 4) return false;
    if (!target_->Lock()) return false;
    const os::Font& font = *source_->Handle();
    const os::FontMetrics& m = font.Metrics();
    const int32_t texW = target_->Width();
    const int32_t texH = target_->Height();
    penX_ = x;
    penY_ = y;
    const uint8_t cb = static_cast<uint8_t>(colour_);
    const uint8_t cg = static_cast<uint8_t>(colour_ >> 8);
    const uint8_t cr = static_cast<uint8_t>(colour_ >> 16);
    const uint32_t texel = static_cast<uint32_t>(alpha_) << 24 | (colour_ & 0xFFFFFF);
    // Hard-edged glyphs are skipped only when both the alpha and the top byte of the colour are 0.
    const bool writeMono = alpha_ != 0 || (colour_ >> 24) != 0;
    const LuStrW wide = text.ToWide();
    font.VisitGlyphs(wide.View(), antiAlias_ ? os::GlyphMode::kGray : os::GlyphMode::kMono,
                     [&](std::size_t, const os::Glyph& g) {
        if (clearBackground_) {
            const int32_t rows = m.height + 2 * m.externalLeading;
            // The cleared box is the cell height plus twice the external leading by the glyph
            // width plus 4 x scale, clipped to the texture.
            const int32_t span = static_cast<int32_t>(scaleX_ * 4 + static_cast<float>(g.width));
            for (int32_t row = std::max(0, penY_); row < std::min(texH, penY_ + rows); ++row) {
                uint8_t* p = target_->Row(row);
                for (int32_t col = std::max(0, penX_); col < std::min(texW, penX_ + span); ++col)
                    LuStorePixel(p + col * 4, 4, 0);
            }
        }
        const int32_t gx = penX_ + g.left;
        const int32_t gy = penY_ + m.ascent - g.top;
        // Starting the loops at -gy and -gx skips rows and columns that fall above or left of the
        // texture.
        for (int32_t row = std::max(0, -gy); row < g.height && gy + row < texH; ++row) {
            uint8_t* dst = target_->Row(gy + row);
            const uint8_t* src = g.coverage + static_cast<intptr_t>(row) * g.width;
            for (int32_t col = std::max(0, -gx); col < g.width && gx + col < texW; ++col) {
                uint8_t* p = dst + static_cast<intptr_t>(gx + col) * 4;
                if (antiAlias_) {
                    // Coverage 0-255 is rounded to a level of 0-64: 255 gives 64, 128 gives 32,
                    // and 1 gives 0, which is skipped.
                    const int32_t level = (src[col] * 64 + 127) / 255;
                    if (level == 0) continue;
                    p[0] = MixChannel(p[0], cb, level, alpha_);
                    p[1] = MixChannel(p[1], cg, level, alpha_);
                    p[2] = MixChannel(p[2], cr, level, alpha_);
                    p[3] = 255;
                } else if (writeMono && src[col] >= 128) {
                    LuStorePixel(p, 4, texel);
                }
            }
        }
        // Each scaled advance is truncated on its own, so the pen moves by whole pixels per glyph.
        penX_ += static_cast<int32_t>(static_cast<float>(g.advance) * scaleX_);
    });
    target_->MarkAllChanged();
    target_->Unlock();
    return true;
}

bool LuD3dFont::MeasureString(const LuStrA& text, LuTextExtent* out) const {
    if (!source_ || !source_->Handle() || !out) return false;
    const os::Font& font = *source_->Handle();
    const LuStrW wide = text.ToWide();
    std::vector<int32_t> advances(static_cast<std::size_t>(wide.Length()));
    font.Advances(wide.View(), advances.data());
    out->width = 0;
    for (int32_t a : advances) out->width += static_cast<int32_t>(static_cast<float>(a) * scaleX_);
    out->height = font.Metrics().height;
    return true;
}
