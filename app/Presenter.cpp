// Frame composition and presentation.
#include "app/Presenter.h"

#include "app/CursorPresent.h"
#include "app/DisplayState.h"
#include "engine/image/LuImageLoad.h"
#include "os/OsDebug.h"
#include "os/OsPaths.h"
#include "os/OsTimer.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kPictureW = 1280;
constexpr int32_t kPictureH = 720;
constexpr LuRect kPicture{0, 0, kPictureW, kPictureH};
constexpr uint32_t kBlack = 0xFF000000;
// A movie frame 1062 rows high is shown from row 172, 719 rows of it, stretched over the 720-row
// picture. Frames of other heights are drawn whole.
constexpr int32_t kTallMovieRows = 1062;     // movie frames of this height are cut to the picture
constexpr int32_t kTallMovieTop = 172;
constexpr int32_t kTallMovieVisible = 719;

// Whether two locked 4-byte images hold the same pixels in r. Areas listed without a change
// (the cursor's, every frame) then cost no upload, and a still screen is not drawn again.
bool SameArea(const LuBaseImage& a, const LuBaseImage& b, const LuRect& r)
{
    // Both images are read at 4 bytes a pixel. For example, a 32-pixel-wide rectangle compares 128
    // bytes on each of its rows, starting at byte left*4.
    const size_t bytes = size_t(r.Width()) * 4;
    for (int32_t y = r.top; y < r.bottom; ++y)
        if (std::memcmp(a.Row(y) + r.left * 4, b.Row(y) + r.left * 4, bytes) != 0)
            return false;
    return true;
}

}  // namespace

// The locks of one frame, taken in order and released in reverse on every path: presentLock
// only tried, sceneLock unless the game thread holds it while loading, then backBufferLock.
class TPresenter::FrameLocks {
public:
    FrameLocks(TGameLocks& locks, int32_t state) : locks_(locks)
    {
        // When another thread holds presentLock, nothing else is locked and Held() answers false.
        // sceneLock is skipped in the states where the wait thread steps, because the loading game
        // thread holds it then.
        present_ = locks_.presentLock.TryLock();
        if (!present_)
            return;
        scene_ = !WaitThreadSteps(state);
        if (scene_)
            locks_.sceneLock.Lock();
        locks_.backBufferLock.Lock();
    }
    ~FrameLocks()
    {
        // Only what the constructor took is released, in the reverse order.
        if (!present_)
            return;
        locks_.backBufferLock.Unlock();
        if (scene_)
            locks_.sceneLock.Unlock();
        locks_.presentLock.Unlock();
    }
    // A copy would unlock the same locks twice.
    FrameLocks(const FrameLocks&) = delete;
    FrameLocks& operator=(const FrameLocks&) = delete;
    bool Held() const { return present_; }

private:
    TGameLocks& locks_;
    bool present_ = false;
    bool scene_ = false;
};

TPresenter::TPresenter(os::AppWindow& window, TGameLocks& locks, TPresentSource& source)
    : locks_(locks), source_(source), d3d_(&window), backTexture_(&d3d_), cursorTexture_(&d3d_),
      fpsTexture_(&d3d_), fpsFont_(&largeFont_)
{
    largeFont_.SetFaceName(LuStrA("Courier New"));
    largeFont_.SetHeight(24);
}

TPresenter::~TPresenter()
{
    // Pending capture and screenshot writes are flushed before the textures and images they may
    // come from are released.
    FlushCaptures();
    ReleaseResources();
}

