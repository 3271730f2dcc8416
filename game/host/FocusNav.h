// Keyboard and pad focus over a screen's buttons: a direction moves the focus to the nearest
// shown, enabled button that way, the pointer follows the focus (so the button shows its hover
// look as under the mouse), and confirm presses the focused button as a click on it would.
#pragma once

#include <cstdint>
#include <vector>

class LuDisplayPanel;
class TUnitHost;

namespace focus_nav {

// A button's rectangle on the screen.
struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The box nearest to boxes[from] in the direction (0 up, then clockwise to 7 up-left, as the input
// unit gives it). Only boxes whose middle lies that way count (for a diagonal, that way on both
// axes); a box in line (in the same row or column) beats one that is not; then the distance along
// the direction weighs less than the distance across it, and the earlier box wins a tie. -1 when
// there is none (or from or the direction is out of range).
int32_t Nearest(const std::vector<Box>& boxes, int32_t from, int32_t direction);

}  // namespace focus_nav

class TFocusNav {
public:
    explicit TFocusNav(TUnitHost& host) : host_(host) {}

    // The screen's buttons in screen order; hidden or disabled ones are passed over each time.
    // The focus is dropped.
    void SetTargets(std::vector<LuDisplayPanel*> targets);
    // The focused button (null: none, or it was hidden or disabled since).
    LuDisplayPanel* Focused() const;
    void Clear() { focused_ = -1; }
    // Focuses a target (no-op when it is not one that can take the focus) and points at it.
    void Focus(LuDisplayPanel* panel);

    // Moves the focus that way; without a focus the first usable target takes it. True when the
    // focus moved.
    bool Move(int32_t direction);
    // Clicks the focused button; false when there is none.
    bool Activate();
    // A left click in the middle of the panel through the host's root panel, as the mouse gives
    // one: the same listeners run in the same order. False when the panel is not shown.
    bool Click(LuDisplayPanel& panel);

private:
    bool Usable(const LuDisplayPanel* panel) const;
    void PointAt(LuDisplayPanel& panel);

    TUnitHost& host_;
    std::vector<LuDisplayPanel*> targets_;
    int32_t focused_ = -1;
};
