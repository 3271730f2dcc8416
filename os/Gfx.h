// The graphics device over the game window: textures kept in memory and uploaded by the main
// thread, frames recorded as plain command lists on any thread and shown by the main thread.
#pragma once

#include "os/OsWindow.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace os {

struct GfxShared;

// A rectangle in pixels: x, y and size.
struct GfxRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A texture of 4-byte pixels (blue, green, red, alpha in memory). Its pixels live in ordinary
// memory that any thread writes between Lock and Unlock; the main thread copies the areas
// marked dirty into the video texture before it draws with it. New textures are opaque black.
class GfxTexture {
public:
    ~GfxTexture();
    GfxTexture(const GfxTexture&) = delete;
    GfxTexture& operator=(const GfxTexture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return width_ * 4; }

    // Waits while the main thread uploads; the memory stays valid until Unlock.
    uint8_t* Lock();
    // Marks an area written while locked (clipped to the texture).
    void MarkDirty(const GfxRect& area);
    // Ends the lock. When nothing was marked during the lock the whole texture counts as
    // written, as a lock of the whole surface does, unless the caller says otherwise (its
    // writers always mark what they write).
    void Unlock(bool unmarkedMeansWritten = true);
    // Pixels uploaded since creation (for measuring how much incremental frames copy).
    uint64_t UploadedPixels() const { return uploadedPixels_.load(); }

private:
    friend class GfxDevice;
    GfxTexture(std::shared_ptr<GfxShared> shared, int width, int height);

    const std::shared_ptr<GfxShared> shared_;
    const int width_;
    const int height_;
    std::mutex mutex_;                 // held from Lock to Unlock, and by the upload
    std::vector<uint8_t> pixels_;
    std::vector<GfxRect> dirty_;       // areas not uploaded yet
    bool markedThisLock_ = false;
    void* video_ = nullptr;            // the renderer's texture; main thread only
    std::atomic<uint64_t> uploadedPixels_{0};
};

// One drawing command. Coordinates are pixels of the logical screen; colours are 0xAARRGGBB.
struct GfxOp {
    enum Kind : uint8_t { kClear, kTexture, kColourQuad };
    Kind kind = kClear;
    bool blend = false;                 // blend by source alpha, else replace
    float x = 0, y = 0, w = 0, h = 0;   // destination
    float sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle in texels (textures)
    uint32_t colours[4] = {};           // clear: [0]; quads: top-left, top-right, bottom-left, bottom-right
    std::shared_ptr<GfxTexture> texture;
};

// The commands of one frame, recorded by whichever thread composes it.
struct GfxFrame {
    std::vector<GfxOp> ops;

    void Clear(uint32_t argb);
    // The source rectangle of the texture drawn onto the destination rectangle (stretched when
    // the sizes differ, nearest texel).
    void DrawTexture(std::shared_ptr<GfxTexture> texture, float x, float y, float w, float h, float sx, float sy,
                     float sw, float sh, bool blend);
    // A quad whose corners carry their own colours, covering (x, y) up to but not including
    // (x + w - 1, y + h - 1).
    void DrawColourQuad(float x, float y, float w, float h, uint32_t topLeft, uint32_t topRight,
                        uint32_t bottomLeft, uint32_t bottomRight, bool blend);
};

// What the device shows: a logical screen of width x height pixels, fitted into the window.
struct GfxParams {
    int width = 1280;
    int height = 720;
    bool vsync = true;       // wait for the display's refresh
};

// A full-screen size the display offers with 4 bytes per pixel.
struct GfxDisplayMode {
    int width = 0;
    int height = 0;
    int refreshHz = 0;
};
// The display's 32-bit modes, each size once, plus the desktop's own size. LUCENT_DISPLAY_MODES
// ("1280x720,1280x1024") replaces the list, for machines whose display offers none of the sizes
// the game needs (the headless driver offers only 1024 x 768).
std::vector<GfxDisplayMode> ListGfxDisplayModes();
// Reads a list like "1280x720,1280x1024"; malformed items are skipped.
std::vector<GfxDisplayMode> ParseGfxDisplayModes(const std::string& text);

// Main thread: shows or hides the system's pointer while it is over the window (the game draws
// its own cursor when it has one).
void ShowSystemCursor(bool show);

enum class GfxResult { kShown, kSkipped };

// The shortest time between two frame submissions, so that presentation never spins a core: a
// frame that shows nothing new is not drawn at all, and drivers that claim to wait for the
// display may not. With the display's refresh waited for, nine tenths of a period (the present
// blocks for the rest); with the wait wanted but not available, one period; without the wait
// ("as fast as possible"), half a period, since frames beyond twice the display's rate are
// never seen.
std::chrono::nanoseconds GfxMinFrameInterval(bool vsyncWanted, bool vsyncActive, int refreshHz);

