// Panels, events and forms: the seam through which text panels have their line drawn by a font.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/base/LuStr.h"
#include "engine/image/LuDrawTarget.h"

// The font a text panel asks for: charset, face name (narrow text, code page 932), height in
// pixels, pitch (0 default, 1 fixed, 2 variable), style bits (1 bold, 2 italic, 4 underline,
// 8 strike-out) and output quality (3: hard-edged glyphs).
struct LuTextFontDesc {
    uint8_t charset = 128;
    LuStrA faceName;  // set to the Japanese "MS Gothic" face by the text panel
    int32_t height = 24;
    int32_t pitch = 1;
    int32_t style = 0;
    int32_t quality = 3;
};

// Draws one line of narrow text. The font library provides the real implementation and installs a
// factory at start-up; without one, text panels fill their buffers but show no glyphs.
class LuTextPainter {
public:
    virtual ~LuTextPainter() = default;
    // Chooses the font; false when no font could be had (the painter then draws nothing).
    virtual bool SetFont(const LuTextFontDesc& desc) = 0;
    // Writes the text with the top-left of its line at (x, y), clipped to the target. An image target
    // (format 1-7) receives the colour 0xRRGGBB; a mask target (format 0) receives coverage 255.
    virtual bool DrawText(const LuDrawTarget& target, int32_t x, int32_t y, std::string_view text,
                          uint32_t rgb) = 0;
};

using LuTextPainterFactory = std::function<std::unique_ptr<LuTextPainter>()>;

// Installs the factory used by text panels; an empty function removes it.
void LuSetTextPainterFactory(LuTextPainterFactory factory);
// A new painter from the installed factory, or null when none is installed.
std::unique_ptr<LuTextPainter> LuMakeTextPainter();
