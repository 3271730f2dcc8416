// Frame composition and presentation: the back-buffer picture copied (whole or by dirty
// rectangles) into the back-buffer texture and shown with the FPS display and the game's cursor.
#pragma once

#include "app/Capture.h"
#include "app/FpsMeter.h"
#include "app/GameLocks.h"
#include "app/PresentLoading.h"
#include "engine/d3d/LuD3dTexture.h"
#include "engine/d3d/TD3d.h"
#include "engine/image/LuD3dFont.h"
#include "engine/image/LuFont.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"
#include "os/OsWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LuFileSystem;

// What the renderers read from the window and who draws into the picture. The Draw calls are
// made with sceneLock (except while loading or frozen) and backBufferLock held and the image
// locked; the defaults draw nothing, so the last picture stays.
class TPresentSource {
public:
    virtual ~TPresentSource() = default;
    virtual int32_t DisplayState() = 0;
    // Called with backBufferLock held.
    virtual int32_t CursorMode() = 0;
    virtual os::PointerState Pointer() = 0;
    // A movie presenter, when one is set, draws instead of everything else: true when it did.
    // `changed` is null for whole frames.
    virtual bool DrawMovie(LuBaseImage& /*image*/, LuRectSet* /*changed*/) { return false; }
    virtual void DrawPanels(LuBaseImage& /*image*/) {}
    // Redraws what changed and adds those areas to `changed`.
    virtual void DrawPanelChanges(LuBaseImage& /*image*/, LuRectSet& /*changed*/) {}
    virtual void DrawTransition(LuBaseImage& /*image*/) {}
    virtual void DrawTransitionChanges(LuBaseImage& /*image*/, LuRectSet& /*changed*/) {}
};

class TPresenter {
public:
    static constexpr int32_t kFpsX = 1176;
    static constexpr int32_t kFpsWidth = 104;
    static constexpr int32_t kFpsHeight = 26;
    static constexpr uint32_t kFpsBoxColour = 0x7F000000;

    // Creates the graphics device for the window (main thread); HasDevice tells whether it worked.
    TPresenter(os::AppWindow& window, TGameLocks& locks, TPresentSource& source);
    ~TPresenter();
    TPresenter(const TPresenter&) = delete;
    TPresenter& operator=(const TPresenter&) = delete;

    bool HasDevice() const { return d3d_.HasDevice(); }
    TD3d& D3d() { return d3d_; }

    // The device side of a mode switch (main thread): the screen becomes 1280 x 720, or
    // 1280 x fullscreenHeight with the picture letterboxed in mode 1; the refresh is waited for
    // when vsync is set. The back-buffer picture and texture keep their contents. False when
    // the device could not be reset.
    bool ShowMode(int32_t windowMode, int32_t fullscreenHeight, bool vsync);
    // The back-buffer picture and texture, the cursor strip from "Cursor.png", the FPS texture
    // and the wait image from "Wait.bmp". False when a texture or the picture cannot be made;
    // a missing file leaves its picture empty (the system pointer shows instead of the game's
    // cursor; the loading picture stays black).
    bool CreateResources(LuFileSystem* files);
    void ReleaseResources();
    void SetShowFps(bool on) { showFps_ = on; }
    // Simulated time: every frame is handed over at once and shown, none skipped (os::GfxDevice).
    void SetLockstep(bool on)
    {
        if (d3d_.Device())
            d3d_.Device()->SetLockstep(on);
    }
    // While false, a frame waiting to be shown gives up (a mode switch is under way).
    void SetRenderingFlag(const std::atomic<bool>* enabled) { enabled_ = enabled; }

    // The two renderers and the movie path; each skips the frame when presentLock is taken.
    // RenderFrame answers whether it drew (the caller then clears its full-redraw flag).
    bool RenderFrame();
    void RenderIncremental(int32_t pulses);
    void PresentMovieFrame(const std::shared_ptr<os::GfxTexture>& texture, int32_t width, int32_t height);

    // The 1280 x 720 picture the frame is composed in (under backBufferLock).
    LuImage& BackBuffer() { return backBuffer_; }
    void ClearBackBuffer();
    TFpsMeter& Meter() { return meter_; }
    TWaitAnimation& WaitAnimation() { return wait_; }

    // Presented frames go to numbered PNG files in dir (every `every`-th one). False when the
    // folder cannot be made. Main thread.
    bool StartCapture(const std::string& dir, int64_t every);
    // The next presented frame is also written as NAME.png into the capture folder.
    void RequestShot(const std::string& name) { capture_.RequestShot(name); }
    // Writes the picture on screen as a PNG file in folder (main thread); the path, or empty.
    std::string SaveScreenshot(const std::string& folder);
    // Waits until captured frames and screenshots are written.
    void FlushCaptures();

    // For tests and benchmarks: the rectangles the last incremental frame copied, and the
    // back-buffer texture.
    const LuRectSet& LastCopied() const { return copied_; }
    LuD3dTexture& BackTexture() { return backTexture_; }
    LuRect LastCursorArea() const { return lastCursor_; }

private:
    class FrameLocks;
    int32_t ScreenTop() const { return windowMode_ == 1 ? letterboxOffset_ : 0; }
    void Compose(int32_t state);
    void ComposeChanges(int32_t state);
    void DrawBackBufferQuad(const std::shared_ptr<os::GfxTexture>& texture, float tw, float th, float sx, float sy,
                            float sw, float sh);
    void DrawOverlays(int32_t state);
    void DrawFps();
    void DrawCursor();
    void UpdateFpsText();
    bool Finish();
    bool Ending() const;

    TGameLocks& locks_;
    TPresentSource& source_;
    TD3d d3d_;
    const std::atomic<bool>* enabled_ = nullptr;

    LuImage backBuffer_;
    LuD3dTexture backTexture_;
    LuD3dTexture cursorTexture_;
    LuD3dTexture fpsTexture_;
    LuImage waitImage_;
    LuFont largeFont_;
    LuD3dFont fpsFont_;
    int32_t fpsShown_ = -1;   // the value the FPS texture holds

    bool showFps_ = false;
    int32_t windowMode_ = 2;
    int32_t letterboxOffset_ = 0;
    TFpsMeter meter_;
    TWaitAnimation wait_;
    LuRect lastCursor_{-1000, -1000, -968, -968};
    LuRectSet copied_;

    TFrameCapture capture_;
    TPngWriter screenshots_;
    int screenshotSerial_ = 0;      // shots within the same millisecond
    int64_t lastScreenshotMs_ = -1;
};