class GfxDevice : public WindowPresenter {
public:
    // Main thread, with the window created: a renderer for it (accelerated, else software;
    // software only when headless). Null when none can be made.
    static std::unique_ptr<GfxDevice> Create(AppWindow& window, const GfxParams& params);
    ~GfxDevice() override;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Main thread: a new logical size or refresh wait. Textures keep their pixels. False when
    // the screen cannot be rebuilt (LUCENT_GFX_FAIL_RESET=1 forces that, to test the fallback).
    bool Reset(const GfxParams& params);
    const GfxParams& Params() const { return params_; }
    bool VsyncActive() const { return vsyncActive_.load(); }
    int RefreshHz() const { return refreshHz_.load(); }
    std::string RendererName() const;

    // Any thread. Null when the size is unusable.
    std::shared_ptr<GfxTexture> CreateTexture(int width, int height);

    // Any thread: shows the frame. From the main thread it is drawn at once. From another
    // thread it is handed to the main thread after the pacing interval, and the call waits
    // until it is shown (about 100 ms at most, and not at all while `enabled` is false or the
    // main thread was found stalled): kSkipped when it was not.
    GfxResult Submit(GfxFrame frame, const std::atomic<bool>* enabled = nullptr);

    // Main thread, called by the window: draw the frame handed in, or the last one again.
    void ServicePending() override;
    void Redraw() override;
    void LoopEnded() override;

    // Lockstep (runs on simulated time): frames from other threads are handed over at once, with
    // no pacing, and each waits until the main thread has shown it, however long that takes, so
    // no frame is ever skipped or replaced. Only the end of the window's loop (or `enabled`
    // turning false) gives up.
    void SetLockstep(bool on) { lockstep_.store(on); }

    // Main thread: called on the main thread with every new frame shown (not with redraws): the
    // logical screen's pixels, blue, green, red, alpha (alpha forced to 255).
    using CaptureHook = std::function<void(const uint8_t* bgra, int width, int height, int pitch)>;
    void SetCaptureHook(CaptureHook hook);
    // Main thread: draws the last frame again and hands it to `hook` once. False without one.
    bool CaptureLast(const CaptureHook& hook);

    // Main thread: the newest frame shown (for tests).
    const GfxFrame& LastFrame() const { return last_; }
    // Video textures alive (the device's own screen included), for leak checks.
    size_t LiveVideoTextures() const;
    uint64_t FramesShown() const { return framesShown_.load(); }
    uint64_t FramesSkipped() const { return framesSkipped_.load(); }

private:
    GfxDevice(AppWindow& window, void* renderer, const GfxParams& params);
    bool BuildScreen();
    void Execute(const GfxFrame& frame, bool newFrame, const CaptureHook* once);
    bool ShowsTheSame(const GfxFrame& frame);
    void Upload(GfxTexture& texture);
    void DrawOp(const GfxOp& op);
    void ReadScreen(const CaptureHook& hook);
    void DestroyGraveyard();
    bool OnMainThread() const;
    template <class Allowed>
    GfxResult SubmitLockstep(GfxFrame frame, const Allowed& allowed);

    AppWindow& window_;
    void* renderer_;                     // SDL_Renderer
    void* screen_ = nullptr;             // SDL_Texture render target of the logical size
    GfxParams params_;
    std::shared_ptr<GfxShared> shared_;
    std::atomic<bool> vsyncWanted_{true};
    std::atomic<bool> vsyncActive_{false};
    std::atomic<int> refreshHz_{60};
    bool software_ = false;
    const std::thread::id mainThread_;

    // Hand-over of frames to the main thread.
    std::mutex handMutex_;
    std::condition_variable shownCv_;
    GfxFrame pending_;
    bool hasPending_ = false;
    uint64_t submitted_ = 0;             // sequence of the newest frame handed in
    uint64_t executed_ = 0;              // sequence of the newest frame shown
    bool mainStalled_ = false;
    bool loopEnded_ = false;
    std::atomic<bool> lockstep_{false};
    std::chrono::steady_clock::time_point nextSlot_{};

    GfxFrame last_;                      // main thread: for redraws
    CaptureHook capture_;
    std::atomic<uint64_t> framesShown_{0};
    std::atomic<uint64_t> framesSkipped_{0};
    uint64_t framesUnchanged_ = 0;       // main thread: shown without drawing (nothing changed)
};

}  // namespace os
