// Glyph bitmaps written straight into a locked 32-bit texture (the frame-rate display).
#pragma once

#include "engine/base/LuStr.h"

#include <cstdint>

class LuBaseImage;
class LuFont;
struct LuTextExtent;

// Draws with the glyphs of a source font (not owned; it must hold a font) into a picture of 4-byte
// B, G, R, A pixels between Begin and End. Anti-aliased glyphs have 65 grey levels: level g gives
// v = 4g - 1 (0 for g = 0), t = v x alpha / 255, and each colour channel becomes
// old x (255 - t) / 255 + colour x t / 255 with the alpha byte 255. Hard-edged glyphs write
// alpha << 24 | colour where set. Pixels outside the texture are never written.
class LuD3dFont {
public:
    explicit LuD3dFont(LuFont* source = nullptr) : source_(source) {}
    virtual ~LuD3dFont();
    LuD3dFont(const LuD3dFont&) = delete;
    LuD3dFont& operator=(const LuD3dFont&) = delete;

    void SetSource(LuFont* source) { source_ = source; }
    // False when the source holds no font. Ends an open Begin; alpha becomes 255, colour black.
    bool Begin(LuBaseImage* texture);
    void End();
    // Draws text (engine narrow text) with the top-left of its cell at (x, y); false when the
    // texture is missing, not 4 bytes per pixel or cannot be locked.
    bool DrawString(int32_t x, int32_t y, const LuStrA& text);
    // Width = sum of the advances times scale x (each truncated); height = the cell height.
    bool MeasureString(const LuStrA& text, LuTextExtent* out) const;

    void SetAntiAlias(bool on) { antiAlias_ = on; }
    void SetClearBackground(bool on) { clearBackground_ = on; }
    void SetScale(float x, float y) { scaleX_ = x; scaleY_ = y; }
    void SetAlpha(uint8_t alpha) { alpha_ = alpha; }
    void SetColour(uint32_t rgb) { colour_ = rgb; }
    bool AntiAlias() const { return antiAlias_; }
    uint8_t Alpha() const { return alpha_; }
    uint32_t Colour() const { return colour_; }
    int32_t PenX() const { return penX_; }
    int32_t PenY() const { return penY_; }

    // The grey-level mix of one channel: the rule above for level 0-64.
    static uint8_t MixChannel(uint8_t old, uint8_t colour, int32_t level, uint8_t alpha);

private:
    LuFont* source_ = nullptr;
    bool antiAlias_ = true;
    int32_t penX_ = 0;
    int32_t penY_ = 0;
    bool clearBackground_ = false;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    uint8_t alpha_ = 255;
    uint32_t colour_ = 0xFFFFFF;
    LuBaseImage* target_ = nullptr;
};
