/*
 * Stores an object's listeners, at most one per event type and capture flag, and dispatches an
 * event to the first matching one at that object only. Running a listener stamps the phase and
 * current target onto the event before the handler sees it.
 */
#include "engine/ui/LuEventListener.h"

#include <algorithm>

#include "engine/ui/LuLayeredObject.h"

bool LuEventDispatcher::DispatchEvent(LuEvent* event) {
    if (!event) return false;
    // The target is null when this dispatcher is not also a LuLayeredObject.
    event->target = dynamic_cast<LuLayeredObject*>(this);
    return RunListener(event, false, LuEventPhase::kAtTarget);
}

void LuEventDispatcher::AddListener(std::unique_ptr<LuEventListenerBase> listener) {
    if (!listener) return;
    // Removing first keeps the rule of at most one listener per type and capture flag, so a second
    // Listen for the same pair replaces the first.
    RemoveListener(listener->type, listener->capture);
    listeners_.push_back(std::shared_ptr<LuEventListenerBase>(std::move(listener)));
}

bool LuEventDispatcher::RemoveListener(int32_t type, bool capture) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const auto& l) { return l->type == type && l->capture == capture; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

bool LuEventDispatcher::HasListener(int32_t type, bool capture) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const auto& l) { return l->type == type && l->capture == capture; });
}

bool LuEventDispatcher::RunListener(LuEvent* event, bool capture, int32_t phase) {
    for (const auto& l : listeners_) {
        if (l->type != event->type || l->capture != capture) continue;
        // The local copy keeps the listener alive if its handler replaces or removes it. The loop
        // returns right after Handle, so the iterator is never touched again once the vector may
        // have changed.
        std::shared_ptr<LuEventListenerBase> keep = l;
        event->phase = phase;
        event->currentTarget = dynamic_cast<LuLayeredObject*>(this);
        bool flag = false;
        keep->Handle(event, &flag);
        return true;
    }
    return false;
}
