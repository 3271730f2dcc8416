// A font description with a shared opened font from the process-wide cache; writes and measures
// text in the picture or mask it is begun on.
#pragma once

#include "engine/base/LuStr.h"
#include "engine/image/LuDrawTarget.h"

#include <cstdint>
#include <vector>

namespace os {
class Font;
}

// The description text panels and text buffers hand to SetDescription (family is always 0).
struct LuFontDescription {
    uint8_t charset = 128;
    LuStrA faceName;
    int32_t height = 0;  // positive: cell height; negative: character (em) height
    int32_t pitch = 0;   // 1 fixed, 2 variable, anything else default
    int32_t style = 0;   // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t quality = 0; // 3: hard-edged glyphs; anything else anti-aliased
};

struct LuTextExtent {
    int32_t width = 0;
    int32_t height = 0;
};

class LuFont {
public:
    LuFont() = default;
    virtual ~LuFont();
    LuFont(const LuFont&) = delete;
    LuFont& operator=(const LuFont&) = delete;

    // Acquires a font from the cache when none is held; answers whether one is held.
    bool Ensure();
    // Setters store; when a font is held it is renewed (a new one acquired, the old released).
    void SetDescription(const LuFontDescription& desc);
    void SetCharset(uint8_t charset);
    void SetFaceName(const LuStrA& name);
    void SetHeight(int32_t height);
    void SetFixedPitch();
    void SetQuality(int32_t quality);
    void SetFamily(int32_t family);
    void SetStyle(int32_t style);

    // Selects the font for drawing into target with a colour (0xRRGGBB; into masks the colour's
    // grey level is written, so white writes 255). Acquires the font when needed; false when none
    // can be had. A target without pixels
    // allows measuring only. An earlier Begin is ended first.
    bool Begin(const LuDrawTarget& target, uint32_t colour);
    void End();
    bool IsBegun() const { return begun_; }

    // Writes text with the top-left of its cell at (x, y); false outside Begin or without pixels.
    // Narrow text is read in the code page of the charset.
    bool DrawRaw(int32_t x, int32_t y, const char* bytes, int32_t length);
    bool DrawA(int32_t x, int32_t y, const LuStrA& text);
    bool DrawW(int32_t x, int32_t y, const LuStrW& text);

    // Width (sum of the advances) and cell height; false outside Begin.
    bool MeasureA(const LuStrA& text, LuTextExtent* out);
    bool MeasureW(const LuStrW& text, LuTextExtent* out);
    // How many characters fit within maxExtent, the cumulative extent of each of them (extents
    // gets fit values) and the size of the whole text; false outside Begin.
    bool FitW(const LuStrW& text, int32_t maxExtent, int32_t* fit, std::vector<int32_t>* extents,
              LuTextExtent* whole);

    // The held font (null until Ensure or a Begin succeeds) and its description.
    const os::Font* Handle() const { return handle_; }
    uint8_t Charset() const { return charset_; }
    const LuStrA& FaceName() const { return faceName_; }
    int32_t Height() const { return height_; }
    int32_t Pitch() const { return pitch_; }
    int32_t Family() const { return family_; }
    int32_t Style() const { return style_; }
    int32_t Quality() const { return quality_; }
    uint32_t Colour() const { return colour_; }
    const LuDrawTarget& Target() const { return target_; }
    // Releases the held font (the next Ensure acquires one again).
    void ReleaseHandle();

private:
    void Renew();

    const os::Font* handle_ = nullptr;
    uint8_t charset_ = 128;
    LuStrA faceName_ = "Default";
    int32_t height_ = 0;
    int32_t pitch_ = 0;
    int32_t family_ = 0;
    int32_t style_ = 0;
    int32_t quality_ = 0;
    LuDrawTarget target_;
    bool begun_ = false;
    uint32_t colour_ = 0;
};
