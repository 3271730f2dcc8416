/*
 * Carries out state changes, input routing, invalidation and painting for a tree of display
 * panels. Input entry points are called on a root with local coordinates; each panel tries its
 * children from last to first, so later children are in front, and then dispatches its own event
 * if it takes that input. A mouse down writes the capturing panel into capture_ on each display
 * panel of the tree, so any panel that later gets a move or an up forwards it to the captured one
 * through screen coordinates. Invalidation marks a rectangle in the dirty set here, pushes clipped
 * copies down into overlapping children and up through ancestors, and painting later collects and
 * clears those sets. Listeners run during routing may destroy panels, so routing keeps weak
 * references to life_ and stops once they expire.
 */
#include "engine/ui/LuDisplayPanel.h"

#include <algorithm>

LuDisplayPanel::LuDisplayPanel() = default;

LuDisplayPanel::~LuDisplayPanel() {
    // Going through RemoveChildPanel lets the parent drop its hover and capture pointers to this
    // panel before it is gone.
    if (LuDisplayPanel* p = ParentPanel()) p->RemoveChildPanel(this);
    // The children outlive this panel as roots; a capture or hover may point at what goes away.
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->SetCaptureTree(nullptr);
    }
    hover_ = nullptr;
}

// ---- small helpers ----

LuDisplayPanel* LuDisplayPanel::ChildPanelAt(size_t index) const {
    // Null for an index past the end; otherwise whatever the child's AsDisplayPanel gives, so each
    // caller checks for null.
    return index < children().size() ? children()[index]->AsDisplayPanel() : nullptr;
}

LuDisplayPanel* LuDisplayPanel::ParentPanel() const { return parent() ? parent()->AsDisplayPanel() : nullptr; }

// Climbs while the parent is a display panel; a panel with no such parent is its own top.
LuDisplayPanel* LuDisplayPanel::TopPanel() {
    LuDisplayPanel* top = this;
    while (LuDisplayPanel* p = top->ParentPanel()) top = p;
    return top;
}

// Walks up from panel through parent() and answers true on meeting this panel, so a panel counts
// as inside its own subtree and a null panel gives false.
bool LuDisplayPanel::IsInSubtree(const LuDisplayPanel* panel) const {
    for (const LuLayeredObject* o = panel; o; o = o->parent()) {
        if (o == this) return true;
    }
    return false;
}

// The last shown child in child order, the one drawn on top and the one that gets keys first.
LuDisplayPanel* LuDisplayPanel::FrontChild() const {
    for (size_t i = children().size(); i-- > 0;) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (c && c->IsShown()) return c;
    }
    return nullptr;
}

LuDisplayPanel* LuDisplayPanel::HitChild(int32_t x, int32_t y) {
    for (size_t i = children().size(); i-- > 0;) {
        LuDisplayPanel* c = ChildPanelAt(i);
        // The point is moved into the child's coordinates, and needMouseControl set to true skips
        // children without mouse control or transparent there.
        if (c && c->HitTest(x - c->x_, y - c->y_, true)) return c;
    }
    return nullptr;
}

bool LuDisplayPanel::SendEvent(int32_t type) {
    LuEvent event(type);
    return DispatchEvent(&event);
}

// Adds the position of this panel and of each display-panel ancestor. Example: a panel at (10, 5)
// inside a root at (100, 50) turns local (2, 3) into (112, 58).
void LuDisplayPanel::LocalToScreen(int32_t& x, int32_t& y) const {
    for (const LuDisplayPanel* p = this; p; p = p->ParentPanel()) {
        x += p->x_;
        y += p->y_;
    }
}

// The exact inverse of LocalToScreen, subtracting the same positions.
void LuDisplayPanel::ScreenToLocal(int32_t& x, int32_t& y) const {
    for (const LuDisplayPanel* p = this; p; p = p->ParentPanel()) {
        x -= p->x_;
        y -= p->y_;
    }
}

// ---- event senders ----

bool LuDisplayPanel::FireClick() {
    LuMouseClickEvent event;
    return DispatchEvent(&event);
}

bool LuDisplayPanel::FireMouseDown(int32_t button, int32_t flags, int32_t x, int32_t y) {
    int32_t sx = x, sy = y;
    LocalToScreen(sx, sy);
    // The event carries both the local point and the screen point.
    LuMouseDownEvent event(button, flags, x, y, sx, sy);
    return DispatchEvent(&event);
}

