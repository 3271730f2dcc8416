// Panels, events and forms: listeners binding member functions to event types, and their dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/ui/LuEvent.h"
#include "engine/ui/LuUiDiagnostics.h"

class LuEventListenerBase {
public:
    LuEventListenerBase(int32_t type, bool capture) : type(type), capture(capture) {}
    virtual ~LuEventListenerBase() = default;
    // flag points at a bool owned by the dispatch; listeners may write it, the dispatch ignores it.
    virtual void Handle(LuEvent* event, bool* flag) = 0;

    int32_t type;
    bool capture;
};

// Calls owner->method(event, flag) for events of EventClass. An event of another class is reported
// and skipped (it still counts as handled for the dispatch).
template <class Owner, class EventClass>
class LuEventListener : public LuEventListenerBase {
public:
    using Method = void (Owner::*)(EventClass*, bool*);

    LuEventListener(int32_t type, Owner* owner, Method method, bool capture = false)
        : LuEventListenerBase(type, capture), owner_(owner), method_(method) {}

    void Handle(LuEvent* event, bool* flag) override {
        if constexpr (std::is_same_v<EventClass, LuEvent>) {
            if (event) (owner_->*method_)(event, flag);
        } else {
            auto* typed = dynamic_cast<EventClass*>(event);
            if (!typed) {
                LuUiDebugOut("Event Warning: Event object does not match.\n");
                return;
            }
            (owner_->*method_)(typed, flag);
        }
    }

    Owner* owner() const { return owner_; }

private:
    Owner* owner_;
    Method method_;
};

// Holds the listeners of one object; the first listener of a type and phase answers.
class LuEventDispatcher {
public:
    LuEventDispatcher() = default;
    LuEventDispatcher(const LuEventDispatcher&) = delete;
    LuEventDispatcher& operator=(const LuEventDispatcher&) = delete;
    virtual ~LuEventDispatcher() = default;

    // Dispatches at this object only (phase 2); answers whether a listener ran.
    virtual bool DispatchEvent(LuEvent* event);

    // Takes the listener over; one already present with the same type and capture flag is dropped.
    void AddListener(std::unique_ptr<LuEventListenerBase> listener);
    // Removes the listener of that type and capture flag; answers whether one was there.
    bool RemoveListener(int32_t type, bool capture = false);
    bool HasListener(int32_t type, bool capture = false) const;

    // Convenience: bind owner->method to the type (EventClass::kType when no type is given).
    template <class Owner, class EventClass>
    void Listen(int32_t type, Owner* owner, void (Owner::*method)(EventClass*, bool*), bool capture = false) {
        AddListener(std::make_unique<LuEventListener<Owner, EventClass>>(type, owner, method, capture));
    }
    template <class Owner, class EventClass>
    void Listen(Owner* owner, void (Owner::*method)(EventClass*, bool*), bool capture = false) {
        Listen(EventClass::kType, owner, method, capture);
    }

protected:
    // Runs the first listener matching the event's type and the capture flag at this object, with
    // currentTarget = this object and the given phase. Answers whether one ran.
    bool RunListener(LuEvent* event, bool capture, int32_t phase);

private:
    // Shared so that a listener replaced while it runs stays alive until it returns.
    std::vector<std::shared_ptr<LuEventListenerBase>> listeners_;
};
