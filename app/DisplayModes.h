// Full-screen sizes: which modes can be used, the letterbox, and the Alt+Enter target.
#pragma once

#include <cstdint>
#include <functional>

struct TResolution {
    int32_t width;
    int32_t height;
};
constexpr int kResolutionCount = 13;
extern const TResolution kResolutionTable[kResolutionCount];
constexpr int kDefaultResolutionIndex = 6;  // 1280 x 720

struct TDisplayModes {
    int32_t windowMode = 2;          // 0 full screen 1280 x 720, 1 full screen letterboxed, 2 window
    int32_t fullscreenHeight = 720;
    int32_t resolutionIndex = kDefaultResolutionIndex;
    int32_t letterboxOffset = 0;     // the picture's top row in mode 1
    bool mode0Available = false;
    bool mode1Available = false;
};

// Decides the full-screen size and which modes are available, from the settings and a test of
// whether a full-screen mode of a given size exists.
TDisplayModes ResolveDisplayModes(int32_t windowMode, int32_t fullscreenHeight,
                                  const std::function<bool(int32_t width, int32_t height)>& modeExists);

// The mode Alt+Enter switches to, or -1 when it does nothing.
int32_t AltEnterTarget(const TDisplayModes& modes);
// Whether a posted mode request (0..2) switches the mode.
bool ModeRequestApplies(const TDisplayModes& modes, int32_t requested);