bool LuDisplayPanel::FireMouseUp(int32_t button, int32_t flags, int32_t x, int32_t y) {
    int32_t sx = x, sy = y;
    LocalToScreen(sx, sy);
    LuMouseUpEvent event(button, flags, x, y, sx, sy);
    return DispatchEvent(&event);
}

bool LuDisplayPanel::FireMouseEnter() {
    LuMouseEnterEvent event;
    return DispatchEvent(&event);
}

bool LuDisplayPanel::FireMouseLeave() {
    LuMouseLeaveEvent event;
    return DispatchEvent(&event);
}

bool LuDisplayPanel::TickEvent() { return SendEvent(LuEventType::kTick); }

// ---- activation and visibility ----

void LuDisplayPanel::ClearCaptureIfInside() {
    // Clearing goes through the top panel so that no panel of the tree keeps routing moves and ups
    // to a panel that is leaving.
    if (capture_ && IsInSubtree(capture_)) ClearCaptureTree();
}

void LuDisplayPanel::Activate() {
    if (active_) return;
    active_ = true;
    // kActivate goes out before kShown; Deactivate sends their counterparts in the opposite order.
    SendEvent(LuEventType::kActivate);
    if (visible_) SendEvent(LuEventType::kShown);
    InvalidateAll();
    // Inside ActivateTree the front flags are recomputed once at the end rather than once per
    // panel.
    if (!batch_) UpdateFrontFromTop();
    hover_ = nullptr;
}

void LuDisplayPanel::Deactivate() {
    if (!active_) return;
    // The capture is dropped before anything else so that the events sent below cannot be routed
    // to this subtree.
    ClearCaptureIfInside();
    active_ = false;
    if (visible_) SendEvent(LuEventType::kHidden);
    SendEvent(LuEventType::kDeactivate);
    // Once inactive the panel's own invalidation does nothing, so the parent is asked to repaint
    // the area it covered.
    if (ParentPanel()) InvalidateInParent();
    if (!batch_) UpdateFrontFromTop();
    ResetInputState();
}

void LuDisplayPanel::Show() {
    if (visible_) return;
    visible_ = true;
    if (active_) {
        SendEvent(LuEventType::kShown);
        InvalidateAll();
    }
}

void LuDisplayPanel::Hide() {
    if (!visible_) return;
    ClearCaptureIfInside();
    // Leave events are sent only when no capture remains in the tree after clearing the one inside
    // this subtree.
    if (active_ && !capture_) {
        if (mouseControl_) FireMouseLeave();
        if (hover_ && hover_->mouseControl_) hover_->LeaveAll();
        hover_ = nullptr;
    }
    visible_ = false;
    if (active_) {
        SendEvent(LuEventType::kHidden);
        // Not shown any more, the panel can only have its former area repainted by its parent.
        if (ParentPanel()) InvalidateInParent();
    }
    ResetInputState();
}

void LuDisplayPanel::ActivateTree() {
    // batch_ makes Activate skip UpdateFrontFromTop; parents are activated before their children.
    batch_ = true;
    Activate();
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->ActivateTree();
    }
    if (LuDisplayPanel* p = ParentPanel()) {
        p->UpdateFrontFromTop();
    } else {
        UpdateFront();
    }
    batch_ = false;
}

// Children are deactivated before their parent, the reverse of ActivateTree.
void LuDisplayPanel::DeactivateTree() {
    batch_ = true;
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->DeactivateTree();
    }
    Deactivate();
    if (LuDisplayPanel* p = ParentPanel()) {
        p->UpdateFrontFromTop();
    } else {
        UpdateFront();
    }
    batch_ = false;
}

void LuDisplayPanel::ResetInputState() {
    hover_ = nullptr;
    capture_ = nullptr;
    pressed_ = false;
    dirty_.Clear();
    // The whole area is marked in the local dirty set directly, without invalidating ancestors.
    dirty_.Add({0, 0, width_, height_});
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->ResetInputState();
    }
}

void LuDisplayPanel::SetCaptureTree(LuDisplayPanel* panel) {
    capture_ = panel;
    // Only the capturing panel may keep pressed_ set; every other panel reached here loses it.
    if (this != panel) pressed_ = false;
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->SetCaptureTree(panel);
    }
}

