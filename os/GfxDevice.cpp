// The graphics device on SDL_Renderer: video textures, the logical screen as a render target,
// frame hand-over to the main thread with pacing, and read-back for captures.
#include "os/Gfx.h"

#include "os/OsDebug.h"
#include "os/OsSdlDetail.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace os {

// What the device and its textures share: textures may die on any thread, their video
// textures only on the main thread.
struct GfxShared {
    // Guards every field below. Upload takes a texture's own mutex first and this one second.
    std::mutex mutex;
    bool deviceAlive = true;
    // Raw pointers to the live textures made by CreateTexture. The device destructor walks this
    // list to destroy their video textures.
    std::vector<GfxTexture*> textures;
    // Filled by GfxTexture destructors on any thread and emptied only by DestroyGraveyard.
    std::vector<void*> graveyard;    // video textures of dead textures, destroyed by the main thread
    // Video textures created by Upload and not yet destroyed. DestroyGraveyard lowers it by the
    // number it destroys, clamped so the count cannot wrap below zero.
    size_t liveVideo = 0;
};

namespace {

// How long a worker's Submit waits for the main thread to show its frame before treating the main
// thread as stalled.
constexpr auto kHandOverWait = std::chrono::milliseconds(100);
// Step at which every wait rechecks the enabled flag and loopEnded_.
constexpr auto kEnabledPoll = std::chrono::milliseconds(2);

SDL_Renderer* Ren(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* Tex(void* p) { return static_cast<SDL_Texture*>(p); }

// Unpacks 0xAARRGGBB. For example, 0x80FF0000 gives r 255, g 0, b 0, a 128.
SDL_Color ColourOf(uint32_t argb)
{
    return SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

// Clips r in place to the width by height area. It returns false, leaving r untouched, when
// nothing remains. For example, {-5, 10, 20, 5} on 100 x 100 becomes {0, 10, 15, 5}.
bool Intersect(GfxRect& r, int width, int height)
{
    const int x1 = std::max(r.x, 0), y1 = std::max(r.y, 0);
    const int x2 = std::min(r.x + r.w, width), y2 = std::min(r.y + r.h, height);
    if (x1 >= x2 || y1 >= y2)
        return false;
    r = {x1, y1, x2 - x1, y2 - y1};
    return true;
}

// True only for the exact value "1". BuildScreen uses it to make a rebuild of an existing screen
// fail on demand.
bool ForcedResetFailure()
{
    const char* v = std::getenv("LUCENT_GFX_FAIL_RESET");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

// The shortest spacing between handed-over frames. A rate below 24 Hz, or an unknown one, counts
// as 60 Hz. At 60 Hz the period is 16,666,666 ns: 8,333,333 without vsync, 14,999,999 with vsync
// wanted and active, and the full period when vsync is wanted but not active.
std::chrono::nanoseconds GfxMinFrameInterval(bool vsyncWanted, bool vsyncActive, int refreshHz)
{
    const int hz = refreshHz >= 24 ? refreshHz : 60;
    const std::chrono::nanoseconds period(1'000'000'000LL / hz);
    if (!vsyncWanted)
        return period / 2;
    // With the refresh really waited for, the present blocks for the rest; the slack keeps a
    // frame handed over a little late from missing its refresh.
    return vsyncActive ? period * 9 / 10 : period;
}

// Does nothing until SDL video is initialised.
void ShowSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// ---- textures ----

GfxTexture::GfxTexture(std::shared_ptr<GfxShared> shared, int width, int height)
    : shared_(std::move(shared)), width_(width), height_(height), pixels_(size_t(width) * height * 4)
{
    // Alpha is every fourth byte starting at index 3. Every other byte stays zero.
    for (size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 0xFF;  // opaque black
    // The whole area starts dirty so the first Upload sends every pixel.
    dirty_.push_back({0, 0, width, height});
}

// Runs on any thread, so it never destroys the video texture itself and hands it to the main
// thread instead. Once the device is gone, the device destructor has already destroyed the video
// texture and emptied the list.
GfxTexture::~GfxTexture()
{
    std::lock_guard lock(shared_->mutex);
    if (!shared_->deviceAlive)
        return;
    auto& list = shared_->textures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (video_)
        shared_->graveyard.push_back(video_);
}

// The texture mutex stays held until Unlock. Upload and ShowsTheSame take the same mutex, so they
// never read half-written pixels.
uint8_t* GfxTexture::Lock()
{
    mutex_.lock();
    markedThisLock_ = false;
    return pixels_.data();
}

// Intended between Lock and Unlock. An area wholly outside the texture still counts as marked, so
// Unlock will not widen the dirty list to the whole texture.
void GfxTexture::MarkDirty(const GfxRect& area)
{
    GfxRect r = area;
    markedThisLock_ = true;
    if (Intersect(r, width_, height_))
        dirty_.push_back(r);
}

// When nothing was marked and unmarked writes count, the whole texture becomes the single dirty
// rectangle. The next Upload then copies width by height pixels.
void GfxTexture::Unlock(bool unmarkedMeansWritten)
{
    if (!markedThisLock_ && unmarkedMeansWritten) {
        dirty_.clear();
        dirty_.push_back({0, 0, width_, height_});
    }
    mutex_.unlock();
}

// ---- frames ----

void GfxFrame::Clear(uint32_t argb)
{
    GfxOp op;
    op.kind = GfxOp::kClear;
    op.colours[0] = argb;
    ops.push_back(std::move(op));
}

// A null texture drops the op. The op's shared_ptr keeps the texture alive while the frame sits in
// pending_ or last_.
void GfxFrame::DrawTexture(std::shared_ptr<GfxTexture> texture, float x, float y, float w, float h, float sx,
                           float sy, float sw, float sh, bool blend)
{
    if (!texture)
        return;
    GfxOp op;
    op.kind = GfxOp::kTexture;
    op.blend = blend;
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.sx = sx, op.sy = sy, op.sw = sw, op.sh = sh;
    // DrawOp ignores these for textures, but ShowsTheSame compares them, so a fixed value keeps
    // identical draws equal.
    op.colours[0] = op.colours[1] = op.colours[2] = op.colours[3] = 0xFFFFFFFF;
    op.texture = std::move(texture);
    ops.push_back(std::move(op));
}

// The corner order matches the vertex order DrawOp builds.
void GfxFrame::DrawColourQuad(float x, float y, float w, float h, uint32_t topLeft, uint32_t topRight,
                              uint32_t bottomLeft, uint32_t bottomRight, bool blend)
{
    GfxOp op;
    op.kind = GfxOp::kColourQuad;
    op.blend = blend;
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.colours[0] = topLeft, op.colours[1] = topRight, op.colours[2] = bottomLeft, op.colours[3] = bottomRight;
    ops.push_back(std::move(op));
}

// ---- device ----

std::unique_ptr<GfxDevice> GfxDevice::Create(AppWindow& window, const GfxParams& params)
{
    SDL_Window* w = detail::MainSdlWindow();
    if (!w)
        return nullptr;
    SDL_Renderer* r = nullptr;
    // Headless runs skip the accelerated renderer. Any failure falls back to the software
    // renderer, which still supports target textures.
    if (!IsHeadless())
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                          (params.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!r)
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        DebugOut(std::string("SDL_CreateRenderer failed: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GfxDevice> device(new GfxDevice(window, r, params));
    // On failure the unique_ptr destroys the device, and with it the renderer.
    if (!device->BuildScreen())
        return nullptr;
    // The device becomes the window's presenter only once it is complete.
    window.SetPresenter(device.get());
    return device;
}

// The creating thread is taken as the main thread. Submit draws directly there, and video textures
// are made and destroyed there.
GfxDevice::GfxDevice(AppWindow& window, void* renderer, const GfxParams& params)
    : window_(window), renderer_(renderer), params_(params), shared_(std::make_shared<GfxShared>()),
      mainThread_(std::this_thread::get_id())
{
    vsyncWanted_ = params.vsync;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(Ren(renderer_), &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // Vsync counts as active only for a hardware, non-headless renderer that reports it.
        vsyncActive_ = !software_ && !IsHeadless() && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    SDL_DisplayMode mode{};
    // A failed display query, which returns a negative index, falls back to display 0. refreshHz_
    // keeps its default when the rate is unknown or below 24.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(detail::MainSdlWindow()));
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24)
        refreshHz_ = mode.refresh_rate;
}

// Order matters. Under the shared mutex the device is marked dead and every video texture
// destroyed, so textures dying later touch nothing. The frames are then cleared outside the lock,
// since their textures' destructors take that mutex. The renderer goes last.
GfxDevice::~GfxDevice()
{
    DebugOut("graphics: " + std::to_string(framesShown_.load()) + " frames shown, " +
             std::to_string(framesSkipped_.load()) + " skipped, " + std::to_string(framesUnchanged_) +
             " unchanged");
    window_.SetPresenter(nullptr);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->deviceAlive = false;
        for (GfxTexture* t : shared_->textures) {
            if (t->video_)
                SDL_DestroyTexture(Tex(t->video_));
            t->video_ = nullptr;
        }
        for (void* v : shared_->graveyard)
            SDL_DestroyTexture(Tex(v));
        shared_->textures.clear();
        shared_->graveyard.clear();
        shared_->liveVideo = 0;
    }
    last_.ops.clear();
    pending_.ops.clear();
    if (screen_)
        SDL_DestroyTexture(Tex(screen_));
    SDL_DestroyRenderer(Ren(renderer_));
}

std::string GfxDevice::RendererName() const
{
    SDL_RendererInfo info{};
    // An empty name when the renderer gives no information.
    if (SDL_GetRendererInfo(Ren(renderer_), &info) != 0 || !info.name)
        return {};
    return info.name;
}

bool GfxDevice::OnMainThread() const
{
    return std::this_thread::get_id() == mainThread_;
}

// Recreates screen_ only when it is missing or its size differs from params_, so a same-size call
// keeps its contents. A new screen is cleared to opaque black, and the window is restored as the
// render target.
bool GfxDevice::BuildScreen()
{
    // The forced failure applies only when a screen already exists, so Create still succeeds.
    if (ForcedResetFailure() && screen_) {
        DebugOut("GfxDevice: screen rebuild refused (LUCENT_GFX_FAIL_RESET)");
        return false;
    }
    int w = 0, h = 0;
    if (screen_)
        SDL_QueryTexture(Tex(screen_), nullptr, nullptr, &w, &h);
    if (!screen_ || w != params_.width || h != params_.height) {
        if (screen_)
            SDL_DestroyTexture(Tex(screen_));
        screen_ = SDL_CreateTexture(Ren(renderer_), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    params_.width, params_.height);
        if (!screen_) {
            DebugOut(std::string("SDL_CreateTexture (screen) failed: ") + SDL_GetError());
            return false;
        }
        // Without blending, copying the screen to the window replaces pixels instead of mixing
        // them.
        SDL_SetTextureBlendMode(Tex(screen_), SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(Ren(renderer_), Tex(screen_));
        SDL_SetRenderDrawColor(Ren(renderer_), 0, 0, 0, 255);
        SDL_RenderClear(Ren(renderer_));
        SDL_SetRenderTarget(Ren(renderer_), nullptr);
    }
    return true;
}

bool GfxDevice::Reset(const GfxParams& params)
{
    const GfxParams old = params_;
    params_ = params;
    vsyncWanted_ = params.vsync;
    // On failure the previous parameters and vsync wish are restored.
    if (!BuildScreen()) {
        params_ = old;
        vsyncWanted_ = old.vsync;
        return false;
    }
    // Vsync is switched only on a hardware, non-headless renderer. It counts as active only if the
    // call succeeded and vsync is wanted.
    if (params.vsync != old.vsync && !software_ && !IsHeadless()) {
        const bool ok = SDL_RenderSetVSync(Ren(renderer_), params.vsync ? 1 : 0) == 0;
        vsyncActive_ = ok && params.vsync;
    }
    {
        // Pacing restarts, so the next submission goes at once. Workers also wait on the main
        // thread again.
        std::lock_guard lock(handMutex_);
        nextSlot_ = {};
        mainStalled_ = false;
    }
    // Shows the last frame under the new parameters.
    Redraw();
    return true;
}

std::shared_ptr<GfxTexture> GfxDevice::CreateTexture(int width, int height)
{
    // Sizes outside 1 to 16384 give null. The video texture is created later, by Upload on the
    // main thread.
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return nullptr;
    std::shared_ptr<GfxTexture> t(new GfxTexture(shared_, width, height));
    std::lock_guard lock(shared_->mutex);
    shared_->textures.push_back(t.get());
    return t;
}

size_t GfxDevice::LiveVideoTextures() const
{
    std::lock_guard lock(shared_->mutex);
    // The screen texture counts as one as well.
    return shared_->liveVideo + (screen_ ? 1 : 0);
}

// Main thread only. The list is swapped out under the lock and destroyed outside it, so texture
// destructors on other threads never wait on SDL calls.
void GfxDevice::DestroyGraveyard()
{
    std::vector<void*> dead;
    {
        std::lock_guard lock(shared_->mutex);
        dead.swap(shared_->graveyard);
        shared_->liveVideo -= std::min(shared_->liveVideo, dead.size());
    }
    for (void* v : dead)
        SDL_DestroyTexture(Tex(v));
}

void GfxDevice::Upload(GfxTexture& t)
{
    // Holds the texture mutex throughout, so a worker between Lock and Unlock blocks the upload.
    // On first use this creates a streaming texture with nearest scaling and resets the dirty list
    // to the whole texture.
    std::lock_guard lock(t.mutex_);
    if (!t.video_) {
        SDL_Texture* v = SDL_CreateTexture(Ren(renderer_), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           t.width_, t.height_);
        // The dirty list stays, so a later frame retries. Meanwhile DrawOp skips the op because
        // video_ is null.
        if (!v) {
            DebugOut(std::string("SDL_CreateTexture failed: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureScaleMode(v, SDL_ScaleModeNearest);
        t.video_ = v;
        t.dirty_.assign(1, GfxRect{0, 0, t.width_, t.height_});
        std::lock_guard shared(shared_->mutex);
        ++shared_->liveVideo;
    }
    for (const GfxRect& r : t.dirty_) {
        const SDL_Rect area{r.x, r.y, r.w, r.h};
        // Each row is width * 4 bytes. A rectangle at (3, 2) on a texture 100 wide starts at byte
        // (2 * 100 + 3) * 4 = 812.
        const uint8_t* src = t.pixels_.data() + (size_t(r.y) * t.width_ + r.x) * 4;
        SDL_UpdateTexture(Tex(t.video_), &area, src, t.width_ * 4);
        t.uploadedPixels_ += uint64_t(r.w) * r.h;
    }
    t.dirty_.clear();
}

// Draws into whatever target is current; Execute sets screen_.
void GfxDevice::DrawOp(const GfxOp& op)
{
    SDL_Renderer* r = Ren(renderer_);
    const SDL_BlendMode blend = op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    switch (op.kind) {
    case GfxOp::kClear: {
        const SDL_Color c = ColourOf(op.colours[0]);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderClear(r);
        return;
    }
    case GfxOp::kTexture: {
        // A plain copy: exact texel-to-pixel mapping in every renderer (the software renderer's
        // triangle path is not exact).
        SDL_Texture* tex = Tex(op.texture->video_);
        if (!tex)
            return;
        SDL_SetTextureBlendMode(tex, blend);
        // Source coordinates are truncated to whole texels.
        const SDL_Rect src{int(op.sx), int(op.sy), int(op.sw), int(op.sh)};
        const SDL_FRect dst{op.x, op.y, op.w, op.h};
        SDL_RenderCopyF(r, tex, &src, &dst);
        return;
    }
    case GfxOp::kColourQuad:
        break;
    }
    // The quad's far corners lie on its last row and column, which are not covered.
    const float right = op.x + op.w - 1, bottom = op.y + op.h - 1;
    SDL_SetRenderDrawBlendMode(r, blend);
    const uint32_t c0 = op.colours[0];
    // With four equal corners a plain filled rectangle replaces the geometry.
    if (op.colours[1] == c0 && op.colours[2] == c0 && op.colours[3] == c0) {
        const SDL_Color c = ColourOf(c0);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        const SDL_FRect rect{op.x, op.y, right - op.x, bottom - op.y};
        SDL_RenderFillRectF(r, &rect);
        return;
    }
    SDL_Vertex v[4];
    const float xs[4] = {op.x, right, op.x, right};
    const float ys[4] = {op.y, op.y, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{xs[i], ys[i]};
        v[i].color = ColourOf(op.colours[i]);
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    // Two triangles, top-left, top-right and bottom-left, then bottom-left, top-right and
    // bottom-right, share the diagonal.
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(r, nullptr, v, 4, kIndices, 6);
}

// Reads the current target, which is screen_ when Execute calls this. The capture is the logical
// screen at params_ size, not the window. Alpha is forced opaque, and the hook gets a pitch of w *
// 4.
void GfxDevice::ReadScreen(const CaptureHook& hook)
{
    const int w = params_.width, h = params_.height;
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    if (SDL_RenderReadPixels(Ren(renderer_), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
        DebugOut(std::string("SDL_RenderReadPixels failed: ") + SDL_GetError());
        return;
    }
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    hook(pixels.data(), w, h, w * 4);
}

// True only after at least one frame has been shown, with the same op count, every op field
// exactly equal, textures compared by pointer, and no drawn texture holding dirty areas.
bool GfxDevice::ShowsTheSame(const GfxFrame& frame)
{
    if (frame.ops.size() != last_.ops.size() || framesShown_ == 0)
        return false;
    for (size_t i = 0; i < frame.ops.size(); ++i) {
        const GfxOp& a = frame.ops[i];
        const GfxOp& b = last_.ops[i];
        if (a.kind != b.kind || a.blend != b.blend || a.texture != b.texture || a.x != b.x || a.y != b.y ||
            a.w != b.w || a.h != b.h || a.sx != b.sx || a.sy != b.sy || a.sw != b.sw || a.sh != b.sh ||
            std::memcmp(a.colours, b.colours, sizeof a.colours) != 0)
            return false;
        if (a.texture) {
            std::lock_guard lock(a.texture->mutex_);
            if (!a.texture->dirty_.empty())
                return false;
        }
    }
    return true;
}

void GfxDevice::Execute(const GfxFrame& frame, bool newFrame, const CaptureHook* once)
{
    // A frame that would draw exactly what is on screen is not drawn again: a still picture
    // costs no copying (exposed windows and mode switches redraw on their own).
    if (newFrame && !once && !capture_ && ShowsTheSame(frame)) {
        ++framesShown_;
        ++framesUnchanged_;
        return;
    }
    // Frees dead video textures before new ones are created.
    DestroyGraveyard();
    for (const GfxOp& op : frame.ops)
        if (op.texture)
            Upload(*op.texture);
    SDL_Renderer* r = Ren(renderer_);
    SDL_SetRenderTarget(r, Tex(screen_));
    for (const GfxOp& op : frame.ops)
        DrawOp(op);
    // The standing hook sees only new frames, while a one-off hook also sees redraws.
    if (newFrame && capture_)
        ReadScreen(capture_);
    if (once && *once)
        ReadScreen(*once);
    SDL_SetRenderTarget(r, nullptr);

    // The logical screen, scaled uniformly into the window and centred.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const ScreenFit fit = FitScreen(ow, oh, params_.height, 0);
    // The clear fills the bars around the scaled screen.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_FRect dst{float(fit.offsetX), float(fit.offsetY), float(kPictureWidth * fit.scale),
                        float(params_.height * fit.scale)};
    const SDL_Rect src{0, 0, params_.width, params_.height};
    SDL_RenderCopyF(r, Tex(screen_), &src, &dst);
    SDL_RenderPresent(r);
    ++framesShown_;
}

// On the main thread the frame is drawn at once. Elsewhere it is paced, stored as the single
// pending frame, and the window is woken. The caller then waits up to kHandOverWait for
// ServicePending. A null enabled pointer always allows.
GfxResult GfxDevice::Submit(GfxFrame frame, const std::atomic<bool>* enabled)
{
    if (OnMainThread()) {
        Execute(frame, true, nullptr);
        last_ = std::move(frame);
        DestroyGraveyard();  // textures only the previous frame still held
        return GfxResult::kShown;
    }
    auto allowed = [enabled] { return !enabled || enabled->load(); };
    if (lockstep_.load())
        return SubmitLockstep(std::move(frame), allowed);
    // Pacing: wait for this frame's slot before handing it over.
    std::chrono::steady_clock::time_point slot;
    {
        std::lock_guard lock(handMutex_);
        const auto now = std::chrono::steady_clock::now();
        const auto interval = GfxMinFrameInterval(vsyncWanted_.load(), vsyncActive_.load(), refreshHz_.load());
        // A frame later than its slot goes at once and the cadence restarts from it.
        slot = std::max(now, nextSlot_);
        nextSlot_ = slot + interval;
    }
    // Sleeps in steps of kEnabledPoll so a cleared flag ends the wait. A skipped frame has still
    // used up its slot.
    while (std::chrono::steady_clock::now() < slot) {
        if (!allowed()) {
            ++framesSkipped_;
            return GfxResult::kSkipped;
        }
        std::this_thread::sleep_until(std::min(slot, std::chrono::steady_clock::now() + kEnabledPoll));
    }
    std::unique_lock lock(handMutex_);
    if (hasPending_)
        ++framesSkipped_;  // the main thread never got to the one before: it is replaced
    pending_ = std::move(frame);
    hasPending_ = true;
    const uint64_t mine = ++submitted_;
    // While the main thread is marked stalled, the call does not wait. The frame stays pending for
    // the next ServicePending.
    const bool wait = !mainStalled_;
    lock.unlock();
    window_.PostFrameReady();
    if (!wait)
        return GfxResult::kShown;
    lock.lock();
    const auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
    // ServicePending records the newest submission number, so one executed frame releases every
    // earlier waiter.
    while (executed_ < mine) {
        if (!allowed() || std::chrono::steady_clock::now() >= deadline) {
            // Only a timeout while still allowed marks the main thread stalled. Being disabled
            // does not.
            if (allowed())
                mainStalled_ = true;  // a message box or a long stall: stop waiting on it
            // The frame is withdrawn only if it is still the pending one and no later submission
            // replaced it.
            if (hasPending_ && submitted_ == mine) {
                pending_.ops.clear();
                hasPending_ = false;
            }
            ++framesSkipped_;
            return GfxResult::kSkipped;
        }
        shownCv_.wait_for(lock, kEnabledPoll);
    }
    return GfxResult::kShown;
}

template <class Allowed>
GfxResult GfxDevice::SubmitLockstep(GfxFrame frame, const Allowed& allowed)
{
    std::unique_lock lock(handMutex_);
    if (loopEnded_ || !allowed()) {
        ++framesSkipped_;
        return GfxResult::kSkipped;
    }
    pending_ = std::move(frame);
    hasPending_ = true;
    const uint64_t mine = ++submitted_;
    lock.unlock();
    window_.PostFrameReady();
    lock.lock();
    while (executed_ < mine) {
        if (loopEnded_ || !allowed()) {
            if (hasPending_ && submitted_ == mine) {
                pending_.ops.clear();
                hasPending_ = false;
            }
            ++framesSkipped_;
            return GfxResult::kSkipped;
        }
        shownCv_.wait_for(lock, kEnabledPoll);
    }
    return GfxResult::kShown;
}

// Wakes the waiters so they see the flag on their next check.
void GfxDevice::LoopEnded()
{
    {
        std::lock_guard lock(handMutex_);
        loopEnded_ = true;
    }
    shownCv_.notify_all();
}

// Main thread only. The frame is taken under the lock but drawn outside it, so workers can submit
// meanwhile. The pending frame is always the latest, so submitted_ is its number.
void GfxDevice::ServicePending()
{
    GfxFrame frame;
    uint64_t seq;
    {
        std::lock_guard lock(handMutex_);
        if (!hasPending_) {
            DestroyGraveyard();
            return;
        }
        frame = std::move(pending_);
        // Leaves the moved-from frame empty.
        pending_.ops.clear();
        hasPending_ = false;
        seq = submitted_;
    }
    Execute(frame, true, nullptr);
    last_ = std::move(frame);
    DestroyGraveyard();  // textures only the previous frame still held
    {
        std::lock_guard lock(handMutex_);
        executed_ = std::max(executed_, seq);
        // Workers wait on the main thread again once it has shown a frame.
        mainStalled_ = false;
    }
    shownCv_.notify_all();
}

// Not a new frame, so it is never skipped as unchanged and never sent to the standing capture
// hook.
void GfxDevice::Redraw()
{
    Execute(last_, false, nullptr);
}

void GfxDevice::SetCaptureHook(CaptureHook hook)
{
    capture_ = std::move(hook);
}

// An empty hook gives false. Otherwise the last frame is drawn again and passed once to the hook.
bool GfxDevice::CaptureLast(const CaptureHook& hook)
{
    if (!hook)
        return false;
    Execute(last_, false, &hook);
    return true;
}

}  // namespace os
