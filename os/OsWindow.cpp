// The game window on SDL: event translation, screen modes and the hook for the frame presenter.
#include "os/OsWindow.h"

#include "os/Gfx.h"
#include "os/OsDebug.h"
#include "os/OsJoypad.h"
#include "os/OsSdlDetail.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

// The session bus library keeps allocations for the life of the process by design. SDL loads it
// at run time and unloads it at the end, which hides where those allocations came from; keeping
// it loaded lets the leak checker name it, and these suppressions skip it.
extern "C" const char* __lsan_default_suppressions()
{
    // Tells the leak checker to skip any report whose stack passes through the session bus
    // library.
    return "leak:libdbus-1.so\n";
}

namespace {
void KeepSessionBusLibraryLoaded()
{
    // RTLD_NODELETE keeps the library mapped after later dlclose calls; the returned handle is not
    // kept.
    dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_NODELETE);
}
}  // namespace
#else
namespace {
void KeepSessionBusLibraryLoaded() {}
}  // namespace
#endif

namespace os {

namespace {

std::atomic<bool> g_headless{false};
// Set by Create and cleared by the destructor, so other threads can reach the window through
// detail::MainSdlWindow.
std::atomic<SDL_Window*> g_mainWindow{nullptr};

// Codes of the window's own SDL user events.
enum UserCode : Sint32 { kFrameReady = 1, kClose, kAppMessage, kWarp, kWake, kInjected, kPadControl, kPadStick };

}  // namespace

namespace detail {
SDL_Window* MainSdlWindow() { return g_mainWindow.load(); }
}  // namespace detail

bool InitPlatform(bool headless)
{
    // Stored before SDL starts, so WaitForEvent takes its headless path from the first event on.
    g_headless = headless;
    KeepSessionBusLibraryLoaded();
    if (headless) {
        // The dummy drivers let SDL_Init succeed with no display or sound device. They must be set
        // before SDL_Init reads them.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The close button must reach the close question instead of ending the program, and
    // a button released outside the window must not be reported to the game.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Keeps a fullscreen window from minimising when focus moves to another window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // "1" asks SDL for linear filtering when the picture is scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        DebugOut(std::string("SDL_Init failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

void ShutdownPlatform()
{
    SDL_Quit();
}

bool IsHeadless() { return g_headless.load(); }

ScreenFit FitScreen(int outputWidth, int outputHeight, int screenHeight, int pictureTop)
{
    ScreenFit fit;
    fit.pictureTop = pictureTop;
    // A zero or negative size returns a fit with only pictureTop set, which avoids dividing by
    // zero below.
    if (outputWidth <= 0 || outputHeight <= 0 || screenHeight <= 0)
        return fit;
    // The smaller ratio fits the whole picture inside the output and keeps its aspect; the spare
    // room is split evenly into borders on both sides.
    fit.scale = std::min(double(outputWidth) / kPictureWidth, double(outputHeight) / screenHeight);
    fit.offsetX = (outputWidth - kPictureWidth * fit.scale) / 2;
    fit.offsetY = (outputHeight - screenHeight * fit.scale) / 2;
    return fit;
}

void PictureFromWindow(const ScreenFit& fit, double wx, double wy, int& px, int& py)
{
    // floor rather than truncation maps a point just left of or above the picture to -1, not 0, so
    // callers can tell it is outside. pictureTop is subtracted because the picture sits that many
    // rows down a taller screen.
    px = static_cast<int>(std::floor((wx - fit.offsetX) / fit.scale));
    py = static_cast<int>(std::floor((wy - fit.offsetY) / fit.scale)) - fit.pictureTop;
}

void WindowFromPicture(const ScreenFit& fit, int px, int py, int& wx, int& wy)
{
    // Aims at the centre of the picture pixel: with scale 2 and offset 0, pixel 3 gives
    // lround(6.5) = 7, and PictureFromWindow maps 7 back to floor(3.5) = 3.
    wx = static_cast<int>(std::lround(fit.offsetX + (px + 0.5) * fit.scale - 0.5));
    wy = static_cast<int>(std::lround(fit.offsetY + (py + fit.pictureTop + 0.5) * fit.scale - 0.5));
}

struct AppWindow::Impl {
    SDL_Window* window = nullptr;
    WindowPresenter* presenter = nullptr;  // main thread only
    // 0 means SDL_RegisterEvents failed; Push then drops every user event and Inject refuses.
    Uint32 userEvent = 0;
    bool quit = false;
    int screenMode = kScreenWindowed;
    int screenHeight = kPictureHeight;

    // One frame-ready event at a time is queued; the presenter shows the newest frame.
    std::atomic<bool> frameEventQueued{false};

    // State read by other threads.
    mutable std::mutex stateMutex;
    // The window-to-picture mapping; Refit rewrites it and mouse handling and injection read it
    // under stateMutex.
    ScreenFit mouseFit;
    PointerState pointer;
    bool mouseInWindow = false;
    // Indexed by key code; 0x80 marks a held key and 0 a released one.
    uint8_t virtualKeys[256] = {};
    uint8_t positionalKeys[256] = {};
    std::atomic<bool> active{true};
    std::atomic<bool> minimised{false};

    // Main thread only.
    int heldButtons = 0;
    // Window position of the last motion or button event. Wheel events carry no position, so they
    // use it. It is -1 until the mouse first reports.
    int lastWindowX = -1, lastWindowY = -1;

    // Injected input: batches sent and handled; the loop's end releases every waiter.
    std::mutex injectMutex;
    std::condition_variable injectCv;
    // Inject numbers each batch; the kInjected event carrying that number raises injectHandled
    // once the loop reaches it.
    uint64_t injectSent = 0;
    uint64_t injectHandled = 0;
    bool loopEnded = false;
    bool injectShift = false;  // a held Shift, for the characters of injected keys
    // Impl is built in AppWindow's constructor, so the constructing thread counts as the main
    // thread, and Inject refuses calls from it.
    std::thread::id mainThread = std::this_thread::get_id();

    // WaitForRefresh counts refresh periods from this instant.
    std::chrono::steady_clock::time_point refreshEpoch = std::chrono::steady_clock::now();
    // Stays at 60 unless Create reads a display rate of at least 30.
    std::atomic<int> refreshHz{60};

    // Integer payloads ride in the event's pointer fields and are cast back in HandleUser. Wake
    // makes a headless loop notice the event at once.
    void Push(Sint32 code, intptr_t a = 0, intptr_t b = 0)
    {
        if (userEvent == 0)
            return;
        SDL_Event ev{};
        ev.type = userEvent;
        ev.user.code = code;
        ev.user.data1 = reinterpret_cast<void*>(a);
        ev.user.data2 = reinterpret_cast<void*>(b);
        SDL_PushEvent(&ev);
        Wake();
    }

    // Headless, the only events are the ones this window pushes: the loop sleeps on its own
    // wake-up instead of SDL's wait, which polls a dummy video driver every millisecond.
    std::mutex wakeMutex;
    std::condition_variable wakeCv;
    // Remembers a wake that arrives while the loop is not waiting, so it is not lost.
    bool wakePending = false;
    void Wake()
    {
        {
            std::lock_guard lock(wakeMutex);
            wakePending = true;
        }
        wakeCv.notify_one();
    }
    bool WaitForEvent(SDL_Event& ev)
    {
        if (!IsHeadless())
            return SDL_WaitEventTimeout(&ev, 50) != 0;
        {
            std::unique_lock lock(wakeMutex);
            // SDL's own events (a signal's quit request) are still seen within the period.
            wakeCv.wait_for(lock, std::chrono::milliseconds(10), [this] { return wakePending; });
            wakePending = false;
        }
        // Polling, not waiting: after a timeout with nothing queued it returns false and the loop
        // goes round.
        return SDL_PollEvent(&ev) != 0;
    }

    void Refit();
    void Present();
    void Handle(const SDL_Event& ev, WindowSink& sink);
    void HandleUser(const SDL_UserEvent& ev, WindowSink& sink);
    void HandleWindowEvent(const SDL_WindowEvent& ev, WindowSink& sink);
    void HandleKey(const SDL_KeyboardEvent& ev, WindowSink& sink);
    void HandleText(const SDL_TextInputEvent& ev, WindowSink& sink);
    void MouseRecord(WindowSink& sink, int32_t kind, int wx, int wy, int button, int16_t wheel);
    int32_t MouseModifiers() const;
    void ClearKeys();
    void EndLoop();
    void PushInjected(const SyntheticInput& input);
};

AppWindow::AppWindow() : impl_(std::make_unique<Impl>()) {}

AppWindow::~AppWindow()
{
    // Cleared before the window is destroyed, so other threads stop getting it through
    // MainSdlWindow.
    g_mainWindow = nullptr;
    if (impl_->window)
        SDL_DestroyWindow(impl_->window);
}

bool AppWindow::Create(std::string_view title, int screenMode, int screenHeight)
{
    Impl& d = *impl_;
    d.userEvent = SDL_RegisterEvents(1);
    // SDL_RegisterEvents returns (Uint32)-1 when no event numbers are left; 0 records that.
    if (d.userEvent == static_cast<Uint32>(-1))
        d.userEvent = 0;
    d.screenMode = screenMode;
    // Only the tall fullscreen mode uses the caller's height; the other modes use the picture
    // height.
    d.screenHeight = screenMode == kScreenFullTall ? screenHeight : kPictureHeight;
    // The window is created hidden; Show reveals it and draws the first frame.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (screenMode != kScreenWindowed)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const std::string titleZ(title);
    d.window = SDL_CreateWindow(titleZ.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kPictureWidth, kPictureHeight, flags);
    if (!d.window) {
        DebugOut(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
        return false;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30)
        d.refreshHz = mode.refresh_rate;
    g_mainWindow = d.window;
    // Refitting before Show lets the first mouse events map correctly.
    d.Refit();
    return true;
}

void AppWindow::Show()
{
    SDL_ShowWindow(impl_->window);
    impl_->Present();
}

bool AppWindow::SetMode(int screenMode, int screenHeight)
{
    Impl& d = *impl_;
    if (!d.window)
        return false;
    int rc;
    if (screenMode == kScreenWindowed) {
        rc = SDL_SetWindowFullscreen(d.window, 0);
        // Windowed mode always returns to the picture size, centred on the screen.
        SDL_SetWindowSize(d.window, kPictureWidth, kPictureHeight);
        SDL_SetWindowPosition(d.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        rc = SDL_SetWindowFullscreen(d.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    // On failure, screenMode and screenHeight keep their old values.
    if (rc != 0) {
        DebugOut(std::string("SDL_SetWindowFullscreen failed: ") + SDL_GetError());
        return false;
    }
    d.screenMode = screenMode;
    d.screenHeight = screenMode == kScreenFullTall ? screenHeight : kPictureHeight;
    d.Refit();
    d.Present();
    return true;
}

bool AppWindow::FullScreenAvailable(int width, int height) const
{
    const std::vector<GfxDisplayMode> modes = ListGfxDisplayModes();
    return std::any_of(modes.begin(), modes.end(),
                       [&](const GfxDisplayMode& m) { return m.width == width && m.height == height; });
}

void AppWindow::RunLoop(WindowSink& sink)
{
    Impl& d = *impl_;
    {
        // Reset so Inject works again when RunLoop is entered a second time.
        std::lock_guard lock(d.injectMutex);
        d.loopEnded = false;
    }
    while (!d.quit) {
        SDL_Event ev;
        // The first event is waited for, then everything already queued is drained before the
        // joypads update.
        if (d.WaitForEvent(ev)) {
            d.Handle(ev, sink);
            // quit is checked again, so a RequestQuit handled mid-drain stops at once.
            while (!d.quit && SDL_PollEvent(&ev))
                d.Handle(ev, sink);
        }
        // After each round of events: the joypad snapshot the input unit reads (a no-op while
        // the joypads are not started).
        UpdateJoypads();
    }
    // Reached whenever the loop ends, so every waiting Inject is released.
    d.EndLoop();
}

void AppWindow::Impl::EndLoop()
{
    {
        std::lock_guard lock(injectMutex);
        loopEnded = true;
    }
    injectCv.notify_all();
    if (presenter)
        presenter->LoopEnded();
}

bool AppWindow::Inject(const std::vector<SyntheticInput>& inputs)
{
    Impl& d = *impl_;
    // From the main thread, Inject would wait for a loop that cannot run. Without a user event
    // type, the kInjected marker cannot be sent.
    if (std::this_thread::get_id() == d.mainThread || d.userEvent == 0)
        return false;
    // Holding injectMutex while pushing keeps batches from different threads from interleaving in
    // the queue.
    std::unique_lock lock(d.injectMutex);
    if (d.loopEnded)
        return false;
    // E.g. the first batch gets 1 and the second 2; each waits until injectHandled reaches its own
    // number.
    const uint64_t mine = ++d.injectSent;
    for (const SyntheticInput& input : inputs)
        d.PushInjected(input);
    d.Push(kInjected, static_cast<intptr_t>(mine));  // wakes the loop for the inputs too
    // The wait releases injectMutex, so the main thread can lock it in HandleUser to record the
    // batch.
    d.injectCv.wait(lock, [&] { return d.injectHandled >= mine || d.loopEnded; });
    // False when the loop ended before it reached this batch.
    return d.injectHandled >= mine;
}

// The SDL events a player's device would have queued for the input (caller holds injectMutex).
void AppWindow::Impl::PushInjected(const SyntheticInput& input)
{
    SDL_Event ev{};
    int wx = 0, wy = 0;
    {
        std::lock_guard lock(stateMutex);
        WindowFromPicture(mouseFit, input.x, input.y, wx, wy);
    }
    const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
    switch (input.kind) {
    case SyntheticInput::KeyDown:
    case SyntheticInput::KeyUp: {
        const bool down = input.kind == SyntheticInput::KeyDown;
        // input.scancode is taken as an SDL scancode; its key code comes from the current keyboard
        // layout.
        const auto scancode = static_cast<SDL_Scancode>(input.scancode);
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = windowId;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = scancode;
        ev.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // The modifiers are the keyboard's current state, read from SDL.
        ev.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
        SDL_PushEvent(&ev);
        // injectShift lasts across batches: a Shift KeyDown in one call upper-cases letters typed
        // in later calls until its KeyUp.
        if (scancode == SDL_SCANCODE_LSHIFT || scancode == SDL_SCANCODE_RSHIFT)
            injectShift = down;
        // A printable key also types its character while text input is on, as a real one does.
        const SDL_Keycode sym = ev.key.keysym.sym;
        // Only characters 0x20 to 0x7E are typed, for which the key code equals the character.
        if (down && SDL_IsTextInputActive() && sym >= 0x20 && sym < 0x7F) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            text.text.windowID = windowId;
            char c = static_cast<char>(sym);
            // Only letters are upper-cased; Shift with a digit or punctuation still types the
            // unshifted character.
            if (injectShift && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            // text was zero-initialised, so text[1] already ends the string.
            text.text.text[0] = c;
            SDL_PushEvent(&text);
        }
        break;
    }
    case SyntheticInput::MouseMove:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = windowId;
        ev.motion.x = wx;
        ev.motion.y = wy;
        SDL_PushEvent(&ev);
        break;
    case SyntheticInput::ButtonDown:
    case SyntheticInput::ButtonUp:
        ev.type = input.kind == SyntheticInput::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = windowId;
        // Maps the game's numbering (0 left, 1 right, 2 middle) to SDL buttons; any other value
        // gives left.
        ev.button.button = input.button == 1 ? SDL_BUTTON_RIGHT : input.button == 2 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
        ev.button.state = input.kind == SyntheticInput::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = wx;
        ev.button.y = wy;
        SDL_PushEvent(&ev);
        break;
    case SyntheticInput::Wheel:
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.windowID = windowId;
        ev.wheel.y = input.wheel;
        // preciseY is filled too, because Handle reads preciseY rather than y.
        ev.wheel.preciseY = static_cast<float>(input.wheel);
        ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&ev);
        break;
    // The scripted pad is set on the main thread, in queue order with the other inputs.
    case SyntheticInput::PadDown:
    case SyntheticInput::PadUp:
        // A press travels as 1 in data2, which HandleUser reads as a non-null pointer.
        Push(kPadControl, input.control, input.kind == SyntheticInput::PadDown ? 1 : 0);
        break;
    case SyntheticInput::PadStick:
        Push(kPadStick, input.x, input.y);
        break;
    }
}

void AppWindow::PumpOnce(WindowSink& sink)
{
    SDL_Event ev;
    // Handles whatever is queued without waiting, for callers outside RunLoop.
    while (SDL_PollEvent(&ev))
        impl_->Handle(ev, sink);
    UpdateJoypads();
}

void AppWindow::RequestQuit()
{
    impl_->quit = true;
    // kWake has no handler; it only makes the waiting loop return so it sees quit.
    impl_->Push(kWake);
}

void AppWindow::PostClose() { impl_->Push(kClose); }
void AppWindow::PostAppMessage(int code) { impl_->Push(kAppMessage, code); }
void AppWindow::PostWarp(int pictureX, int pictureY) { impl_->Push(kWarp, pictureX, pictureY); }

void AppWindow::PlacePointer(int pictureX, int pictureY)
{
    std::lock_guard lock(impl_->stateMutex);
    impl_->pointer.x = pictureX;
    impl_->pointer.y = pictureY;
    // inside is false for negative or beyond-picture coordinates.
    impl_->pointer.inside = pictureX >= 0 && pictureY >= 0 && pictureX < kPictureWidth && pictureY < kPictureHeight;
}

void AppWindow::SetPresenter(WindowPresenter* presenter)
{
    impl_->presenter = presenter;
}

void AppWindow::PostFrameReady()
{
    // exchange returns the old value, so only the call that turns the flag from false to true
    // pushes. Many frames then share one event until HandleUser clears the flag.
    if (!impl_->frameEventQueued.exchange(true))
        impl_->Push(kFrameReady);
}

void AppWindow::WaitForRefresh()
{
    using namespace std::chrono;
    // E.g. 60 Hz gives a period of about 16.67 ms.
    const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / impl_->refreshHz.load()));
    const auto now = steady_clock::now();
    // k counts whole periods since the epoch, plus one, so the sleep ends at the next boundary: 40
    // ms after the epoch at 60 Hz, k is 3 and the sleep ends at 50 ms.
    const auto k = (now - impl_->refreshEpoch) / period + 1;
    std::this_thread::sleep_until(impl_->refreshEpoch + k * period);
}

PointerState AppWindow::Pointer() const
{
    std::lock_guard lock(impl_->stateMutex);
    return impl_->pointer;
}

bool AppWindow::IsActive() const { return impl_->active.load(); }
bool AppWindow::IsMinimised() const { return impl_->minimised.load(); }

// Both arrays are copied under one lock, so the caller gets a consistent snapshot.
void AppWindow::KeyboardState(uint8_t virtualKeys[256], uint8_t positionalKeys[256]) const
{
    std::lock_guard lock(impl_->stateMutex);
    std::memcpy(virtualKeys, impl_->virtualKeys, 256);
    std::memcpy(positionalKeys, impl_->positionalKeys, 256);
}

void AppWindow::Impl::Refit()
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The picture is centred vertically in a taller screen: a screen 40 rows taller starts the
    // picture 20 rows down.
    const int top = (screenHeight - kPictureHeight) / 2;
    std::lock_guard lock(stateMutex);
    mouseFit = FitScreen(w, h, screenHeight, top);
}

void AppWindow::Impl::Present()
{
    if (presenter)
        presenter->Redraw();
}

void AppWindow::Impl::Handle(const SDL_Event& ev, WindowSink& sink)
{
    // Checked before the switch, because the user event type is assigned at run time and cannot be
    // a case label.
    if (userEvent != 0 && ev.type == userEvent) {
        HandleUser(ev.user, sink);
        return;
    }
    switch (ev.type) {
    case SDL_QUIT:
        // An SDL quit, such as one raised by a signal, ends the session; the close button only
        // asks, through OnCloseRequest.
        sink.OnEndSession();
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(ev.window, sink);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(ev.key, sink);
        break;
    case SDL_TEXTINPUT:
        HandleText(ev.text, sink);
        break;
    case SDL_MOUSEMOTION:
        MouseRecord(sink, kInputMouseMove, ev.motion.x, ev.motion.y, 0, 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Game numbering is 0 left, 1 right and 2 middle; other buttons are ignored.
        int button = ev.button.button == SDL_BUTTON_LEFT ? 0
                   : ev.button.button == SDL_BUTTON_RIGHT ? 1
                   : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0)
            break;
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        // One bit per button; MouseModifiers reports any held button as kMouseModHeld.
        if (down)
            heldButtons |= 1 << button;
        else
            heldButtons &= ~(1 << button);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        // Releases are reported only when they fall inside the window.
        const bool overWindow = ev.button.x >= 0 && ev.button.y >= 0 && ev.button.x < w && ev.button.y < h;
        if (!down && !overWindow)
            break;  // releases outside the window are not the game's
        MouseRecord(sink, down ? kInputButtonDown : kInputButtonUp, ev.button.x, ev.button.y, button, 0);
        break;
    }
    case SDL_MOUSEWHEEL: {
        float dy = ev.wheel.preciseY;
        // A flipped (natural) scroll direction is negated, so the game always sees the same sign
        // for the same motion.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            dy = -dy;
        // One notch of 1.0 becomes 120, e.g. preciseY 0.5 gives 60; the clamp keeps the value in
        // int16_t range.
        const long delta = std::lround(dy * 120.0f);
        MouseRecord(sink, kInputWheel, lastWindowX, lastWindowY, 0,
                    static_cast<int16_t>(std::clamp(delta, -32768L, 32767L)));
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
        NoteJoypadDevicesChanged();  // a pad plugged in while the game runs is taken
        break;
    default:
        break;
    }
}

void AppWindow::Impl::HandleUser(const SDL_UserEvent& ev, WindowSink& sink)
{
    switch (ev.code) {
    case kFrameReady:
        frameEventQueued = false;  // a frame handed in from now on queues a new event
        if (presenter)
            presenter->ServicePending();
        break;
    case kClose:
        sink.OnCloseRequest();
        break;
    case kAppMessage:
        sink.OnAppMessage(static_cast<int>(reinterpret_cast<intptr_t>(ev.data1)));
        break;
    case kPadControl:
        // data2 is non-null for a press and null for a release.
        SetScriptedPadControl(static_cast<int32_t>(reinterpret_cast<intptr_t>(ev.data1)), ev.data2 != nullptr);
        break;
    case kPadStick:
        SetScriptedPadStick(static_cast<int32_t>(reinterpret_cast<intptr_t>(ev.data1)),
                            static_cast<int32_t>(reinterpret_cast<intptr_t>(ev.data2)));
        break;
    case kInjected: {
        {
            std::lock_guard lock(injectMutex);
            // max keeps injectHandled from going back if markers are handled out of number order.
            injectHandled = std::max<uint64_t>(injectHandled, static_cast<uint64_t>(reinterpret_cast<intptr_t>(ev.data1)));
        }
        injectCv.notify_all();
        break;
    }
    case kWarp: {
        ScreenFit fit;
        {
            std::lock_guard lock(stateMutex);
            // Copied under the lock, so the SDL call below runs without holding stateMutex.
            fit = mouseFit;
        }
        int wx = 0, wy = 0;
        WindowFromPicture(fit, static_cast<int>(reinterpret_cast<intptr_t>(ev.data1)),
                          static_cast<int>(reinterpret_cast<intptr_t>(ev.data2)), wx, wy);
        SDL_WarpMouseInWindow(window, wx, wy);
        break;
    }
    default:
        break;
    }
}

void AppWindow::Impl::HandleWindowEvent(const SDL_WindowEvent& ev, WindowSink& sink)
{
    switch (ev.event) {
    case SDL_WINDOWEVENT_CLOSE:
        sink.OnCloseRequest();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        active = true;
        sink.OnActivate(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        active = false;
        // Losing focus drops every held key, so no key stays down in the arrays after focus moves
        // away.
        ClearKeys();
        sink.OnActivate(false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised = false;
        break;
    case SDL_WINDOWEVENT_ENTER: {
        std::lock_guard lock(stateMutex);
        mouseInWindow = true;
        break;
    }
    case SDL_WINDOWEVENT_LEAVE: {
        std::lock_guard lock(stateMutex);
        mouseInWindow = false;
        pointer = PointerState{};  // off the picture: no cursor is drawn at the edge
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
        // A size change needs a new mouse mapping, and an exposure needs a redraw.
        Refit();
        Present();
        break;
    default:
        break;
    }
}

int32_t AppWindow::Impl::MouseModifiers() const
{
    const SDL_Keymod mod = SDL_GetModState();
    // Alt gives kMouseModAlt; a held mouse button, Shift or Ctrl gives kMouseModHeld.
    int32_t m = (mod & KMOD_ALT) ? kMouseModAlt : 0;
    if (heldButtons != 0 || (mod & (KMOD_SHIFT | KMOD_CTRL)))
        m |= kMouseModHeld;
    return m;
}

void AppWindow::Impl::MouseRecord(WindowSink& sink, int32_t kind, int wx, int wy, int button, int16_t wheel)
{
    InputRecord r;
    r.kind = kind;
    {
        std::lock_guard lock(stateMutex);
        // Wheel records pass lastWindowX and lastWindowY in, so they leave them as they are.
        if (kind != kInputWheel) {
            lastWindowX = wx;
            lastWindowY = wy;
        }
        PictureFromWindow(mouseFit, wx, wy, r.x, r.y);
        // Any mouse record marks the pointer as over the window, even without an earlier enter
        // event.
        mouseInWindow = true;
        pointer.x = r.x;
        pointer.y = r.y;
        pointer.inside = r.x >= 0 && r.y >= 0 && r.x < kPictureWidth && r.y < kPictureHeight;
    }
    r.modifiers = MouseModifiers();
    r.button = button;
    r.wheelDelta = wheel;
    sink.OnInput(r);
}

void AppWindow::Impl::ClearKeys()
{
    std::lock_guard lock(stateMutex);
    std::memset(virtualKeys, 0, sizeof virtualKeys);
    std::memset(positionalKeys, 0, sizeof positionalKeys);
}

void AppWindow::Impl::HandleKey(const SDL_KeyboardEvent& ev, WindowSink& sink)
{
    const bool down = ev.type == SDL_KEYDOWN;
    const SDL_Keymod mod = SDL_GetModState();
    const SDL_Keycode sym = ev.keysym.sym;
    const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    // Alt+Enter (main or keypad) is consumed: repeats are dropped and the key arrays are left
    // untouched.
    if (down && enter && (mod & KMOD_ALT)) {
        if (!ev.repeat)
            sink.OnAltEnter();
        return;  // the hot key swallows the key
    }
    // The NumLock state is passed, so keypad keys can map differently with it on or off.
    const int32_t vk = VirtualKeyFor(ev.keysym.scancode, sym, (mod & KMOD_NUM) != 0);
    const int32_t pos = PositionalKeyFor(ev.keysym.scancode);
    {
        std::lock_guard lock(stateMutex);
        const uint8_t state = down ? 0x80 : 0;
        // Codes outside 1 to 255 are not stored, so the 256-entry arrays cannot be overrun.
        if (vk > 0 && vk < 256)
            virtualKeys[vk] = state;
        if (pos > 0 && pos < 256)
            positionalKeys[pos] = state;
        // The left and right modifier slots are set as well, beside whatever vk already covers.
        switch (ev.keysym.scancode) {
        case SDL_SCANCODE_LSHIFT: virtualKeys[kVkLShift] = state; break;
        case SDL_SCANCODE_RSHIFT: virtualKeys[kVkRShift] = state; break;
        case SDL_SCANCODE_LCTRL: virtualKeys[kVkLControl] = state; break;
        case SDL_SCANCODE_RCTRL: virtualKeys[kVkRControl] = state; break;
        case SDL_SCANCODE_LALT: virtualKeys[kVkLMenu] = state; break;
        case SDL_SCANCODE_RALT: virtualKeys[kVkRMenu] = state; break;
        default: break;
        }
    }
    // A key with no virtual code only updates positionalKeys and sends no record.
    if (vk == 0)
        return;
    InputRecord r;
    r.kind = down ? kInputKeyDown : kInputKeyUp;
    r.key = vk;
    r.modifiers = kKeyModScan | ((mod & KMOD_SHIFT) ? kKeyModShift : 0) | ((mod & KMOD_CTRL) ? kKeyModCtrl : 0);
    sink.OnInput(r);
    // Control characters that a key produces but text input never reports.
    if (down && (vk == kVkBack || vk == kVkTab || vk == kVkReturn || vk == kVkEscape)) {
        InputRecord c;
        c.kind = kInputChar;
        // Return and Escape send 13 and 27; Back and Tab send their virtual code as the character.
        c.key = vk == kVkReturn ? 13 : vk == kVkEscape ? 27 : vk;
        sink.OnInput(c);
    }
}

void AppWindow::Impl::HandleText(const SDL_TextInputEvent& ev, WindowSink& sink)
{
    // Decodes UTF-8 by hand: the lead byte gives the number of continuation bytes and its payload
    // bits.
    const auto* s = reinterpret_cast<const unsigned char*>(ev.text);
    size_t i = 0;
    while (s[i]) {
        uint32_t cp;
        int extra;
        const unsigned char b = s[i];
        if (b < 0x80) { cp = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
        else { ++i; continue; }
        ++i;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            // A bad continuation ends the sequence with i still on that byte, so the next pass
            // decodes it afresh.
            if ((s[i] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        // Broken sequences and code points above U+10FFFF are dropped.
        if (!ok || cp > 0x10FFFF)
            continue;
        auto emit = [&](uint32_t unit) {
            InputRecord r;
            r.kind = kInputChar;
            r.key = static_cast<int32_t>(unit);
            sink.OnInput(r);
        };
        // Above U+FFFF, a UTF-16 surrogate pair is sent: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D and then 0xDE00.
        if (cp >= 0x10000) {
            emit(0xD800 + ((cp - 0x10000) >> 10));
            emit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            emit(cp);
        }
    }
}

}  // namespace os