void LuDisplayPanel::ClearCaptureTree() { TopPanel()->SetCaptureTree(nullptr); }

void LuDisplayPanel::AddChildPanel(LuDisplayPanel* child) {
    // Rejects null, this panel and any ancestor of this panel, each of which would make a cycle.
    if (!child || child == this || child->IsInSubtree(this)) return;
    // Going through the old parent's bookkeeping keeps its hover and capture from pointing at a
    // panel it no longer holds.
    if (LuDisplayPanel* old = child->ParentPanel(); old && old != this) old->RemoveChildPanel(child);
    AddChild(child);
    UpdateFront();
    // The new child takes this tree's capture so that its subtree forwards input the same way.
    child->SetCaptureTree(capture_);
    child->InvalidateInParent();
}

void LuDisplayPanel::RemoveChildPanel(LuDisplayPanel* child) {
    if (!child || child->parent() != this) return;
    // Invalidation and the capture check both walk the parent link, so they run before RemoveChild
    // breaks it.
    child->InvalidateInParent();
    bool captureInside = capture_ && child->IsInSubtree(capture_);
    RemoveChild(child);
    if (hover_ == child) hover_ = nullptr;
    if (captureInside) {
        // Both the remaining tree and the detached child's own subtree lose the capture.
        ClearCaptureTree();
        child->SetCaptureTree(nullptr);
    }
    UpdateFront();
}

// ---- front flags ----

void LuDisplayPanel::UpdateFront() {
    // An inactive panel leaves its children's front flags unchanged.
    if (!active_) return;
    LuDisplayPanel* frontChild = FrontChild();
    for (size_t i = 0; i < children().size(); ++i) {
        LuDisplayPanel* c = ChildPanelAt(i);
        // Shown children other than the front one lose the flag, with their own subtrees, and get
        // kNotFront; hidden children keep theirs.
        if (!c || c == frontChild || !c->IsShown() || !c->front_) continue;
        c->front_ = false;
        c->UpdateFront();
        c->SendEvent(LuEventType::kNotFront);
    }
    if (!frontChild) return;
    // The front child inherits this panel's flag; when it is already equal only its own subtree is
    // brought up to date.
    if (frontChild->front_ != front_) {
        frontChild->front_ = front_;
        frontChild->UpdateFront();
        frontChild->SendEvent(front_ ? LuEventType::kFront : LuEventType::kNotFront);
    } else {
        frontChild->UpdateFront();
    }
}

void LuDisplayPanel::UpdateFrontFromTop() { TopPanel()->UpdateFront(); }

// ---- geometry and cells ----

namespace {

int32_t WithinCoordinateLimit(int32_t value) {
    // Example: 5000000 becomes 1048576 and -5000000 becomes -1048576.
    return std::clamp(value, -LuDisplayPanel::kCoordinateLimit, LuDisplayPanel::kCoordinateLimit);
}

}  // namespace

void LuDisplayPanel::SetPosition(int32_t x, int32_t y) {
    x = WithinCoordinateLimit(x);
    y = WithinCoordinateLimit(y);
    // Compared after clamping, so a request beyond the limit that clamps to the current position
    // changes nothing.
    if (x == x_ && y == y_) return;
    // The old area is repainted in the parent first, then the new one through InvalidateAll.
    if (ParentPanel()) InvalidateInParent();
    x_ = x;
    y_ = y;
    InvalidateAll();
}

void LuDisplayPanel::SetSize(int32_t width, int32_t height) {
    width = WithinCoordinateLimit(width);
    height = WithinCoordinateLimit(height);
    if (width == width_ && height == height_) return;
    if (ParentPanel()) InvalidateInParent();
    width_ = width;
    height_ = height;
    InvalidateAll();
}

void LuDisplayPanel::SetImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    imageRect_ = {x, y, width, height};
    if (autoSize_ && HasImage()) SizeToCell();
    InvalidateAll();
}

