// The backlog page: layout of the log entries, the 1000-line shift and drawing the visible lines.
#include "adventure/TSubWinLog.h"

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuPanelLoad.h"
#include "engine/ui/LuStdPanel.h"

#include <algorithm>

namespace subwin {

namespace {

// True when the entry ends in an ASCII letter, a comma or a space, and false when it is empty;
// AddEntry then sets join_ to 1 so that the next NewLine joins the entries instead of breaking the
// line.
bool JoinsNext(const std::string& text)
{
    if (text.empty())
        return false;
    const char c = text.back();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ',' || c == ' ';
}

} // namespace

TSubWinLog::TSubWinLog(TLineFont& font) : font_(font)
{
    // This is one display line's glyph mask; if it cannot be sized or created it is dropped, and
    // Draw then does nothing.
    lineMask_ = std::make_unique<LuAlpha>();
    if (!lineMask_->SetSize(kLineWidth, kGlyphRows) || !lineMask_->Create())
        lineMask_.reset();
    Clear();
}

TSubWinLog::~TSubWinLog() = default;

bool TSubWinLog::Attach(LuStdPanel* layer)
{
    layer_ = layer;
    if (layer_ == nullptr)
        return true;
    // A null layer detaches and still succeeds; a picture that cannot be made leaves the log
    // detached.
    if (!CreatePanelImage(*layer_, layer_->Width(), layer_->Height(), true)) {
        layer_ = nullptr;
        return false;
    }
    LuBaseImage* picture = layer_->Image();
    // The layer is filled white and its mask cleared, so the visible text is whatever Draw writes
    // into the mask.
    picture->FillRect(0, 0, picture->Width() - 1, picture->Height() - 1, 0xFFFFFF);
    layer_->SetDrawMode(1);
    layer_->Mask()->Clear();
    return true;
}

void TSubWinLog::Clear()
{
    // The log always keeps one empty current line; top_ -1 means no top has been set yet, and
    // SetTop clamps it to 0 or more.
    lines_.assign(1, std::string());
    voices_.assign(1, -1);
    line_ = 0;
    top_ = -1;
    join_ = 0;
}

void TSubWinLog::Advance()
{
    ++line_;
    // At 1000 lines the oldest line and its voice are dropped, so line_ stays 999 and both vectors
    // keep 1000 entries.
    if (line_ >= kLines) {
        lines_.erase(lines_.begin());
        voices_.erase(voices_.begin());
        line_ = kLines - 1;
    }
    lines_.resize(static_cast<size_t>(line_) + 1);
    voices_.resize(static_cast<size_t>(line_) + 1, -1);
    lines_[static_cast<size_t>(line_)].clear();
    voices_[static_cast<size_t>(line_)] = -1;
}

void TSubWinLog::NewLine()
{
    // After an entry that ended in a letter, comma or space, the break is only marked (join_ 2),
    // and the next AddEntry continues this line after a space.
    if (join_ == 1) {
        join_ = 2;
        return;
    }
    join_ = 0;
    Advance();
}

void TSubWinLog::AddEntry(const std::string& text, int32_t voice)
{
    std::string rest = text;
    // Each pass fills the current line and advances; the guard caps one entry at 256 display
    // lines.
    for (int guard = 0; guard < 256; ++guard) {
        std::string& slot = lines_[static_cast<size_t>(line_)];
        // The first voice given to a line sticks, and every line the entry spills onto gets it too
        // because Advance resets each new line to -1.
        if (voice >= 0 && voices_[static_cast<size_t>(line_)] < 0)
            voices_[static_cast<size_t>(line_)] = voice;
        std::string prefix = slot;
        if (join_ == 2 && !prefix.empty())
            prefix += ' ';
        join_ = 0;
        std::string working = prefix + rest;
        const auto chars = SplitChars(working);
        // A line takes as many characters as the font fits and whose byte end stays within
        // kLineBytes; if nothing fits on an empty line, one character is forced so the loop still
        // advances.
        int32_t fit = font_.Fit(working);
        int32_t byBytes = 0;
        while (byBytes < static_cast<int32_t>(chars.size()) &&
               chars[static_cast<size_t>(byBytes)].first + chars[static_cast<size_t>(byBytes)].second <= kLineBytes)
            ++byBytes;
        fit = std::min(fit, byBytes);
        if (fit < 1 && prefix.empty() && !chars.empty())
            fit = 1;
        if (fit >= static_cast<int32_t>(chars.size())) {
            slot = working;
            break;
        }
        const size_t cut = fit <= 0 ? 0
                                    : chars[static_cast<size_t>(fit - 1)].first + chars[static_cast<size_t>(fit - 1)].second;
        // When none of the new text fits after what the line already holds, the line stays as it
        // was and the whole remainder goes on to the next line.
        if (cut > prefix.size()) {
            slot = working.substr(0, cut);
            rest = working.substr(cut);
        }
        Advance();
    }
    join_ = JoinsNext(text) ? 1 : 0;
}

void TSubWinLog::SetTop(int32_t top)
{
    top_ = std::clamp(top, 0, MaxTop());
    Draw();
}

int32_t TSubWinLog::VoiceAt(int32_t line) const
{
    // The line still being filled (line_) is not counted, so only finished lines answer a voice.
    if (line < 0 || line >= line_ || line >= static_cast<int32_t>(voices_.size()))
        return -1;
    return voices_[static_cast<size_t>(line)];
}

void TSubWinLog::Draw()
{
    if (layer_ == nullptr || layer_->Mask() == nullptr || lineMask_ == nullptr)
        return;
    LuAlpha& mask = *static_cast<LuAlpha*>(layer_->Mask());
    mask.Clear();
    for (int32_t i = 0; i < kVisible; ++i) {
        const int32_t n = top_ + i;
        // Drawing stops at the unfinished current line; each line is rendered into lineMask_ and
        // copied 38 pixels below the previous one, clipped to the mask's width and height.
        if (n >= line_)
            break;
        const int32_t y = i * kPitch;
        const int32_t h = std::min(kGlyphRows, mask.Height() - y);
        if (h <= 0)
            break;
        font_.Draw(lines_[static_cast<size_t>(n)], *lineMask_, widths_);
        mask.CopyFrom(0, y, *lineMask_, 0, 0, std::min(kLineWidth, mask.Width()), h);
    }
    layer_->InvalidateAll();
}

} // namespace subwin
