// Panels, events and forms: one line of text drawn by the installed text painter, plain or anti-aliased.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/LuStdPanel.h"
#include "engine/ui/LuTextPainter.h"

class LuAlpha;
class LuDibAlpha;
class LuDibImage;

// Plain mode: the text is drawn in its colour onto a buffer filled with the inverse colour, which is
// then drawn with that colour as key. Anti-aliased mode: the text is drawn at twice the size into a
// mask twice as wide and high, every 2 x 2 block is folded into one coverage value, and the colour
// is blended through the folded mask. The owner sets the size and bufferFormat, calls Build, then
// Render (later changes re-render by themselves while built).
class LuStdText : public LuStdPanel {
public:
    LuStdText();
    ~LuStdText() override;

    bool DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                     int32_t height) override;
    // Replaces the line; re-renders when built.
    void SetText(const LuStrA& text) override;

    // (Re)creates the buffers and the font; false (and no buffers) when they cannot be made.
    bool Build();
    void Render();

    void SetColour(uint32_t rgb);
    void SetAntiAlias(bool on);
    // Stored even (the lowest bit cleared).
    void SetFontSize(int32_t size);
    void SetCentering(bool on);
    void SetAaMode(int32_t mode) { aaMode_ = mode; }
    void SetBufferFormat(int32_t format) { bufferFormat_ = format; }
    // The description's height is replaced by the font size on every Build and size change.
    LuTextFontDesc& FontDesc() { return desc_; }

    bool IsBuilt() const { return built_; }
    bool AntiAlias() const { return antiAlias_; }
    uint32_t Colour() const { return colour_; }
    uint32_t Background() const { return background_; }
    int32_t FontSize() const { return fontSize_; }
    bool Centering() const { return centering_; }
    int32_t AaMode() const { return aaMode_; }
    int32_t BufferFormat() const { return bufferFormat_; }
    LuAlpha* CoverageMask() const;

    // The rule folding the sum of four samples (0-1020) into one coverage value.
    static uint8_t FoldCoverage(int32_t sum, int32_t aaMode);

private:
    void DestroyBuffers();
    void RenewFont();
    void RenderAntiAliased(int32_t ox, int32_t oy);
    void RenderPlain(int32_t ox, int32_t oy);

    bool built_ = false;
    bool antiAlias_ = false;
    uint32_t colour_ = 0xFFFFFF;
    uint32_t background_ = 0;
    std::unique_ptr<LuDibImage> plainBuffer_;
    std::unique_ptr<LuAlpha> smallMask_;
    std::unique_ptr<LuDibAlpha> bigMask_;
    std::unique_ptr<LuTextPainter> painter_;
    int32_t fontSize_ = 24;
    LuTextFontDesc desc_;
    int32_t bufferFormat_ = 6;  // the screen's 4-byte format unless the owner says otherwise
    bool centering_ = false;
    int32_t aaMode_ = 0;
};