// Without a rectangle in force the picture is treated as 1 wide and numBlock_ high, so CellHeight
// is 1; with numBlock_ 4 that gives height 4 and cells 1 high.
int32_t LuDisplayPanel::ImageX() const { return imageRect_.InForce() ? imageRect_.x : 0; }
int32_t LuDisplayPanel::ImageY() const { return imageRect_.InForce() ? imageRect_.y : 0; }
int32_t LuDisplayPanel::ImageWidth() const { return imageRect_.InForce() ? imageRect_.width : 1; }
int32_t LuDisplayPanel::ImageHeight() const { return imageRect_.InForce() ? imageRect_.height : numBlock_; }

// Resizing goes through SetSize so that an area the panel no longer covers is repainted too.
void LuDisplayPanel::SizeToCell() { SetSize(ImageWidth(), ImageHeight() / numBlock_); }

void LuDisplayPanel::SetNumBlock(int32_t n) {
    // Counts below 1 are ignored, which keeps each division by numBlock_ away from zero.
    if (n < 1) return;
    numBlock_ = n;
    // Example: five cells showing index 4, then set to three, now show index 2.
    if (blockIndex_ >= n) SetBlockIndex(n - 1);
    if (autoSize_ && HasImage()) SizeToCell();
    InvalidateAll();
}

void LuDisplayPanel::SetBlockIndex(int32_t index) {
    // Out-of-range indexes are ignored rather than clamped.
    if (index < 0 || index >= numBlock_ || index == blockIndex_) return;
    blockIndex_ = index;
    InvalidateAll();
}

void LuDisplayPanel::SetAutoSize(bool on) {
    if (on == autoSize_) return;
    autoSize_ = on;
    // Turning auto size off keeps the current size.
    if (on && HasImage()) SizeToCell();
}

// ---- hit testing ----

bool LuDisplayPanel::IsTransparentAt(int32_t, int32_t) { return false; }

// x and y are local; without needMouseControl any point inside the rectangle counts, and with it a
// hit child counts even where this panel is transparent.
bool LuDisplayPanel::HitTest(int32_t x, int32_t y, bool needMouseControl) {
    if (!IsShown()) return false;
    if (needMouseControl && !mouseControl_) return false;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    if (!needMouseControl) return true;
    if (HitChild(x, y)) return true;
    return !IsTransparentAt(x, y);
}

// ---- input routing ----

bool LuDisplayPanel::MouseMove(int32_t buttons, int32_t x, int32_t y) {
    if (!IsShown()) return false;
    // Captured input goes to the target through screen coordinates, whatever the point; the
    // captured panel itself skips hover and child routing below.
    if (capture_ && capture_ != this) {
        LuDisplayPanel* target = capture_;
        int32_t cx = x, cy = y;
        LocalToScreen(cx, cy);
        target->ScreenToLocal(cx, cy);
        return target->MouseMove(buttons, cx, cy);
    }
    if (!capture_) {
        LuDisplayPanel* hit = HitChild(x, y);
        if (hit != hover_) {
            std::weak_ptr<char> self = life_;
            std::weak_ptr<char> target = hit ? hit->life_ : std::weak_ptr<char>();
            LuDisplayPanel* old = hover_;
            hover_ = hit;
            // The old hover chain gets its leave events before the newly hit child gets its enter
            // events.
            if (old && old->mouseControl_) old->LeaveAll();
            // A leave listener may have destroyed or moved this panel or the one now hit.
            if (self.expired()) return true;
            if (hit && (target.expired() || HitChild(x, y) != hit)) {
                // A destroyed child that is still recorded as hover is cleared so no dangling
                // pointer stays behind.
                if (target.expired() && hover_ == hit) hover_ = nullptr;
                return true;
            }
            if (hit) hit->UpdateHover(x - hit->x_, y - hit->y_);
            // Enter listeners may have done the same, so the checks repeat before the move goes
            // down into the child.
            if (self.expired() || (hit && (target.expired() || HitChild(x, y) != hit))) return true;
        }
        if (hit && hit->MouseMove(buttons, x - hit->x_, y - hit->y_)) return true;
    }
    // A panel with mouse control dispatches the move and answers true even when no listener acted
    // on it.
    if (!mouseControl_) return false;
    int32_t sx = x, sy = y;
    LocalToScreen(sx, sy);
    LuMouseMoveEvent event(buttons, x, y, sx, sy);
    DispatchEvent(&event);
    return true;
}

