// A one-line text buffer of fixed width and character capacity that lays text out character by
// character, plain or anti-aliased, and keeps the advance of every character laid out.
#pragma once

#include "engine/base/LuStr.h"
#include "engine/image/LuFont.h"

#include <cstdint>
#include <memory>

class LuAlpha;
class LuDibAlpha;
class LuDibImage;

// Anti-aliased mode draws white hard-edged glyphs at twice the font size into a mask twice as wide
// and high and folds every 2 x 2 block into one coverage value of the small mask; the advance of
// a character is then (double-size width + 1) / 2. Plain mode draws the colour on the background
// into an image of bufferFormat. The owner sets size, capacity, colours, mode, aaMode and
// bufferFormat, then calls Build; later text and size changes re-render by themselves.
class TFontBuf {
public:
    static constexpr int32_t kAdvanceSlots = 88;

    TFontBuf();
    virtual ~TFontBuf();
    TFontBuf(const TFontBuf&) = delete;
    TFontBuf& operator=(const TFontBuf&) = delete;

    // (Re)creates the buffers, the advance table and the font; false (not built) when a buffer
    // cannot be made. Renders again when it had been built before.
    bool Build();
    void Destroy();
    // Re-acquires the font for the current size and mode.
    void RenewFont();
    void SetText(const LuStrW& text);
    void SetFontSize(int32_t size);
    // Lays the text out into the buffer from its left edge; nothing unless built.
    void Render();
    // How many characters of text the buffer would lay out within maxWidth, without drawing.
    int32_t FitCount(const LuStrW& text, int32_t maxWidth);
    // The advances of the first min(capacity, 88) characters, then zeros, 88 values in all.
    void GetAdvances(int32_t out[kAdvanceSlots]) const;

    // Configuration, set before Build.
    void SetWidth(int32_t width) { width_ = width; }
    void SetHeight(int32_t height) { height_ = height; }
    void SetCapacity(int32_t capacity) { capacity_ = capacity < 0 ? 0 : capacity; }
    void SetAntiAlias(bool on) { antiAlias_ = on; }
    void SetColour(uint32_t rgb) { colour_ = rgb & 0xFFFFFF; }
    void SetBackground(uint32_t rgb) { background_ = rgb & 0xFFFFFF; }
    void SetAaMode(int32_t mode) { aaMode_ = mode; }
    void SetBufferFormat(int32_t format) { bufferFormat_ = format; }
    // The charset and face name are the owner's; height, pitch and quality are set by RenewFont.
    LuFontDescription& Description() { return description_; }

    bool IsBuilt() const { return built_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Capacity() const { return capacity_; }
    bool AntiAlias() const { return antiAlias_; }
    uint32_t Colour() const { return colour_; }
    uint32_t Background() const { return background_; }
    int32_t AaMode() const { return aaMode_; }
    int32_t BufferFormat() const { return bufferFormat_; }
    int32_t FontSize() const { return fontSize_; }
    const LuStrW& Text() const { return text_; }
    // Characters laid out by the last Render, and where each starts and how far it advances.
    int32_t Count() const { return count_; }
    int32_t Advance(int32_t index) const;
    // x of the left edge of character index (the sum of the advances before it).
    int32_t OffsetOf(int32_t index) const;
    LuDibImage* PlainBuffer() const { return plainBuffer_.get(); }
    LuAlpha* SmallMask() const { return smallMask_.get(); }
    LuDibAlpha* BigMask() const { return bigMask_.get(); }
    LuFont& Font() { return font_; }

private:
    void RenderAntiAliased(int32_t n);
    void RenderPlain(int32_t n);
    // The advance of each character when measured alone; the anti-aliased layout's rule.
    void SingleAdvances(std::u16string_view text, std::vector<int32_t>& out);

    bool built_ = false;
    int32_t width_ = 120;
    int32_t height_ = 24;
    int32_t capacity_ = 10;
    LuStrW text_;
    bool antiAlias_ = false;
    uint32_t colour_ = 0xFFFFFF;
    uint32_t background_ = 0;
    std::unique_ptr<LuDibImage> plainBuffer_;
    std::unique_ptr<LuAlpha> smallMask_;
    std::unique_ptr<LuDibAlpha> bigMask_;
    std::unique_ptr<int32_t[]> advances_;
    int32_t advanceSlots_ = 0;
    LuFont font_;
    int32_t fontSize_ = 24;
    LuFontDescription description_;
    int32_t bufferFormat_ = 6;
    int32_t aaMode_ = 0;
    int32_t count_ = 0;
};
