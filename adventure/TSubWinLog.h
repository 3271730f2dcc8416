// The backlog page: the story's past lines laid out in up to 1000 display lines (the oldest
// dropped first), 16 of them shown from a top line, each remembering the voice of its line.
#pragma once

#include "adventure/TSubWinText.h"

#include <cstdint>
#include <string>
#include <vector>

class LuAlpha;
class LuStdPanel;

namespace subwin {

class TSubWinLog {
public:
    static constexpr int32_t kLines = 1000;
    static constexpr int32_t kVisible = 16;
    static constexpr int32_t kPitch = 38;

    explicit TSubWinLog(TLineFont& font);
    ~TSubWinLog();

    bool Attach(LuStdPanel* layer);

    void Clear();
    // Lays an entry out from the current line (joined after a space to an entry that ended in a
    // letter, a comma or a space); voice -1 when the line had none.
    void AddEntry(const std::string& text, int32_t voice);
    void NewLine();
    // Clamps to 0 .. MaxTop() and draws the visible lines.
    void SetTop(int32_t top);

    int32_t Top() const { return top_; }
    int32_t MaxTop() const { return line_ > kVisible ? line_ - kVisible : 0; }
    int32_t Line() const { return line_; }
    int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
    const std::string& LineText(int32_t i) const { return lines_[static_cast<size_t>(i)]; }
    // The voice of a display line (-1 none or out of range).
    int32_t VoiceAt(int32_t line) const;

private:
    void Advance();
    void Draw();

    TLineFont& font_;
    LuStdPanel* layer_ = nullptr;
    std::vector<std::string> lines_;
    std::vector<int32_t> voices_;
    int32_t line_ = 0;
    int32_t top_ = -1;
    int32_t join_ = 0;
    std::unique_ptr<LuAlpha> lineMask_;
    std::vector<int32_t> widths_;
};

} // namespace subwin
