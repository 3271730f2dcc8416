// One page of text in a window (the message window's 4 lines, the novel window's 16, the backlog's
// 1000): lays UTF-8 text out in fixed-pitch lines that wrap at the window's width, draws each line
// with a font buffer into the window's text layer and reveals the newest text character by
// character.
#pragma once

#include "engine/image/TFontBufReveal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuAlpha;
class LuStdPanel;
class TFontBuf;

namespace subwin {

constexpr int32_t kLineWidth = 832;
constexpr int32_t kLineBytes = 88;
constexpr int32_t kGlyphRows = 32;

// The characters of a UTF-8 text as (start, length) pairs; a lead byte's length is bounded by the
// bytes left, and stray bytes count one each.
std::vector<std::pair<size_t, size_t>> SplitChars(const std::string& text);
// UTF-8 to UTF-16, one unit per character (characters beyond the BMP and bad bytes become U+FFFD).
std::u16string ToUnits(const std::string& text);
// The text cut to at most maxBytes at a character boundary.
std::string CutBytes(const std::string& text, size_t maxBytes);

// Measures and draws lines with font 0. Without a usable font every character has width 0.
class TLineFont {
public:
    explicit TLineFont(TFontBuf* font) : font_(font) {}
    // How many leading characters of text fit in the line width (at most 88).
    int32_t Fit(const std::string& text);
    // Draws the line into its own coverage mask (832 x 32) and gives each character's width.
    bool Draw(const std::string& text, LuAlpha& out, std::vector<int32_t>& widths);

private:
    TFontBuf* font_;
};

class TSubWinText {
public:
    // lines on the page, their pitch in pixels, the layer panel drawn into (may be null: text is
    // kept but nothing drawn).
    TSubWinText(int32_t lines, int32_t pitch, TLineFont& font);
    ~TSubWinText();

    // Gives the window its layer: a white picture shown through a coverage mask.
    bool Attach(LuStdPanel* layer);

    // Adds text at the current position; answers busy (a reveal started).
    bool PutText(const std::string& text, int32_t speed, bool hidden);
    void NewLine();
    void ClearPage();
    // Advances the reveal; cut shows it whole.
    void Update(int32_t frames, bool cut);
    bool Revealing() const { return revealing_; }

    // Puts whole lines back at once (after a load or a rollback); the next text starts on the
    // line after the last non-empty one.
    void RestorePage(const std::vector<std::string>& lines, int32_t current);

    int32_t Line() const { return line_; }
    int32_t Lines() const { return lines_; }
    const std::string& LineText(int32_t i) const { return page_[static_cast<size_t>(i)]; }
    int32_t JoinFlag() const { return join_; }
    int32_t RevealShown() const { return reveal_.Shown(); }
    // The x just right of the current line's last character (the novel wait icon goes there).
    int32_t CurrentLineWidth() const;

private:
    bool Add(const std::string& text, int32_t speed, bool hidden, bool atOnce);
    void Continue(bool atOnce);
    void DrawWhole(int32_t line);
    void CopyStrip(int32_t line, int32_t left, int32_t right);
    void ClearLayer();

    int32_t lines_;
    int32_t pitch_;
    TLineFont& font_;
    LuStdPanel* layer_ = nullptr;
    std::vector<std::string> page_;
    int32_t line_ = 0;
    int32_t join_ = 0;
    std::string remainder_;
    int32_t speed_ = 0;
    bool revealing_ = false;
    bool hidden_ = false;
    std::unique_ptr<LuAlpha> lineMask_;
    std::vector<int32_t> widths_;
    TFontBufReveal reveal_;
};

} // namespace subwin
