// What the window does when it is asked to close.
#pragma once

#include <cstdint>
#include <functional>

enum class TCloseAction {
    CloseNow,           // end the window's loop
    StopGame,           // ask the game thread to stop; it closes the window when it has wound down
    KeepRunning,        // the player cancelled
    TerminateAndClose,  // no game thread: mark the window terminating and close
};

// askPlayer shows the close question and answers true for OK; it is called only in a window
// while the game thread runs.
TCloseAction DecideClose(int32_t displayState, bool gameThreadRunning, bool windowed,
                         const std::function<bool()>& askPlayer);

// The close question and its caption.
extern const char* const kCloseQuestion;
