// The buffered keyboard device: key transitions by positional key code, kept while the game holds
// the keyboard, with the window's focus deciding whether it may hold it.
#pragma once

#include <array>
#include <cstdint>

namespace os {

// One key transition: the positional (direct-input) key code, whether it went down, and when the
// window system saw it, on the input clock (InputClockMs).
struct KeyEvent {
    int32_t key = 0;
    bool down = false;
    uint32_t atMs = 0;
};

// The input clock: milliseconds on the clock the window system stamps its input events with. It is
// 32 bits wide and wraps after about 49 days.
uint32_t InputClockMs();
// How long before `nowMs` the moment `atMs` of the input clock was, across a wrap; a moment that
// lies after `nowMs` (a stamp taken a little later than the reading) counts as 0.
uint32_t InputAgeMs(uint32_t nowMs, uint32_t atMs);

constexpr int kKeyEventCapacity = 32;

// The transitions waiting to be read, oldest first. When it is full, newer transitions are dropped
// and the overflow is reported with the next read.
class KeyEventBuffer {
public:
    void Push(const KeyEvent& event);
    // Moves up to max events (oldest first) into out and answers how many; overflow (when not
    // null) tells whether events were dropped since the previous read.
    int Read(KeyEvent* out, int max, bool* overflow);
    void Clear();
    int Count() const { return count_; }

private:
    std::array<KeyEvent, kKeyEventCapacity> events_{};
    int first_ = 0;
    int count_ = 0;
    bool overflow_ = false;
};

// Main thread, after InitPlatform and before ShutdownPlatform: starts and stops watching the
// window's key and focus events. Without it the keyboard device is unavailable.
bool StartKeyboardDevice();
void StopKeyboardDevice();

// Any thread.
bool KeyboardDeviceAvailable();
// Takes the keyboard for the game: from now on its transitions are buffered. Fails while the
// window does not have the focus.
bool AcquireKeyboard();
// Gives the keyboard back and forgets the buffered transitions.
void UnacquireKeyboard();
// False once the window has lost the focus, until the keyboard is acquired again.
bool KeyboardAcquired();
// The buffered transitions (see KeyEventBuffer::Read); -1 while the keyboard is not acquired.
int ReadKeyEvents(KeyEvent* out, int max, bool* overflow);

}  // namespace os
