// The game window's display states: what the frame step draws and whether window input is queued.
#pragma once

#include <cstdint>

enum DisplayState : int32_t {
    kStateCreated = 0,
    kStateClosing = 1,
    kStateIdle = 2,
    kStateMenu = 3,
    kStateMusicGame = 4,
    kStateAdventure = 5,
    kStateMovie = 6,
    kStateLoading = 7,
    kStateFrozen = 8,
    kStateTransition = 9,
    kStateTerminating = 10,
};

// Window input is queued only while a menu, the adventure or a movie is shown.
constexpr bool QueuesWindowInput(int32_t state)
{
    return state == kStateMenu || state == kStateAdventure || state == kStateMovie;
}

// The timer counts pulses between start-up and shutdown.
constexpr bool TimerCounts(int32_t state)
{
    return state >= kStateClosing && state <= kStateTransition;
}

// The panel tree is shown (and animated) in these states.
constexpr bool ShowsPanels(int32_t state)
{
    return state == kStateMenu || state == kStateMusicGame || state == kStateAdventure;
}

// The wait thread runs the frame steps while the game thread loads.
constexpr bool WaitThreadSteps(int32_t state)
{
    return state == kStateLoading || state == kStateFrozen;
}