bool LuDisplayPanel::MouseDown(int32_t button, int32_t flags, int32_t x, int32_t y) {
    if (!IsShown()) return false;
    for (size_t i = children().size(); i-- > 0;) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (!c || !c->IsShown()) continue;
        // Children are chosen by their rectangle alone; a child that answers false lets the next
        // one behind, and then this panel, take the press.
        if (x >= c->x_ && y >= c->y_ && x < c->x_ + c->width_ && y < c->y_ + c->height_ &&
            c->MouseDown(button, flags, x - c->x_, y - c->y_)) {
            return true;
        }
    }
    if (!mouseControl_ || IsTransparentAt(x, y)) return false;
    // The taker becomes the capture of the whole tree; only button 0 marks it pressed, yet any
    // button is consumed.
    TopPanel()->SetCaptureTree(this);
    if (button == 0) pressed_ = true;
    FireMouseDown(button, flags, x, y);
    return true;
}

void LuDisplayPanel::FireUpAndClick(int32_t button, int32_t flags, int32_t x, int32_t y, bool wasPressed) {
    std::weak_ptr<char> self = life_;
    FireMouseUp(button, flags, x, y);
    // An up listener that destroyed or hid the panel takes its click with it.
    if (self.expired() || !IsShown()) return;
    // The click needs the press to have started here and the release inside the rectangle.
    // Example: with width 40, an up at x 39 clicks and one at x 40 does not.
    if (wasPressed && x >= 0 && y >= 0 && x < width_ && y < height_) FireClick();
}

bool LuDisplayPanel::MouseUp(int32_t button, int32_t flags, int32_t x, int32_t y) {
    if (!IsShown()) return false;
    if (capture_ && capture_ != this) {
        LuDisplayPanel* target = capture_;
        bool handled = false;
        // An inactive capture target cannot take the up, so the capture is simply dropped.
        if (!target->active_) {
            ClearCaptureTree();
        } else {
            int32_t cx = x, cy = y;
            LocalToScreen(cx, cy);
            target->ScreenToLocal(cx, cy);
            std::weak_ptr<char> self = life_;
            handled = target->MouseUp(button, flags, cx, cy);
            if (self.expired()) return handled;
        }
        // With the capture gone a move at the same point brings hover back up to date; flags are
        // passed as its buttons.
        if (IsShown()) MouseMove(flags, x, y);
        return handled;
    }
    if (capture_ == this) {
        // pressed_ and the capture are cleared before listeners run, so they see the button as
        // released.
        bool wasPressed = pressed_;
        pressed_ = false;
        ClearCaptureTree();
        if (IsShown() && mouseControl_) FireUpAndClick(button, flags, x, y, wasPressed);
        return true;
    }
    // Without a capture the up is routed the same way as a down.
    for (size_t i = children().size(); i-- > 0;) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (!c || !c->IsShown()) continue;
        if (x >= c->x_ && y >= c->y_ && x < c->x_ + c->width_ && y < c->y_ + c->height_ &&
            c->MouseUp(button, flags, x - c->x_, y - c->y_)) {
            return true;
        }
    }
    if (!mouseControl_ || IsTransparentAt(x, y)) return false;
    bool wasPressed = pressed_;
    pressed_ = false;
    FireUpAndClick(button, flags, x, y, wasPressed);
    return true;
}

bool LuDisplayPanel::MouseWheel(int32_t delta, int32_t keys, int32_t x, int32_t y, bool* handled) {
    bool localFlag = false;
    // One flag is shared by the whole traversal through the pointer; a local one stands in when
    // the caller passes null.
    if (!handled) handled = &localFlag;
    if (!IsShown()) return false;
    // Children are not clipped to their rectangles here; the point is only offset, and traversal
    // stops once a listener sets the flag.
    for (size_t i = children().size(); i-- > 0 && !*handled;) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->MouseWheel(delta, keys, x - c->x_, y - c->y_, handled);
    }
    if (!*handled && mouseControl_) {
        LuMouseWheelEvent event(delta, keys, handled, x, y);
        DispatchEvent(&event);
    }
    // Answers what the flag holds, not whether any panel dispatched an event.
    return *handled;
}

bool LuDisplayPanel::KeyPress(int32_t character) {
    if (!IsShown()) return false;
    // Keys follow the chain of front children with no hit testing; the first panel with key
    // control consumes them.
    if (LuDisplayPanel* front = FrontChild(); front && front->KeyPress(character)) return true;
    if (!keyControl_) return false;
    LuKeyPressEvent event(character);
    DispatchEvent(&event);
    return true;
}

