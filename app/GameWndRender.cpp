// The game window's renderers: compose the picture in the back buffer and hand it to the window.
// The presentation (cursor, FPS display, loading indicator, transitions, movies) builds on these.
#include "app/GameWnd.h"

void CGameWnd::Compose()
{
    // The panel tree draws into the back buffer in states 3, 4 and 5, the loading picture in
    // state 7 and the transition in state 9 once they exist; other states keep the last picture.
}

void CGameWnd::Submit()
{
    window_.SubmitFrame(backBuffer_.data(), os::kPictureWidth * 4);
}

void CGameWnd::RenderFrame()
{
    if (!locks_.presentLock.TryLock())
        return;  // another thread presents: this frame is skipped
    const int32_t state = displayState_.load();
    const bool takeScene = !WaitThreadSteps(state);
    if (takeScene)
        locks_.sceneLock.Lock();
    locks_.backBufferLock.Lock();
    if (displayState_.load() != kStateTerminating) {
        Compose();
        Submit();
        fullRedraw_.store(false);
    }
    locks_.backBufferLock.Unlock();
    if (takeScene)
        locks_.sceneLock.Unlock();
    locks_.presentLock.Unlock();
}

void CGameWnd::RenderIncremental(int32_t)
{
    RenderFrame();
}