bool TPresenter::ShowMode(int32_t windowMode, int32_t fullscreenHeight, bool vsync)
{
    windowMode_ = windowMode;
    // Only mode 1 is letterboxed, with the 720-row picture centred. For example, a
    // fullscreenHeight of 1080 gives an offset of (1080-720)/2 = 180. Other modes use offset 0 and
    // a 720-row screen.
    letterboxOffset_ = windowMode == 1 ? (fullscreenHeight - kPictureH) / 2 : 0;
    const int32_t screenHeight = windowMode == 1 ? fullscreenHeight : kPictureH;
    d3d_.SetBackBufferSize(kPictureW, screenHeight);
    d3d_.SetScreenSize(kPictureW, screenHeight);
    d3d_.SetVsync(vsync);
    d3d_.SetWindowed(windowMode == 2);
    // The result of Reset is returned, but the whole back texture is marked for upload either way.
    const bool ok = d3d_.Reset();
    // The next frame copies the whole picture again.
    if (backTexture_.IsCreated())
        backTexture_.MarkUploadArea(backTexture_.Bounds());
    return ok;
}

bool TPresenter::CreateResources(LuFileSystem* files)
{
    // All four of the back texture, back buffer, cursor strip and FPS texture are tried even after
    // a failure. Any failure among them returns false before the pictures load. A missing
    // Cursor.png or Wait.bmp only logs, and the function still returns true.
    bool ok = true;
    backTexture_.SetSize(kPictureW, kPictureH);
    if (!backTexture_.IsCreated() && !backTexture_.Create()) {
        os::DebugOut("CGameWnd::ShowDirect3D - BackBufferTexture Fail");
        ok = false;
    }
    if (!backBuffer_.IsCreated()) {
        backBuffer_.SetFormat(kLuFormatA888);
        backBuffer_.SetSize(kPictureW, kPictureH);
        if (!backBuffer_.Create()) {
            os::DebugOut("CGameWnd::ShowDirect3D - BackBufferImage Fail");
            ok = false;
        }
    }
    cursorTexture_.SetSize(kCursorCell * kCursorCells, kCursorCell);
    if (!cursorTexture_.IsCreated() && !cursorTexture_.Create())
        ok = false;
    fpsTexture_.SetSize(kFpsWidth, kFpsHeight);
    if (!fpsTexture_.IsCreated() && !fpsTexture_.Create())
        ok = false;
    if (!ok)
        return false;
    // Without its picture the cursor strip stays transparent and the system's pointer stays
    // visible: one cursor rather than a black box or none.
    // The strip starts transparent, so a "Cursor.png" with fewer than eight cells draws nothing
    // (not a black square) for the cells it lacks.
    cursorTexture_.FillRect(0, 0, cursorTexture_.Width() - 1, cursorTexture_.Height() - 1, 0);
    // ownCursor is false without a file system or when the load fails. The system pointer is shown
    // exactly when the game's cursor is not.
    const bool ownCursor = files && LoadImageFile(cursorTexture_, LuStrA("Cursor.png"), 0, 0, *files, nullptr);
    if (!ownCursor) {
        os::DebugOut("no Cursor.png: the game's cursor is not drawn");
        cursorTexture_.FillRect(0, 0, cursorTexture_.Width() - 1, cursorTexture_.Height() - 1, 0);
    }
    os::ShowSystemCursor(!ownCursor);
    fpsTexture_.FillRect(0, 0, kFpsWidth - 1, kFpsHeight - 1, 0);
    // -1 marks the cleared FPS texture as showing no value yet.
    fpsShown_ = -1;
    // The wait image is released and reloaded at 4 bytes a pixel on each call. Without it,
    // DrawLoadingPicture draws nothing and the loading picture stays cleared.
    waitImage_.Release();
    waitImage_.SetBytesPerPixel(4);
    if (!files || !LoadImageFile(waitImage_, LuStrA("Wait.bmp"), 0, 0, *files, nullptr))
        os::DebugOut("no Wait.bmp: the loading picture stays black");
    return true;
}

void TPresenter::ReleaseResources()
{
    backTexture_.Release();
    cursorTexture_.Release();
    fpsTexture_.Release();
    waitImage_.Release();
    backBuffer_.Release();
    fpsFont_.End();
}

void TPresenter::ClearBackBuffer()
{
    backBuffer_.Clear();
}

// ---- composing ----