bool LuDisplayPanel::KeyDown(int32_t code, int32_t flags) {
    if (!IsShown()) return false;
    if (LuDisplayPanel* front = FrontChild(); front && front->KeyDown(code, flags)) return true;
    if (!keyControl_) return false;
    LuKeyDownEvent event(code, flags);
    DispatchEvent(&event);
    return true;
}

bool LuDisplayPanel::KeyUp(int32_t code, int32_t flags) {
    if (!IsShown()) return false;
    if (LuDisplayPanel* front = FrontChild(); front && front->KeyUp(code, flags)) return true;
    if (!keyControl_) return false;
    LuKeyUpEvent event(code, flags);
    DispatchEvent(&event);
    return true;
}

void LuDisplayPanel::UpdateHover(int32_t x, int32_t y) {
    LuDisplayPanel* p = this;
    // Walks down the hover chain with x and y local to p, sending enter events to panels with
    // mouse control; it stops at a capture, a hidden panel, a hover that has not changed, or a
    // child without mouse control.
    while (p && p->visible_ && !p->capture_) {
        if (p->mouseControl_) {
            std::weak_ptr<char> alive = p->life_;
            p->FireMouseEnter();
            if (alive.expired()) break;  // the enter listener destroyed the panel
        }
        LuDisplayPanel* hit = p->HitChild(x, y);
        if (hit == p->hover_) break;
        p->hover_ = hit;
        if (!hit || !hit->mouseControl_) break;
        x -= hit->x_;
        y -= hit->y_;
        p = hit;
    }
}

void LuDisplayPanel::LeaveAll() {
    // The leave goes out here before the panels below it in the hover chain, each of which has its
    // hover cleared.
    if (mouseControl_) {
        std::weak_ptr<char> self = life_;
        FireMouseLeave();
        if (self.expired()) return;  // the leave listener destroyed the panel
    }
    LuDisplayPanel* h = hover_;
    hover_ = nullptr;
    if (h) h->LeaveAll();
}

void LuDisplayPanel::Tick() {
    // Only activity is checked; visibility is left to TickEvent, and children tick before their
    // parent.
    if (!active_) return;
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->Tick();
    }
    TickEvent();
}

// ---- invalidation ----

void LuDisplayPanel::MarkHere(const LuRect& rect, const LuDisplayPanel* skip) {
    // rect is local. Each child except skip gets the overlapping part in its own coordinates;
    // example: rect (0, 0, 50, 50) and a 40 by 40 child at (30, 20) give (0, 0, 20, 30).
    dirty_.Add(rect);
    for (size_t i = 0; i < children().size(); ++i) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (!c || c == skip) continue;
        LuRect r = rect;
        r.Offset(-c->x_, -c->y_);
        r = LuIntersect(r, {0, 0, c->width_, c->height_});
        if (!r.IsEmpty()) c->InvalidateDown(r);
    }
    // Each panel reached sends its own kInvalidate, so one call can send many.
    SendEvent(LuEventType::kInvalidate);
}

void LuDisplayPanel::InvalidateDown(const LuRect& rect) {
    // Hidden subtrees are not marked.
    if (IsShown()) MarkHere(rect, nullptr);
}

void LuDisplayPanel::InvalidateUp(const LuRect& rect) {
    LuDisplayPanel* p = ParentPanel();
    if (!p) return;
    LuRect r = rect;
    // Moved into the parent's coordinates and clipped there; a root passes nothing up.
    r.Offset(x_, y_);
    r = LuIntersect(r, {0, 0, p->width_, p->height_});
    if (!r.IsEmpty()) p->InvalidateFromChild(this, r);
}

void LuDisplayPanel::InvalidateFromChild(const LuDisplayPanel* child, const LuRect& rect) {
    if (!IsShown()) return;
    // The child that raised the area is skipped because it has already been marked.
    MarkHere(rect, child);
    InvalidateUp(rect);
}

