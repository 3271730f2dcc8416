// The game window's presentation: the presenter wired to the window's state, pointer and keys.
#pragma once

#include "app/Presenter.h"
#include "os/OsInput.h"

#include <functional>
#include <string>

class CGameWnd;

// F12 saves what is on screen as a PNG file in the per-user folder.
constexpr int32_t kScreenshotKey = 0x7B;  // the F12 virtual key
bool IsScreenshotKey(const os::InputRecord& record);

class TWndPresentation : public TPresentSource {
public:
    TWndPresentation(CGameWnd& wnd, os::AppWindow& window, TGameLocks& locks);
    TPresenter& Presenter() { return presenter_; }

    int32_t DisplayState() override;
    int32_t CursorMode() override;
    os::PointerState Pointer() override;
    bool DrawMovie(LuBaseImage& image, LuRectSet* changed) override;
    void DrawTransition(LuBaseImage& image) override;
    void DrawTransitionChanges(LuBaseImage& image, LuRectSet& changed) override;

    // Who draws into the picture besides the panel tree: the screen transition and the movie
    // presenter. Set them before the threads start, or under backBufferLock; they are called
    // with the frame's locks held and the picture locked. A movie drawer answers false when no
    // movie is shown. Null leaves the last picture.
    using WholeDrawer = std::function<void(LuBaseImage&)>;
    using ChangeDrawer = std::function<void(LuBaseImage&, LuRectSet&)>;
    using MovieDrawer = std::function<bool(LuBaseImage&, LuRectSet*)>;
    void SetTransitionDrawing(WholeDrawer whole, ChangeDrawer changes);
    void SetMovieDrawing(MovieDrawer movie);
    void DrawPanels(LuBaseImage& image) override;
    void DrawPanelChanges(LuBaseImage& image, LuRectSet& changed) override;

    // Entering the loading state: the wait animation restarts and the picture is cleared.
    void EnterLoading();
    // Window input on the main thread: F12 saves a screenshot (the key still reaches the game).
    void OnInput(const os::InputRecord& record);
    // The folder screenshots go to: "Screenshots" in the per-user folder.
    static std::string ScreenshotFolder();

private:
    CGameWnd& wnd_;
    os::AppWindow& window_;
    WholeDrawer transition_;
    ChangeDrawer transitionChanges_;
    MovieDrawer movie_;
    TPresenter presenter_;
};
