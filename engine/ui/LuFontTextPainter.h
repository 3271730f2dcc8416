// Panels, events and forms: the text painter that draws text panels' lines with the engine's fonts.
#pragma once

#include "engine/image/LuFont.h"
#include "engine/ui/LuTextPainter.h"

// Draws with a LuFont from the shared font cache. Narrow text is read in the code page of the
// description's charset (932 for the panels' default Japanese charset).
class LuFontTextPainter : public LuTextPainter {
public:
    bool SetFont(const LuTextFontDesc& desc) override;
    bool DrawText(const LuDrawTarget& target, int32_t x, int32_t y, std::string_view text, uint32_t rgb) override;
    LuFont& Font() { return font_; }

private:
    LuFont font_;
};

// Makes text panels draw with LuFontTextPainter; call once at start-up.
void LuInstallFontTextPainter();
