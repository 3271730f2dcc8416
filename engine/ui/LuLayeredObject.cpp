/*
 * Keeps a tree of non-owning parent and child pointers, where AddChild and RemoveChild keep
 * parent_ and children_ in step and announce each change through DispatchEvent, so ancestors see
 * attach and detach too. DispatchEvent runs capturing listeners from the root down, then the
 * target, then bubbling listeners from the parent up. Broadcast instead walks the whole subtree,
 * and both stop at the first listener that reports it ran.
 */
#include "engine/ui/LuLayeredObject.h"

#include <algorithm>

// Unlinking from the parent happens first, so the detaching event still reaches the old ancestors;
// the loop then ends because each RemoveChild shrinks children_ from the back.
LuLayeredObject::~LuLayeredObject() {
    if (parent_) parent_->RemoveChild(this);
    while (!children_.empty()) RemoveChild(children_.back());
}

int32_t LuLayeredObject::ChildIndex(const LuLayeredObject* child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : static_cast<int32_t>(it - children_.begin());
}

void LuLayeredObject::SendLifecycleEvent(int32_t type) {
    LuEvent event(type);
    DispatchEvent(&event);
}

LuLayeredObject* LuLayeredObject::AddChild(LuLayeredObject* child) {
    // A null or self argument is handed back unchanged, and no event is sent.
    if (!child || child == this) return child;
    // Reparenting: the old parent removes the child first, so it gets a detaching event before the
    // attached one.
    if (child->parent_ && child->parent_ != this) child->parent_->RemoveChild(child);
    // A child that is already present is neither duplicated nor sent a second attached event.
    if (ChildIndex(child) >= 0) return child;
    children_.push_back(child);
    child->parent_ = this;
    // The event is sent after the link is made, so it bubbles through the new ancestors.
    child->SendLifecycleEvent(LuEventType::kAttached);
    return child;
}

void LuLayeredObject::RemoveChild(LuLayeredObject* child) {
    if (!child || child->parent_ != this || ChildIndex(child) < 0) return;
    child->SendLifecycleEvent(LuEventType::kDetaching);
    // A listener of the detaching event may already have moved the child.
    int32_t index = ChildIndex(child);
    if (index >= 0) children_.erase(children_.begin() + index);
    // The pointer is cleared only if no listener has given the child another parent meanwhile.
    if (child->parent_ == this) child->parent_ = nullptr;
}

void LuLayeredObject::SetChildIndex(LuLayeredObject* child, int32_t index) {
    int32_t from = ChildIndex(child);
    if (from < 0) return;
    int32_t last = static_cast<int32_t>(children_.size()) - 1;
    // With three children, an index of 7 becomes 2 and a negative index becomes 0. For [A,B,C],
    // moving A to 2 erases it to [B,C] and then inserts it at 2, giving [B,C,A].
    int32_t to = std::clamp(index, 0, last);
    if (to == from) return;
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + to, child);
}

bool LuLayeredObject::DispatchEvent(LuEvent* event) {
    if (!event) return false;
    event->target = this;
    std::vector<LuLayeredObject*> ancestors;  // parent first, root last
    // The chain is collected before any listener runs, so a listener that reparents objects does
    // not change this walk.
    for (LuLayeredObject* p = parent_; p; p = p->parent_) ancestors.push_back(p);

    if (event->capturePhase && !ancestors.empty()) {
        // Reverse order visits the root first; the true flag picks the capturing listeners.
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            if ((*it)->RunListener(event, true, LuEventPhase::kCapturing)) return true;
        }
    }
    if (RunListener(event, false, LuEventPhase::kAtTarget)) return true;
    if (event->bubblePhase) {
        for (LuLayeredObject* a : ancestors) {
            if (a->RunListener(event, false, LuEventPhase::kBubbling)) return true;
        }
    }
    return false;
}

bool LuLayeredObject::BroadcastAtTarget(LuEvent* event) {
    if (RunListener(event, false, LuEventPhase::kAtTarget)) return true;
    // A copy: listeners may change the child list while the walk runs.
    std::vector<LuLayeredObject*> kids = children_;
    for (LuLayeredObject* c : kids) {
        if (c->BroadcastAtTarget(event)) return true;
    }
    return false;
}

// Children are walked before the object itself, so the deepest descendants bubble first.
bool LuLayeredObject::BroadcastBubbling(LuEvent* event) {
    std::vector<LuLayeredObject*> kids = children_;
    for (LuLayeredObject* c : kids) {
        if (c->BroadcastBubbling(event)) return true;
    }
    return RunListener(event, false, LuEventPhase::kBubbling);
}

bool LuLayeredObject::Broadcast(LuEvent* event) {
    if (!event) return false;
    // The target stays the object Broadcast was called on for every visited descendant.
    event->target = this;
    if (BroadcastAtTarget(event)) return true;
    if (event->bubblePhase) return BroadcastBubbling(event);
    return false;
}
