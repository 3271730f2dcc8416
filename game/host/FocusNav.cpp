#include "game/host/FocusNav.h"

#include <cmath>
#include <limits>

#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuStdPanel.h"
#include "game/host/TUnitHost.h"

namespace focus_nav {

namespace {
// The unit step of each direction, 0 up then clockwise (y grows downwards).
constexpr int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// How much a pixel across the direction counts against a pixel along it: buttons in the row or
// column pointed at win over nearer ones off to the side.
constexpr double kAcrossWeight = 2.0;
}  // namespace

int32_t Nearest(const std::vector<Box>& boxes, int32_t from, int32_t direction)
{
    if (from < 0 || from >= static_cast<int32_t>(boxes.size()) || direction < 0 || direction > 7)
        return -1;
    const double length = std::hypot(kStepX[direction], kStepY[direction]);
    const double ux = kStepX[direction] / length, uy = kStepY[direction] / length;
    // Centres are doubled so that odd sizes stay exact.
    auto centreX = [](const Box& b) { return 2.0 * b.x + b.width; };
    auto centreY = [](const Box& b) { return 2.0 * b.y + b.height; };
    const double fromX = centreX(boxes[static_cast<size_t>(from)]);
    const double fromY = centreY(boxes[static_cast<size_t>(from)]);
    // A button in line with this one (its middle within this one's extent across the direction,
    // or this one's middle within its) beats any that is not: the next button of a row or column
    // before a nearer one in another.
    const Box& source = boxes[static_cast<size_t>(from)];
    auto inLine = [&](const Box& b) {
        if (kStepX[direction] != 0 && kStepY[direction] != 0)
            return true;
        const bool horizontal = kStepY[direction] == 0;
        const double low1 = horizontal ? 2.0 * source.y : 2.0 * source.x;
        const double high1 = low1 + 2.0 * (horizontal ? source.height : source.width);
        const double low2 = horizontal ? 2.0 * b.y : 2.0 * b.x;
        const double high2 = low2 + 2.0 * (horizontal ? b.height : b.width);
        const double mid1 = (low1 + high1) / 2, mid2 = (low2 + high2) / 2;
        return (mid2 >= low1 && mid2 <= high1) || (mid1 >= low2 && mid1 <= high2);
    };
    int32_t best = -1;
    bool bestInLine = false;
    double bestScore = std::numeric_limits<double>::max();
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (static_cast<int32_t>(i) == from)
            continue;
        const double dx = centreX(boxes[i]) - fromX, dy = centreY(boxes[i]) - fromY;
        const double along = dx * ux + dy * uy;
        if (along <= 0.0)
            continue;
        // A diagonal asks for a button both ways at once (up-right: above and to the right).
        const bool diagonal = kStepX[direction] != 0 && kStepY[direction] != 0;
        if (diagonal && (dx * kStepX[direction] <= 0.0 || dy * kStepY[direction] <= 0.0))
            continue;
        const double across = std::fabs(dx * uy - dy * ux);
        const double score = along + kAcrossWeight * across;
        const bool line = inLine(boxes[i]);
        if ((line && !bestInLine) || (line == bestInLine && score < bestScore)) {
            bestScore = score;
            bestInLine = line;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

}  // namespace focus_nav

void TFocusNav::SetTargets(std::vector<LuDisplayPanel*> targets)
{
    targets_ = std::move(targets);
    focused_ = -1;
}

bool TFocusNav::Usable(const LuDisplayPanel* panel) const
{
    if (panel == nullptr)
        return false;
    if (const auto* button = dynamic_cast<const LuStdButton*>(panel); button != nullptr && !button->Enabled())
        return false;
    for (const LuDisplayPanel* p = panel; p != nullptr; p = p->ParentPanel()) {
        if (!p->IsShown())
            return false;
    }
    return true;
}

LuDisplayPanel* TFocusNav::Focused() const
{
    if (focused_ < 0 || focused_ >= static_cast<int32_t>(targets_.size()))
        return nullptr;
    LuDisplayPanel* panel = targets_[static_cast<size_t>(focused_)];
    return Usable(panel) ? panel : nullptr;
}

void TFocusNav::Focus(LuDisplayPanel* panel)
{
    for (size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i] == panel && Usable(panel)) {
            focused_ = static_cast<int32_t>(i);
            PointAt(*panel);
            return;
        }
    }
}

bool TFocusNav::Move(int32_t direction)
{
    // The usable targets' boxes; the focus, if still usable, among them.
    std::vector<focus_nav::Box> boxes;
    std::vector<int32_t> index;
    int32_t from = -1;
    for (size_t i = 0; i < targets_.size(); ++i) {
        LuDisplayPanel* panel = targets_[i];
        if (!Usable(panel))
            continue;
        int32_t x = 0, y = 0;
        panel->LocalToScreen(x, y);
        if (static_cast<int32_t>(i) == focused_)
            from = static_cast<int32_t>(boxes.size());
        boxes.push_back({x, y, panel->Width(), panel->Height()});
        index.push_back(static_cast<int32_t>(i));
    }
    if (boxes.empty())
        return false;
    const int32_t next = from < 0 ? 0 : focus_nav::Nearest(boxes, from, direction);
    if (next < 0)
        return false;
    focused_ = index[static_cast<size_t>(next)];
    PointAt(*targets_[static_cast<size_t>(focused_)]);
    return true;
}

bool TFocusNav::Activate()
{
    LuDisplayPanel* panel = Focused();
    return panel != nullptr && Click(*panel);
}

bool TFocusNav::Click(LuDisplayPanel& panel)
{
    LuStdPanel* root = host_.RootPanel();
    if (root == nullptr || !Usable(&panel))
        return false;
    int32_t x = panel.Width() / 2, y = panel.Height() / 2;
    panel.LocalToScreen(x, y);
    root->MouseMove(0, x, y);
    root->MouseDown(0, 0, x, y);
    root->MouseUp(0, 0, x, y);
    return true;
}

// The pointer goes to the middle of the button; the move comes back as mouse input, so the
// button takes its hover look and its enter listeners run as under the mouse.
void TFocusNav::PointAt(LuDisplayPanel& panel)
{
    int32_t x = panel.Width() / 2, y = panel.Height() / 2;
    panel.LocalToScreen(x, y);
    host_.MovePointer(x, y);
}
