// Text pages of the sub-windows: layout, wrapping, drawing and the character reveal.
#include "adventure/TSubWinText.h"

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/TFontBuf.h"
#include "engine/ui/LuPanelLoad.h"
#include "engine/ui/LuStdPanel.h"

#include <algorithm>

namespace subwin {

namespace {

// Returns how many bytes a UTF-8 lead byte announces, judged from its high bits; for example 0xE3
// gives 3. Bytes below 0x80 count one, and so do continuation bytes 0x80–0xBF and any other stray
// byte, so a scan over the text always moves forward.
size_t LeadLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xFC)
        return 6;
    if (c >= 0xF8)
        return 5;
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

} // namespace

// Each pair is (byte offset, byte length). Lengths come from LeadLength, and the min keeps a
// sequence cut short at the end inside the string; for example "a\xE3" gives (0,1) and (1,1), not
// a 3-byte entry.
std::vector<std::pair<size_t, size_t>> SplitChars(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min(LeadLength(static_cast<unsigned char>(text[i])), text.size() - i);
        out.emplace_back(i, n);
        i += n;
    }
    return out;
}

// Gives exactly one UTF-16 unit per SplitChars entry, so unit i is character i; Fit and Draw count
// characters, not bytes, because of this. Only 1- to 3-byte sequences whose continuation bytes
// match 10xxxxxx are decoded.
std::u16string ToUnits(const std::string& text)
{
    std::u16string out;
    for (auto [at, n] : SplitChars(text)) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
        // U+FFFD stays for 4- to 6-byte sequences, bad continuation bytes and stray bytes.
        char32_t c = 0xFFFD;
        if (n == 1 && p[0] < 0x80)
            c = p[0];
        else if (n == 2 && (p[1] & 0xC0) == 0x80)
            c = (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        else if (n == 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
            c = (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // A decoded value in the surrogate range would form a lone surrogate unit, so it is
        // replaced as well.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

// Keeps whole characters only and stops at the first one that would pass maxBytes. For example,
// with maxBytes 4, "ab" followed by a 3-byte character gives "ab", because that character would
// end at byte 5.
std::string CutBytes(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = 0;
    for (auto [at, n] : SplitChars(text)) {
        if (at + n > maxBytes)
            break;
        end = at + n;
    }
    return text.substr(0, end);
}

// Returns a character count capped at kLineBytes (88), even though that limit is in bytes; Add
// applies the byte limit on its own. Without a built font, or when the font fails Ensure, the
// result is the capped count, so the width never forces a wrap.
int32_t TLineFont::Fit(const std::string& text)
{
    const std::u16string units = ToUnits(text);
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(units.size()), kLineBytes);
    if (font_ == nullptr || !font_->IsBuilt() || !font_->Font().Ensure())
        return count;
    return std::min(count, font_->FitCount(LuStrW(std::u16string_view(units)), kLineWidth));
}

// The widths vector is sized to one entry per character and zero-filled, and out is cleared before
// any check. A false return therefore still leaves a blank mask and zero widths. The loop stops at
// the shorter of the font's count and the widths vector. The copy is clipped to the smaller of the
// two masks.
bool TLineFont::Draw(const std::string& text, LuAlpha& out, std::vector<int32_t>& widths)
{
    const std::u16string units = ToUnits(text);
    widths.assign(units.size(), 0);
    out.Clear();
    if (font_ == nullptr || !font_->IsBuilt() || font_->SmallMask() == nullptr)
        return false;
    font_->SetText(LuStrW(std::u16string_view(units)));
    font_->Render();
    for (int32_t i = 0; i < font_->Count() && i < static_cast<int32_t>(widths.size()); ++i)
        widths[static_cast<size_t>(i)] = font_->Advance(i);
    LuAlpha* mask = font_->SmallMask();
    out.CopyFrom(0, 0, *mask, 0, 0, std::min(mask->Width(), out.Width()), std::min(mask->Height(), out.Height()));
    return true;
}

// page_ starts with `lines` empty strings. If the line mask cannot be made, lineMask_ is null; Add
// then takes the whole-line path, and DrawWhole and CopyStrip draw nothing.
TSubWinText::TSubWinText(int32_t lines, int32_t pitch, TLineFont& font)
    : lines_(lines), pitch_(pitch), font_(font), page_(static_cast<size_t>(lines))
{
    lineMask_ = std::make_unique<LuAlpha>();
    if (!lineMask_->SetSize(kLineWidth, kGlyphRows) || !lineMask_->Create())
        lineMask_.reset();
}

TSubWinText::~TSubWinText() = default;

// A null layer is accepted: the text is still laid out but never drawn. On failure the layer is
// dropped again. The picture is filled white so that only the coverage mask, cleared last, decides
// where text shows.
bool TSubWinText::Attach(LuStdPanel* layer)
{
    layer_ = layer;
    if (layer_ == nullptr)
        return true;
    if (!CreatePanelImage(*layer_, layer_->Width(), layer_->Height(), true)) {
        layer_ = nullptr;
        return false;
    }
    LuBaseImage* picture = layer_->Image();
    picture->FillRect(0, 0, picture->Width() - 1, picture->Height() - 1, 0xFFFFFF);
    layer_->SetDrawMode(1);
    ClearLayer();
    return true;
}

void TSubWinText::ClearLayer()
{
    if (layer_ != nullptr && layer_->Mask() != nullptr) {
        layer_->Mask()->Clear();
        layer_->InvalidateAll();
    }
}

// Speed and hidden are stored so that Continue can lay out wrapped text later with the same
// settings. Once line_ has reached lines_ the page is full and the text is dropped. Text is placed
// at once when speed is 0 or less, or when hidden is set.
bool TSubWinText::PutText(const std::string& text, int32_t speed, bool hidden)
{
    hidden_ = hidden;
    speed_ = speed;
    if (line_ >= lines_)
        return revealing_;
    Add(text, speed, hidden, speed <= 0 || hidden);
    return revealing_;
}

// join_ works as follows: 1 means the current line was started by a wrap, and 2 means a NewLine
// came while join_ was 1. With 2, the text joins the current line after a space; for example, slot
// "Hello" and text "world" become "Hello world".
bool TSubWinText::Add(const std::string& text, int32_t speed, bool hidden, bool atOnce)
{
    if (line_ >= lines_)
        return revealing_;
    std::string& slot = page_[static_cast<size_t>(line_)];
    std::string prefix = slot;
    if (join_ == 2 && !prefix.empty())
        prefix += ' ';
    join_ = 0;
    remainder_.clear();
    std::string working = prefix + text;
    const auto chars = SplitChars(working);
    // What fits by width and within the line's bytes; the rest wraps to the next line.
    int32_t fit = font_.Fit(working);
    int32_t byBytes = 0;
    while (byBytes < static_cast<int32_t>(chars.size()) &&
           chars[static_cast<size_t>(byBytes)].first + chars[static_cast<size_t>(byBytes)].second <= kLineBytes)
        ++byBytes;
    fit = std::min(fit, byBytes);
    // Forcing one character only on an empty line makes sure each pass moves forward, so the
    // recursion through Add and Continue comes to an end.
    if (fit < 1 && prefix.empty() && !chars.empty())
        fit = 1;  // a character wider than the line still goes on a line of its own
    if (fit < static_cast<int32_t>(chars.size())) {
        const size_t cut = fit <= 0 ? 0
                                    : chars[static_cast<size_t>(fit - 1)].first + chars[static_cast<size_t>(fit - 1)].second;
        // If the cut falls inside the old text, nothing new fits. The whole new text then wraps,
        // and the line goes back to slot, which drops the joining space.
        if (cut <= prefix.size()) {
            remainder_ = text;
            working = slot;
        } else {
            remainder_ = working.substr(cut);
            working.resize(cut);
        }
    }
    working = CutBytes(working, kLineBytes);
    // No new characters were added. The wrapped text starts on a fresh line; since that line has
    // no prefix, it takes at least one character. Setting join_ to 1 lets a NewLine that follows
    // be absorbed.
    if (working.size() <= slot.size()) {
        // Nothing of the new text fitted: it goes on the next line.
        if (!remainder_.empty()) {
            std::string rest = std::move(remainder_);
            remainder_.clear();
            ++line_;
            if (line_ < lines_)
                page_[static_cast<size_t>(line_)].clear();
            Add(rest, speed, hidden, atOnce);
            if (line_ < lines_)
                join_ = 1;
        }
        return revealing_;
    }
    // This is counted before slot is replaced, so the reveal starts after the characters that were
    // already shown.
    const int32_t oldChars = static_cast<int32_t>(SplitChars(slot).size());
    slot = working;
    // On this path, a remainder is wrapped right away through Continue. Continue recurses back
    // into Add until the text is used up or the page is full.
    if (atOnce || lineMask_ == nullptr) {
        DrawWhole(line_);
        if (!remainder_.empty())
            Continue(true);
        return revealing_;
    }
    // The whole line is drawn into the line mask, but only the new characters are copied out as
    // the reveal advances. Any remainder_ waits until Update sees the reveal finish.
    font_.Draw(slot, *lineMask_, widths_);
    reveal_.Start(widths_, oldChars, static_cast<int32_t>(SplitChars(slot).size()), speed);
    revealing_ = true;
    return revealing_;
}

// The remainder is moved out first because Add clears remainder_. join_ is set to 0 so that
// NewLine really advances the line. It is set to 1 afterwards so that a NewLine the script sends
// next is absorbed.
void TSubWinText::Continue(bool atOnce)
{
    std::string rest = std::move(remainder_);
    remainder_.clear();
    join_ = 0;
    NewLine();
    Add(rest, speed_, hidden_, atOnce || speed_ <= 0 || hidden_);
    join_ = 1;
}

// line_ may reach lines_, which marks a full page; after that, PutText and Add ignore text.
void TSubWinText::NewLine()
{
    if (join_ == 1) {
        join_ = 2;
        return;
    }
    join_ = 0;
    if (line_ < lines_)
        ++line_;
    if (line_ < lines_)
        page_[static_cast<size_t>(line_)].clear();
}

void TSubWinText::ClearPage()
{
    for (std::string& l : page_)
        l.clear();
    line_ = 0;
    join_ = 0;
    remainder_.clear();
    revealing_ = false;
    ClearLayer();
}

// A strip gives the columns [left, right) of the current line to copy from the line mask. With cut
// set, Finish shows the rest in one step, and the remainder is then also laid out at once.
void TSubWinText::Update(int32_t frames, bool cut)
{
    if (!revealing_ || frames <= 0)
        return;
    const TFontBufReveal::Strip strip = cut ? reveal_.Finish() : reveal_.Step(frames);
    CopyStrip(line_, strip.left, strip.right);
    if (!reveal_.Done())
        return;
    revealing_ = false;
    if (!remainder_.empty())
        Continue(cut);
}

// This overwrites widths_, so CurrentLineWidth reflects the last line drawn.
void TSubWinText::DrawWhole(int32_t line)
{
    if (layer_ == nullptr || layer_->Mask() == nullptr || lineMask_ == nullptr || line < 0 || line >= lines_)
        return;
    font_.Draw(page_[static_cast<size_t>(line)], *lineMask_, widths_);
    CopyStrip(line, 0, kLineWidth);
}

void TSubWinText::CopyStrip(int32_t line, int32_t left, int32_t right)
{
    if (layer_ == nullptr || layer_->Mask() == nullptr || lineMask_ == nullptr || right <= left || line >= lines_)
        return;
    LuAlpha& mask = *static_cast<LuAlpha*>(layer_->Mask());
    const int32_t y = line * pitch_;
    const int32_t h = std::min(kGlyphRows, mask.Height() - y);
    right = std::min(right, std::min(kLineWidth, mask.Width()));
    if (h <= 0 || right <= left)
        return;
    mask.CopyFrom(left, y, *lineMask_, left, 0, right - left, h);
    layer_->InvalidateRect(left, y, right, y + h);
}

// Lines past lines_ are ignored, and each line is cut to 88 bytes. Empty lines are not drawn,
// because ClearPage has already blanked the layer. current is clamped to 0..lines_, where lines_
// means the page is full.
void TSubWinText::RestorePage(const std::vector<std::string>& lines, int32_t current)
{
    ClearPage();
    for (int32_t i = 0; i < lines_ && i < static_cast<int32_t>(lines.size()); ++i) {
        page_[static_cast<size_t>(i)] = CutBytes(lines[static_cast<size_t>(i)], kLineBytes);
        if (!page_[static_cast<size_t>(i)].empty())
            DrawWhole(i);
    }
    line_ = std::clamp(current, 0, lines_);
}

// This is the sum of the character widths from the last Draw. Without a usable font every width is
// 0, so the result is 0.
int32_t TSubWinText::CurrentLineWidth() const
{
    int32_t sum = 0;
    for (int32_t w : widths_)
        sum += w;
    return sum;
}

} // namespace subwin
