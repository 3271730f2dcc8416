// Full-screen size resolution and mode switching rules.
#include "app/DisplayModes.h"

const TResolution kResolutionTable[kResolutionCount] = {
    {320, 240}, {640, 480}, {800, 600}, {1024, 576}, {1024, 768}, {1152, 864}, {1280, 720},
    {1280, 768}, {1280, 800}, {1280, 960}, {1280, 1024}, {1920, 1080}, {1920, 1440},
};

// Picks the 1280-wide table entry with the requested height; an unknown height falls back to 1280
// x 720.
TDisplayModes ResolveDisplayModes(int32_t windowMode, int32_t fullscreenHeight,
                                  const std::function<bool(int32_t, int32_t)>& modeExists)
{
    TDisplayModes m;
    m.windowMode = windowMode;
    m.resolutionIndex = -1;
    for (int i = 0; i < kResolutionCount; ++i)
        if (kResolutionTable[i].width == 1280 && kResolutionTable[i].height == fullscreenHeight)
            m.resolutionIndex = i;
    if (m.resolutionIndex < 0) {
        m.resolutionIndex = kDefaultResolutionIndex;
        fullscreenHeight = 720;
    }
    m.fullscreenHeight = fullscreenHeight;
    const TResolution& base = kResolutionTable[kDefaultResolutionIndex];
    const TResolution& chosen = kResolutionTable[m.resolutionIndex];
    m.mode0Available = modeExists(base.width, base.height);
    // At the default index both modes are the same size, so the first test is reused.
    m.mode1Available = m.resolutionIndex == kDefaultResolutionIndex ? m.mode0Available
                                                                    : modeExists(chosen.width, chosen.height);
    // An unavailable size falls back to 720. For example, height 800 without a 1280 x 800 mode
    // gives offset 0, while an available 768 gives offset (768 - 720) / 2 = 24.
    if (!m.mode1Available) {
        m.fullscreenHeight = 720;
        m.resolutionIndex = kDefaultResolutionIndex;
    }
    m.letterboxOffset = (m.fullscreenHeight - 720) / 2;
    // With no full-screen mode the window is forced; mode 0 becomes mode 1 whenever mode 1 can be
    // used.
    if (!m.mode0Available && !m.mode1Available)
        m.windowMode = 2;
    else if (m.windowMode == 0 && m.mode1Available)
        m.windowMode = 1;
    return m;
}

int32_t AltEnterTarget(const TDisplayModes& modes)
{
    // From either full-screen mode Alt+Enter goes to the window; from the window it prefers mode
    // 1, then mode 0.
    if (modes.windowMode != 2)
        return 2;
    if (modes.mode1Available)
        return 1;
    if (modes.mode0Available)
        return 0;
    return -1;
}

bool ModeRequestApplies(const TDisplayModes& modes, int32_t requested)
{
    // Out-of-range requests and the current mode change nothing; the window (2) is always allowed.
    if (requested < 0 || requested > 2 || requested == modes.windowMode)
        return false;
    if (requested == 0)
        return modes.mode0Available;
    if (requested == 1)
        return modes.mode1Available;
    return true;
}
