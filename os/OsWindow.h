// The game window: SDL video and events on the main thread, frames handed in from any thread.
#pragma once

#include "os/OsInput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {

constexpr int kPictureWidth = 1280;
constexpr int kPictureHeight = 720;

// Screen modes of the window, numbered like the window-mode setting.
enum ScreenMode : int {
    kScreenFull = 0,         // full screen, 1280 x 720
    kScreenFullTall = 1,     // full screen, 1280 x screen height, picture letterboxed
    kScreenWindowed = 2,     // a 1280 x 720 window
};

// How the logical screen (1280 x screen height, the picture at row pictureTop) is fitted into
// the window's output area: scaled uniformly and centred.
struct ScreenFit {
    double scale = 1.0;
    double offsetX = 0;
    double offsetY = 0;
    int pictureTop = 0;
};
ScreenFit FitScreen(int outputWidth, int outputHeight, int screenHeight, int pictureTop);
// Window coordinates to picture coordinates (may lie outside 0..1279 / 0..719).
void PictureFromWindow(const ScreenFit& fit, double wx, double wy, int& px, int& py);
void WindowFromPicture(const ScreenFit& fit, int px, int py, int& wx, int& wy);

// Where the pointer is, in picture coordinates; inside: over the window and within the picture.
struct PointerState {
    int x = -1;
    int y = -1;
    bool inside = false;
};

// Window messages, called on the main thread from RunLoop.
class WindowSink {
public:
    virtual ~WindowSink() = default;
    virtual void OnCloseRequest() = 0;        // the close button, or PostClose
    virtual void OnEndSession() = 0;          // the session ends (SIGTERM, SIGINT)
    virtual void OnActivate(bool active) = 0;
    virtual void OnAltEnter() = 0;            // the hot key: swallowed, no key records
    virtual void OnAppMessage(int code) = 0;  // PostAppMessage
    virtual void OnInput(const InputRecord& record) = 0;
};

// Draws the window's frames on the main thread (the graphics device installs itself).
class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;
    virtual void ServicePending() = 0;  // a frame was handed in (PostFrameReady)
    virtual void Redraw() = 0;          // the window was shown, exposed, resized or switched
    virtual void LoopEnded() {}         // the window's loop has ended: no frame is shown any more
};

// Brings SDL up (headless: dummy video and audio drivers) and down; main thread only.
bool InitPlatform(bool headless);
void ShutdownPlatform();
bool IsHeadless();

class AppWindow {
public:
    AppWindow();
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Main thread only.
    bool Create(std::string_view title, int screenMode, int screenHeight);  // created hidden
    void Show();
    // Switches between the window and full screen; screenHeight is the logical screen height in
    // mode 1 (the picture is letterboxed at (screenHeight - 720) / 2).
    bool SetMode(int screenMode, int screenHeight);
    // Pumps events, shows handed-in frames and runs posted requests until RequestQuit.
    void RunLoop(WindowSink& sink);
    void RequestQuit();
    // Runs one round of the loop without blocking (for waits on the main thread).
    void PumpOnce(WindowSink& sink);
    // The presenter that draws the window (null: nothing is drawn).
    void SetPresenter(WindowPresenter* presenter);
    // Whether the display offers a 32-bit full-screen mode of that size.
    bool FullScreenAvailable(int width, int height) const;

    // Any thread.
    void PostClose();
    void PostAppMessage(int code);
    void PostWarp(int pictureX, int pictureY);  // moves the system pointer
    // Records the pointer at a picture position at once, without moving the system pointer
    // (runs on simulated time, where the pointer is the game's alone).
    void PlacePointer(int pictureX, int pictureY);
    // Tells the main thread that the presenter has a frame to show.
    void PostFrameReady();
    // Waits until the next display refresh, measured on a steady clock (no presenter involved).
    void WaitForRefresh();
    // Any thread but the main one: puts the inputs into the window's event queue, behind what is
    // already there, and waits until the window's loop has handled them (events queued before the
    // loop starts wait for it). False when the loop has ended or on the main thread.
    bool Inject(const std::vector<SyntheticInput>& inputs);
    PointerState Pointer() const;
    bool IsActive() const;
    bool IsMinimised() const;

    // Held keys, 0x80 per held key: by virtual key and by positional key code.
    void KeyboardState(uint8_t virtualKeys[256], uint8_t positionalKeys[256]) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace os