void TPresenter::Compose(int32_t state)
{
    // When a movie drawer answers true, it fills the picture, and the state's own drawing is
    // skipped.
    if (source_.DrawMovie(backBuffer_, nullptr))
        return;
    switch (state) {
    case kStateMenu:
    case kStateMusicGame:
    case kStateAdventure:
        source_.DrawPanels(backBuffer_);
        break;
    case kStateLoading:
        // keep is false here, so a full frame clears the picture before drawing the title and
        // strip.
        DrawLoadingPicture(backBuffer_, waitImage_, wait_, false);
        break;
    case kStateTransition:
        source_.DrawTransition(backBuffer_);
        break;
    default:
        break;  // the last picture stays
    }
}

void TPresenter::ComposeChanges(int32_t state)
{
    // Given copied_, the movie drawer adds the rectangles it changed, the same way the other
    // drawers do.
    if (source_.DrawMovie(backBuffer_, &copied_))
        return;
    switch (state) {
    case kStateMenu:
    case kStateMusicGame:
    case kStateAdventure:
        source_.DrawPanelChanges(backBuffer_, copied_);
        break;
    case kStateLoading:
        // The loading picture is redrawn only after Step marked a change and TakeChange says this
        // frame shows a strip. At full opacity (128) the old picture is kept rather than cleared,
        // and the whole picture is listed for upload.
        if (wait_.Changed() && wait_.TakeChange()) {
            DrawLoadingPicture(backBuffer_, waitImage_, wait_, wait_.Alpha() >= 128);
            copied_.Add(kPicture);
        }
        break;
    case kStateTransition:
        source_.DrawTransitionChanges(backBuffer_, copied_);
        break;
    default:
        break;
    }
}

// Each renderer reads the display state once: the locks it takes and what it draws follow from
// the same value, so a change between the two (leaving the loading state) can never make it
// draw the panels without sceneLock. Only the end of the game is looked for again.
bool TPresenter::Ending() const
{
    // Ending is also true when the back buffer was never created or has been released.
    return source_.DisplayState() == kStateTerminating || !backBuffer_.IsCreated();
}

bool TPresenter::RenderFrame()
{
    const int32_t state = source_.DisplayState();
    FrameLocks held(locks_, state);
    // Answering false leaves CGameWnd's fullRedraw_ set, so a later step tries a full frame again.
    if (!held.Held())
        return false;  // another thread presents: this frame is skipped
    if (state == kStateTerminating || Ending())
        return false;
    // Only frames that get past the locks and the end check are counted for the FPS display.
    meter_.Count(os::TimeMs());
    // When the back buffer cannot be locked, the texture keeps its last picture, and that picture
    // is presented.
    if (backBuffer_.Lock()) {
        // A drawing exception is logged, and the back buffer is still unlocked.
        try {
            Compose(state);
            backTexture_.Blit(0, 0, backBuffer_, 0, 0, kPictureW, kPictureH);
        } catch (const std::exception& e) {
            os::DebugOut(std::string("RenderFrame: ") + e.what());
        }
        backBuffer_.Unlock();
    }
    d3d_.BeginScene();
    d3d_.SetAlphaBlend(false);
    d3d_.Clear(kBlack);
    DrawBackBufferQuad(backTexture_.Texture(), kPictureW, kPictureH, 0, 0, kPictureW, kPictureH);
    DrawOverlays(state);
    // CGameWnd uses this result, from Present, to clear fullRedraw_.
    return Finish();
}

