// The character-by-character reveal of a laid-out line: which strip of the line's picture to show
// after each frame.
#pragma once

#include <cstdint>
#include <vector>

// Characters [start, end) of a line are revealed over the frames: after a total of f frames,
// start + f x 100 / speed characters show (speed in hundredths of a frame per character, so 300
// shows one character every three frames), never more than end. A speed of 0 or less shows the
// whole range at the first step. Strips run from the left edge of character start to the right
// edge of the last character shown, from the widths of the line's characters.
class TFontBufReveal {
public:
    struct Strip {
        int32_t left = 0;
        int32_t right = 0;  // exclusive; left == right when nothing shows yet
    };

    // widths: the advance of every character of the line (at least end values are expected;
    // missing ones count as 0).
    void Start(std::vector<int32_t> widths, int32_t start, int32_t end, int32_t speed);
    // Advances by frames (negative counts as 0) and answers the strip to show.
    Strip Step(int32_t frames);
    // Shows the whole range at once (a cut).
    Strip Finish();

    bool Done() const { return shown_ >= end_; }
    int32_t Shown() const { return shown_; }
    int32_t Start() const { return start_; }
    int32_t End() const { return end_; }

private:
    int32_t EdgeOf(int32_t index) const;
    Strip Current() const { return Strip{EdgeOf(start_), EdgeOf(shown_)}; }

    std::vector<int32_t> widths_;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t shown_ = 0;
    int32_t speed_ = 0;
    int64_t counter_ = 0;
};
