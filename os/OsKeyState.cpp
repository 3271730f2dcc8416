// The buffered keyboard device on SDL: an event watch sees every key and focus event as SDL
// queues it, on the thread that pumps events.
#include "os/OsKeyState.h"

#include "os/OsInput.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace os {

uint32_t InputClockMs()
{
    return SDL_GetTicks();
}

uint32_t InputAgeMs(uint32_t nowMs, uint32_t atMs)
{
    const uint32_t age = nowMs - atMs;  // modulo 2^32: right across a wrap
    // Differences above 2^31 - 1 are taken to mean atMs lies after nowMs: now 100 and at 105 give
    // 0xFFFFFFFB, so 0; now 5 and at 0xFFFFFFFE give 7.
    return age > 0x7FFFFFFFu ? 0 : age;
}

void KeyEventBuffer::Push(const KeyEvent& event)
{
    // When full, the new event is dropped and the oldest is kept; the flag waits for the next
    // Read.
    if (count_ == kKeyEventCapacity) {
        overflow_ = true;
        return;
    }
    // Ring buffer: writes the slot after the last queued one, wrapping, e.g. first_ 30 with 3
    // queued writes slot 1.
    events_[static_cast<size_t>((first_ + count_) % kKeyEventCapacity)] = event;
    ++count_;
}

int KeyEventBuffer::Read(KeyEvent* out, int max, bool* overflow)
{
    // max is clamped to what is queued; a null out reads nothing but still reports and clears the
    // overflow flag.
    const int n = out ? std::clamp(max, 0, count_) : 0;
    for (int i = 0; i < n; ++i)
        out[i] = events_[static_cast<size_t>((first_ + i) % kKeyEventCapacity)];
    first_ = (first_ + n) % kKeyEventCapacity;
    count_ -= n;
    if (overflow)
        *overflow = overflow_;
    overflow_ = false;
    return n;
}

void KeyEventBuffer::Clear()
{
    first_ = 0;
    count_ = 0;
    overflow_ = false;
}

namespace {

// Shared between the event watch, which runs on the thread that pumps events, and the readers;
// every field is used under mutex.
struct KeyboardDevice {
    std::mutex mutex;
    bool watching = false;
    bool focused = true;  // the window starts out active
    bool acquired = false;
    KeyEventBuffer buffer;
};

KeyboardDevice& Device()
{
    static KeyboardDevice device;
    return device;
}

// Keys with no positional code, or one outside 1 .. 255, are dropped before the lock is taken.
void OnKey(KeyboardDevice& d, const SDL_KeyboardEvent& key)
{
    // Only real transitions: the device never reports the typing repeat.
    if (key.repeat)
        return;
    const int32_t code = PositionalKeyFor(key.keysym.scancode);
    if (code <= 0 || code > 255)
        return;
    std::lock_guard lock(d.mutex);
    if (d.acquired)
        d.buffer.Push(KeyEvent{code, key.type == SDL_KEYDOWN, key.timestamp});
}

void OnFocus(KeyboardDevice& d, bool focused)
{
    std::lock_guard lock(d.mutex);
    d.focused = focused;
    if (!focused) {
        // Losing the focus takes the keyboard away from the game, as a foreground device does.
        d.acquired = false;
        d.buffer.Clear();
    }
}

// Always returns 1; SDL ignores the return value of an event watch.
int SDLCALL WatchEvent(void*, SDL_Event* event) noexcept
{
    try {
        KeyboardDevice& d = Device();
        switch (event->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(d, event->key);
            break;
        case SDL_WINDOWEVENT:
            if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                OnFocus(d, true);
            else if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                OnFocus(d, false);
            break;
        default:
            break;
        }
    } catch (...) {
        // A lock failure loses one event; nothing may unwind through SDL.
    }
    return 1;
}

}  // namespace

bool StartKeyboardDevice()
{
    KeyboardDevice& d = Device();
    {
        std::lock_guard lock(d.mutex);
        if (d.watching)
            return true;
        d.watching = true;
        d.focused = true;
        d.acquired = false;
        d.buffer.Clear();
    }
    SDL_AddEventWatch(WatchEvent, nullptr);
    return true;
}

void StopKeyboardDevice()
{
    KeyboardDevice& d = Device();
    {
        std::lock_guard lock(d.mutex);
        if (!d.watching)
            return;
        d.watching = false;
        d.acquired = false;
        d.buffer.Clear();
    }
    SDL_DelEventWatch(WatchEvent, nullptr);
}

bool KeyboardDeviceAvailable()
{
    KeyboardDevice& d = Device();
    std::lock_guard lock(d.mutex);
    return d.watching;
}

bool AcquireKeyboard()
{
    KeyboardDevice& d = Device();
    std::lock_guard lock(d.mutex);
    if (!d.watching || !d.focused)
        return false;
    // Acquiring again while already held keeps the buffered transitions; only a fresh acquire
    // starts with an empty buffer.
    if (!d.acquired) {
        d.acquired = true;
        d.buffer.Clear();
    }
    return true;
}

void UnacquireKeyboard()
{
    KeyboardDevice& d = Device();
    std::lock_guard lock(d.mutex);
    d.acquired = false;
    d.buffer.Clear();
}

bool KeyboardAcquired()
{
    KeyboardDevice& d = Device();
    std::lock_guard lock(d.mutex);
    return d.acquired;
}

int ReadKeyEvents(KeyEvent* out, int max, bool* overflow)
{
    KeyboardDevice& d = Device();
    std::lock_guard lock(d.mutex);
    // -1 tells a lost keyboard, for instance after the focus went away, apart from 0 events read.
    if (!d.acquired)
        return -1;
    return d.buffer.Read(out, max, overflow);
}

}  // namespace os