void TPresenter::RenderIncremental(int32_t pulses)
{
    const int32_t state = source_.DisplayState();
    // The wait animation steps before the lock attempt, so a frame skipped for presentLock still
    // moves the animation on.
    if (state == kStateLoading && pulses > 0)
        wait_.Step();
    FrameLocks held(locks_, state);
    if (!held.Held())
        return;
    if (state == kStateTerminating || Ending())
        return;
    meter_.Count(os::TimeMs());
    // The last cursor area is listed on every frame. SameArea drops it below when its pixels did
    // not change.
    copied_.Clear();
    if (CursorAreaTouchesPicture(lastCursor_.left, lastCursor_.top))
        copied_.Add(lastCursor_);
    if (backBuffer_.Lock()) {
        try {
            ComposeChanges(state);
            if (backTexture_.Lock()) {
                // Clipping to the picture keeps SameArea and Blit within the 1280x720 images.
                copied_.ClipTo(kPicture);
                // A rectangle is uploaded only where the back texture differs from the back
                // buffer. A still screen therefore costs no copy.
                for (const LuRect& r : copied_)
                    if (!SameArea(backTexture_, backBuffer_, r))
                        backTexture_.Blit(r.left, r.top, backBuffer_, r.left, r.top, r.Width(), r.Height());
                backTexture_.Unlock();
            }
        } catch (const std::exception& e) {
            os::DebugOut(std::string("RenderIncremental: ") + e.what());
        }
        backBuffer_.Unlock();
    }
    d3d_.BeginScene();
    d3d_.SetAlphaBlend(false);
    d3d_.Clear(kBlack);
    DrawBackBufferQuad(backTexture_.Texture(), kPictureW, kPictureH, 0, 0, kPictureW, kPictureH);
    DrawOverlays(state);
    Finish();
}

void TPresenter::PresentMovieFrame(const std::shared_ptr<os::GfxTexture>& texture, int32_t width, int32_t height)
{
    const int32_t state = source_.DisplayState();
    FrameLocks held(locks_, state);
    // The state is read again after the locks are taken. The terminating state may have been
    // entered while this thread waited for them.
    if (!held.Held() || state == kStateTerminating || source_.DisplayState() == kStateTerminating || !texture)
        return;
    meter_.Count(os::TimeMs());
    d3d_.BeginScene();
    d3d_.SetAlphaBlend(false);
    d3d_.Clear(kBlack);
    if (height == kTallMovieRows)
        DrawBackBufferQuad(texture, float(width), float(height), 0, kTallMovieTop, float(width), kTallMovieVisible);
    else
        DrawBackBufferQuad(texture, float(width), float(height), 0, 0, float(width), float(height));
    // Blending is turned on after the movie quad, as DrawOverlays does, but nothing more is drawn.
    d3d_.SetAlphaBlend(true);
    Finish();  // no FPS display and no cursor over movie frames
}

// ---- drawing ----

void TPresenter::DrawBackBufferQuad(const std::shared_ptr<os::GfxTexture>& texture, float tw, float th, float sx,
                                    float sy, float sw, float sh)
{
    // The picture is drawn at the letterbox offset. Each black band is top rows high, so a
    // 1080-row screen gets 180 rows above and 180 below.
    const int32_t top = ScreenTop();
    d3d_.DrawTexture(texture, tw, th, 0, float(top), kPictureW, kPictureH, sx, sy, sw, sh);
    if (top > 0) {
        // The bands above and below the letterboxed picture.
        d3d_.DrawColorQuad(0, 0, kPictureW, float(top), kBlack, kBlack, kBlack, kBlack);
        d3d_.DrawColorQuad(0, float(top + kPictureH), kPictureW, float(top), kBlack, kBlack, kBlack, kBlack);
    }
}

void TPresenter::DrawOverlays(int32_t state)
{
    d3d_.SetAlphaBlend(true);
    // The FPS box is drawn in every state except loading. The cursor is drawn in all of them.
    if (showFps_ && state != kStateLoading)
        DrawFps();
    DrawCursor();
}