void LuDisplayPanel::InvalidateRect(const LuRect& rect) {
    if (!IsShown()) return;
    // The rectangle is clipped to the panel, and nothing happens when it is empty or the panel is
    // not shown.
    LuRect r = LuIntersect(rect, {0, 0, width_, height_});
    if (r.IsEmpty()) return;
    MarkHere(r, nullptr);
    InvalidateUp(r);
}

// Takes edges, not a corner and a size.
void LuDisplayPanel::InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    InvalidateRect(LuRect{left, top, right, bottom});
}

void LuDisplayPanel::InvalidateAll() { InvalidateRect(LuRect{0, 0, width_, height_}); }

void LuDisplayPanel::InvalidateInParent() { InvalidateUp({0, 0, width_, height_}); }

// ---- painting ----

bool LuDisplayPanel::DrawContent(LuBaseImage*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }

bool LuDisplayPanel::PaintOwn(LuBaseImage&, int32_t, int32_t, const LuRect&) { return true; }

bool LuDisplayPanel::Paint(LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                           int32_t height) {
    // A hidden panel or an empty area counts as drawn.
    if (!IsShown()) return true;
    LuRect area = LuIntersect({x, y, x + width, y + height}, {0, 0, width_, height_});
    if (area.IsEmpty()) return true;

    // What opaque children cover need not be drawn here (only whole-width or whole-height cuts, as
    // the single-rectangle subtraction of a rectangle set does).
    LuRectSet ownSet;
    ownSet.Add(area);
    for (size_t i = 0; i < children().size() && !ownSet.IsEmpty(); ++i) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (c && c->IsShown() && c->IsOpaqueCover()) ownSet.Subtract(c->Rect());
    }
    bool ok = true;
    if (!ownSet.IsEmpty()) {
        const LuRect& own = ownSet[0];
        ok = PaintOwn(dest, destX + own.left, destY + own.top, own);
    }
    // Only the requested area is taken off the dirty set; dirt outside it remains.
    dirty_.Subtract(area);

    // Children are drawn in child order, so later ones land on top; each gets the same area in its
    // own coordinates and clips it to itself.
    for (size_t i = 0; i < children().size(); ++i) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (!c || !c->IsShown()) continue;
        if (!c->Paint(dest, destX + c->x_, destY + c->y_, area.left - c->x_, area.top - c->y_, area.Width(),
                      area.Height())) {
            ok = false;
        }
    }
    // False when the panel itself or any child failed to draw.
    return ok;
}

bool LuDisplayPanel::PaintAll(LuBaseImage& dest) {
    // The panel's own position is used as its origin, so dest is taken to be in the parent's
    // coordinates.
    bool ok = Paint(dest, x_, y_, 0, 0, width_, height_);
    ClearDirty();
    return ok;
}

void LuDisplayPanel::CollectDirty(LuRectSet& out) {
    // A hidden panel leaves out as the caller passed it; otherwise out is replaced, not added to.
    if (!IsShown()) return;
    out.Clear();
    for (size_t i = children().size(); i-- > 0;) {
        LuDisplayPanel* c = ChildPanelAt(i);
        if (!c || !c->IsShown()) continue;
        LuRectSet childSet;
        c->CollectDirty(childSet);
        childSet.Offset(c->x_, c->y_);
        if (!childSet.IsEmpty()) out.AddSet(childSet);
    }
    out.AddSet(dirty_);
    out.ClipTo({0, 0, width_, height_});
}

bool LuDisplayPanel::DrawDirty(LuBaseImage& dest, int32_t destX, int32_t destY) {
    LuRectSet set;
    CollectDirty(set);
    bool ok = true;
    // Each dirty rectangle is repainted through Paint, so the children under it are redrawn as
    // well.
    for (const LuRect& r : set) {
        if (!Paint(dest, destX, destY, r.left, r.top, r.Width(), r.Height())) ok = false;
    }
    // Dirty sets are cleared through the whole subtree, hidden panels included.
    ClearDirty();
    return ok;
}

void LuDisplayPanel::ClearDirty() {
    dirty_.Clear();
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i)) c->ClearDirty();
    }
}

bool LuDisplayPanel::HasDirty() const {
    // Looks at each panel's own set, whether shown or not.
    if (!dirty_.IsEmpty()) return true;
    for (size_t i = 0; i < children().size(); ++i) {
        if (LuDisplayPanel* c = ChildPanelAt(i); c && c->HasDirty()) return true;
    }
    return false;
}
