/*
 * Turns a panel's text-font description into a LuFont and draws narrow text runs with it, each run
 * inside a Begin/End pair on the draw target.
 */
#include "engine/ui/LuFontTextPainter.h"

#include <memory>

bool LuFontTextPainter::SetFont(const LuTextFontDesc& desc) {
    LuFontDescription font;
    font.charset = desc.charset;
    font.faceName = desc.faceName;
    font.height = desc.height;
    font.pitch = desc.pitch;
    font.style = desc.style;
    font.quality = desc.quality;
    font_.SetDescription(font);
    // Answers whether the font could be made from the new description.
    return font_.Ensure();
}

bool LuFontTextPainter::DrawText(const LuDrawTarget& target, int32_t x, int32_t y, std::string_view text,
                                 uint32_t rgb) {
    if (!font_.Begin(target, rgb)) return false;
    // End runs only after a successful Begin. A failed Begin returns false without drawing.
    const bool drawn = font_.DrawRaw(x, y, text.data(), static_cast<int32_t>(text.size()));
    font_.End();
    return drawn;
}

void LuInstallFontTextPainter() {
    // Each call of the factory makes a separate painter with its own font.
    LuSetTextPainterFactory([] { return std::make_unique<LuFontTextPainter>(); });
}