void TPresenter::UpdateFpsText()
{
    const int32_t value = meter_.Displayed();
    // The text is redrawn only when the displayed value changes and the texture exists.
    if (value == fpsShown_ || !fpsTexture_.IsCreated())
        return;
    fpsShown_ = value;
    fpsTexture_.FillRect(0, 0, kFpsWidth - 1, kFpsHeight - 1, 0);
    if (!largeFont_.Ensure() || !fpsFont_.Begin(&fpsTexture_))
        return;
    char text[16];
    // "%2d" pads to two places, so 9 becomes " 9 FPS".
    std::snprintf(text, sizeof text, "%2d FPS", value);
    LuTextExtent extent;
    fpsFont_.MeasureString(LuStrA(text), &extent);
    // The text is right-aligned by its measured width, capped at the texture's width. A black copy
    // is drawn at x 99-w, y 1, and the white text goes one pixel left and up from it.
    const int32_t w = std::min(extent.width, kFpsWidth);
    fpsFont_.SetColour(0x000000);
    fpsFont_.DrawString(99 - w, 1, LuStrA(text));
    fpsFont_.SetColour(0xFFFFFF);
    fpsFont_.DrawString(98 - w, 0, LuStrA(text));
    fpsFont_.End();
}

void TPresenter::DrawFps()
{
    d3d_.DrawColorQuad(kFpsX, 0, kFpsWidth, kFpsHeight, kFpsBoxColour, kFpsBoxColour, kFpsBoxColour, kFpsBoxColour);
    UpdateFpsText();
    d3d_.DrawTexture(fpsTexture_.Texture(), kFpsWidth, kFpsHeight, kFpsX, 0, kFpsWidth, kFpsHeight, 0, 0, kFpsWidth,
                     kFpsHeight);
}

void TPresenter::DrawCursor()
{
    const os::PointerState p = source_.Pointer();
    const int32_t mode = source_.CursorMode();
    // lastCursor_ is recorded even when the pointer is outside, so the next incremental frame
    // lists that area for upload.
    lastCursor_ = CursorArea(mode, p.x, p.y);
    if (!p.inside)
        return;  // off the picture: no cursor left behind at the edge
    // Placement is shifted by the letterbox offset. c.sourceX picks the cursor's cell within the
    // strip.
    const TCursorPlacement c = PlaceCursor(mode, p.x, p.y, ScreenTop());
    if (!c.drawn)
        return;
    d3d_.DrawTexture(cursorTexture_.Texture(), float(cursorTexture_.Width()), float(cursorTexture_.Height()),
                     float(c.x), float(c.y), kCursorCell, kCursorCell, float(c.sourceX), 0, kCursorCell, kCursorCell);
}

bool TPresenter::Finish()
{
    d3d_.EndScene();
    // Present receives enabled_, and its result is what the frame renderers return.
    return d3d_.Present(enabled_);
}

// ---- captures ----

bool TPresenter::StartCapture(const std::string& dir, int64_t every)
{
    // Without a device this returns false after capture_ was started. With one, the device's
    // capture hook hands each frame it reports to capture_.OnFrame.
    if (!capture_.Start(dir, every) || !d3d_.Device())
        return false;
    d3d_.Device()->SetCaptureHook([this](const uint8_t* bgra, int w, int h, int pitch) {
        capture_.OnFrame(bgra, w, h, pitch);
    });
    return true;
}

std::string TPresenter::SaveScreenshot(const std::string& folder)
{
    if (!d3d_.Device() || folder.empty() || !os::MakeDirs(folder))
        return {};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // The serial tells apart screenshots taken in the same millisecond: 0 for the first, then 1, 2
    // and so on.
    screenshotSerial_ = ms == lastScreenshotMs_ ? screenshotSerial_ + 1 : 0;
    lastScreenshotMs_ = ms;
    // A folder without a trailing "/" gets one before the path is built.
    const std::string path = ScreenshotPath(folder.back() == '/' ? folder : folder + "/", ms, screenshotSerial_);
    // The path is returned only when the device handed over its last frame to be written.
    const bool ok = d3d_.Device()->CaptureLast([&](const uint8_t* bgra, int w, int h, int pitch) {
        screenshots_.Write(path, bgra, w, h, pitch);
    });
    return ok ? path : std::string();
}

void TPresenter::FlushCaptures()
{
    // Capture files are flushed first, then screenshots.
    capture_.Flush();
    screenshots_.Flush();
}
