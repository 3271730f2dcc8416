// Panels, events and forms: the parent/child structure with three-phase event dispatch.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/LuEventListener.h"

class LuDisplayPanel;

// Children are not owned: whoever created a child manages its lifetime. The last child is the
// front-most one.
class LuLayeredObject : public LuEventDispatcher {
public:
    LuLayeredObject() = default;
    // Detaches from the parent and removes every child (each receives the detaching event).
    ~LuLayeredObject() override;

    // Capturing listeners of the ancestors (root first), then this object, then (when the event
    // asks for it) the ancestors' bubbling listeners. Answers whether a listener ran.
    bool DispatchEvent(LuEvent* event) override;
    // Moves the child to the index (cut to the last position).
    virtual void SetChildIndex(LuLayeredObject* child, int32_t index);
    // Visits this object and its descendants depth first; stops at the first listener that runs.
    virtual bool Broadcast(LuEvent* event);

    LuLayeredObject* AddChild(LuLayeredObject* child);
    void RemoveChild(LuLayeredObject* child);

    LuLayeredObject* parent() const { return parent_; }
    const std::vector<LuLayeredObject*>& children() const { return children_; }
    int32_t ChildIndex(const LuLayeredObject* child) const;

    // Cheap downcast used throughout the panel code (children may be plain layered objects).
    virtual LuDisplayPanel* AsDisplayPanel() { return nullptr; }

private:
    bool BroadcastAtTarget(LuEvent* event);
    bool BroadcastBubbling(LuEvent* event);
    void SendLifecycleEvent(int32_t type);

    LuLayeredObject* parent_ = nullptr;
    std::vector<LuLayeredObject*> children_;
};
