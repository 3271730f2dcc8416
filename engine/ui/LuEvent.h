// Panels, events and forms: the event classes that travel through the panel tree.
#pragma once

#include <cstdint>

class LuLayeredObject;

// Fixed event type numbers. Units and menus bind listeners to these.
namespace LuEventType {
constexpr int32_t kActivate = 33;        // a panel became active
constexpr int32_t kDeactivate = 34;      // a panel became inactive
constexpr int32_t kAttached = 35;        // an object was attached to a parent
constexpr int32_t kDetaching = 36;       // an object is being detached from its parent
constexpr int32_t kInvalidate = 52;      // a panel marked an area for repainting
constexpr int32_t kKeyPress = 0x1001;
constexpr int32_t kKeyDown = 0x1002;
constexpr int32_t kKeyUp = 0x1003;
constexpr int32_t kMouseClick = 0x1011;
constexpr int32_t kMouseMove = 0x1012;
constexpr int32_t kMouseDown = 0x1013;
constexpr int32_t kMouseUp = 0x1014;
constexpr int32_t kMouseWheel = 0x1015;
constexpr int32_t kMouseEnter = 0x1016;
constexpr int32_t kMouseLeave = 0x1017;
constexpr int32_t kShown = 0x1021;       // active and visible now
constexpr int32_t kHidden = 0x1022;      // no longer shown
constexpr int32_t kFront = 0x1023;       // became the front-most active child
constexpr int32_t kNotFront = 0x1024;
constexpr int32_t kTick = 0x1025;        // the per-frame tick reached the panel
}  // namespace LuEventType

// Dispatch phases.
namespace LuEventPhase {
constexpr int32_t kCapturing = 1;
constexpr int32_t kAtTarget = 2;
constexpr int32_t kBubbling = 3;
}  // namespace LuEventPhase

class LuEvent {
public:
    explicit LuEvent(int32_t type) : type(type) {}
    virtual ~LuEvent() = default;

    int32_t type;
    LuLayeredObject* target = nullptr;
    LuLayeredObject* currentTarget = nullptr;
    bool capturePhase = true;
    bool bubblePhase = false;
    int32_t phase = 0;
};

class LuKeyPressEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kKeyPress;
    explicit LuKeyPressEvent(int32_t character) : LuEvent(kType), character(character) {}
    int32_t character;
};

class LuKeyDownEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kKeyDown;
    LuKeyDownEvent(int32_t keyCode, int32_t keyFlags) : LuEvent(kType), keyCode(keyCode), keyFlags(keyFlags) {}
    int32_t keyCode;
    int32_t keyFlags;
};

class LuKeyUpEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kKeyUp;
    LuKeyUpEvent(int32_t keyCode, int32_t keyFlags) : LuEvent(kType), keyCode(keyCode), keyFlags(keyFlags) {}
    int32_t keyCode;
    int32_t keyFlags;
};

class LuMouseClickEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseClick;
    LuMouseClickEvent() : LuEvent(kType) {}
};

class LuMouseMoveEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseMove;
    LuMouseMoveEvent(int32_t buttons, int32_t x, int32_t y, int32_t screenX, int32_t screenY)
        : LuEvent(kType), buttons(buttons), x(x), y(y), screenX(screenX), screenY(screenY) {}
    int32_t buttons;
    int32_t x, y;
    int32_t screenX, screenY;
};

// Shared layout of the button-down and button-up events.
class LuMouseButtonEvent : public LuEvent {
public:
    LuMouseButtonEvent(int32_t type, int32_t button, int32_t flags, int32_t x, int32_t y, int32_t screenX,
                       int32_t screenY)
        : LuEvent(type), button(button), flags(flags), x(x), y(y), screenX(screenX), screenY(screenY) {}
    int32_t button;
    int32_t flags;
    int32_t x, y;
    int32_t screenX, screenY;
};

class LuMouseDownEvent : public LuMouseButtonEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseDown;
    LuMouseDownEvent(int32_t button, int32_t flags, int32_t x, int32_t y, int32_t screenX, int32_t screenY)
        : LuMouseButtonEvent(kType, button, flags, x, y, screenX, screenY) {}
};

class LuMouseUpEvent : public LuMouseButtonEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseUp;
    LuMouseUpEvent(int32_t button, int32_t flags, int32_t x, int32_t y, int32_t screenX, int32_t screenY)
        : LuMouseButtonEvent(kType, button, flags, x, y, screenX, screenY) {}
};

class LuMouseWheelEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseWheel;
    LuMouseWheelEvent(int32_t delta, int32_t keyState, bool* handled, int32_t x, int32_t y)
        : LuEvent(kType), delta(delta), keyState(keyState), handled(handled), x(x), y(y) {}
    int32_t delta;
    int32_t keyState;
    bool* handled;  // a listener sets *handled to keep the wheel from other panels
    int32_t x, y;
};

class LuMouseEnterEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseEnter;
    LuMouseEnterEvent() : LuEvent(kType) {}
};

class LuMouseLeaveEvent : public LuEvent {
public:
    static constexpr int32_t kType = LuEventType::kMouseLeave;
    LuMouseLeaveEvent() : LuEvent(kType) {}
};
