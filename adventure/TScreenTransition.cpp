// The screen transition object: progress, effect data and the drawing of each type.
#include "adventure/TScreenTransition.h"

#include "engine/base/LuErrors.h"
#include "engine/image/LuImageLoad.h"
#include "engine/image/LuZoom.h"
#include "os/OsDebug.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Push types finish at progress 160; at each step the new picture covers progress/160 of the
// height or width.
constexpr int32_t kPushSteps = 160;
// The mask wipes (types 13 and 14) end at progress 32.
constexpr int32_t kWipeEnd = 32;

// Types 7 to 12 are drawn by step functions with their own step counts: 11 by water, 12 by halo,
// the others by zoom.
bool IsStepped(int32_t type)
{
    return type >= 7 && type <= 12;
}

// The last step index of each stepped type; after it has been drawn, the next draw shows the new
// picture. Non-stepped types give 0.
int32_t FinalStep(int32_t type)
{
    switch (type) {
    case 7:
    case 9:
        return 36;
    case 8:
    case 10:
        return 20;
    case 11:
        return 70;
    case 12:
        return 37;
    default:
        return 0;
    }
}

}  // namespace

TScreenTransition::TScreenTransition(int32_t width, int32_t height) : width_(width), height_(height)
{
    // Every picture uses the 32-bit X888 layout, and Start rejects old or new pictures that are
    // not 4 bytes a pixel.
    for (LuImage* image : {&old_, &new_, &black_})
        image->SetFormat(kLuFormatX888);
}

TScreenTransition::~TScreenTransition() = default;

bool TScreenTransition::CreatePictures()
{
    // Pictures that already exist at the right size are kept, so repeated calls do not reallocate
    // them.
    for (LuImage* image : {&old_, &new_}) {
        if (image->IsCreated() && image->Width() == width_ && image->Height() == height_)
            continue;
        image->Release();
        if (!image->SetSize(width_, height_) || !image->Create())
            return false;
    }
    return true;
}

bool TScreenTransition::SetMask(const LuBaseAlpha& mask)
{
    // hasMask_ is cleared first, so any failure below leaves no mask in use.
    hasMask_ = false;
    if (!mask.IsCreated() || mask.Width() != width_ || mask.Height() != height_)
        return false;
    mask_.Release();
    if (!mask_.SetSize(width_, height_) || !mask_.Create())
        return false;
    // CopyFrom takes a non-const source; the mask is only read.
    auto& source = const_cast<LuBaseAlpha&>(mask);
    if (!mask_.CopyFrom(0, 0, source, 0, 0, width_, height_))
        return false;
    hasMask_ = true;
    return true;
}

bool TScreenTransition::LoadMask(LuFileSystem& files, const LuStrA& name)
{
    hasMask_ = false;
    mask_.Release();
    LuAlpha loaded;
    loaded.Release();
    if (!LoadMaskFile(loaded, name, files, 0, 0)) {
        os::DebugOut("transition: mask " + name.Str() + " missing or unreadable");
        return false;
    }
    // A mask of any other size than the picture would be read past its end: it counts as none.
    if (loaded.Width() != width_ || loaded.Height() != height_) {
        os::DebugOut("transition: mask " + name.Str() + " is not the screen's size");
        return false;
    }
    // SetMask copies the loaded pixels into mask_, so the local alpha can go when this returns.
    return SetMask(loaded);
}

bool TScreenTransition::LoadWater(LuFileSystem& files)
{
    // An exception counts as a failure, like a false return, and both write the same debug line.
    try {
        if (LoadWaterTables(water_, files))
            return true;
    } catch (const std::exception&) {
    }
    os::DebugOut("transition: water tables missing or short");
    return false;
}

bool TScreenTransition::LoadHalo(LuFileSystem& files)
{
    try {
        ::LoadHalo(halo_, files);
        // Success is judged by IsLoaded after the call, not by the call itself.
        return halo_.IsLoaded();
    } catch (const std::exception&) {
        os::DebugOut("transition: halo pictures unreadable");
        return false;
    }
}

void TScreenTransition::FreeData()
{
    // Only effect data is freed here; the old and new pictures stay until Release.
    hasMask_ = false;
    mask_.Release();
    level_.Release();
    black_.Release();
    FreeWaterTables(water_);
    FreeHalo(halo_);
}

void TScreenTransition::Release()
{
    FreeData();
    old_.Release();
    new_.Release();
    running_ = false;
    type_ = -1;
}

bool TScreenTransition::Start(int32_t type, int32_t rate)
{
    // Running is cleared first, so a failed check below leaves no transition active.
    running_ = false;
    type_ = -1;
    for (LuImage* image : {&old_, &new_}) {
        // Both pictures must exist at the screen size and 4 bytes a pixel, which CreatePictures
        // provides.
        if (!image->IsCreated() || image->Width() != width_ || image->Height() != height_ ||
            image->BytesPerPixel() != 4)
            return false;
    }
    type_ = type;
    rate_ = rate;
    elapsed_ = 0;
    progress_ = 0;
    drawnProgress_ = -1;
    step_ = -1;
    finalDrawn_ = false;
    cut_ = false;
    // Mask types need a level buffer, and type 13 also needs a black picture; if either cannot be
    // made, hasMask_ turns false and the draw just shows the new picture.
    if (type == 13 || type == 14) {
        if (hasMask_ && !level_.IsCreated())
            hasMask_ = level_.SetSize(width_, height_) && level_.Create();
        if (hasMask_ && type == 13 && !black_.IsCreated())
            hasMask_ = black_.SetSize(width_, height_) && black_.Create() && black_.Clear();
    }
    running_ = true;
    return true;
}

void TScreenTransition::Advance(int32_t frames)
{
    if (!running_ || frames <= 0)
        return;
    elapsed_ = static_cast<int32_t>(std::min<int64_t>(int64_t{elapsed_} + frames, std::numeric_limits<int32_t>::max()));
    // The rate is progress per 100 frames: rate 200 with 5 frames elapsed gives progress 10. A
    // negative product clamps to 0.
    const int64_t p = int64_t{rate_} * elapsed_ / 100;
    progress_ = static_cast<int32_t>(std::clamp<int64_t>(p, 0, std::numeric_limits<int32_t>::max()));
}

void TScreenTransition::Cut()
{
    // Cut only marks the transition; the next Draw shows the new picture and ends it.
    if (running_)
        cut_ = true;
}

bool TScreenTransition::Draw(LuBaseImage& dest, int32_t dy, LuRectSet* rects)
{
    if (!running_)
        return false;
    bool done = true;
    if (cut_) {
        ShowNew(dest, dy);
    } else {
        // Without new progress nothing is drawn and false is returned, so the caller has nothing
        // to present.
        if (progress_ == drawnProgress_)
            return false;
        drawnProgress_ = progress_;
        done = DrawStep(dest, dy);
    }
    if (rects)
        rects->Add(Area(dy));
    // A finished transition also resets type_ to -1, as Start and Release do.
    if (done) {
        running_ = false;
        type_ = -1;
    }
    return true;
}

void TScreenTransition::ShowNew(LuBaseImage& dest, int32_t dy)
{
    dest.Blit(0, dy, new_, 0, 0, width_, height_);
}

bool TScreenTransition::DrawStep(LuBaseImage& dest, int32_t dy)
{
    switch (type_) {
    case 0:
        return DrawCrossFade(dest, dy, 4);
    case 1:
        return DrawCrossFade(dest, dy, 8);
    case 2:
        return DrawCrossFade(dest, dy, 2);
    case 3:
    case 4:
    case 5:
    case 6:
        return DrawPush(dest, dy);
    case 13:
        return DrawTwoPhaseWipe(dest, dy);
    case 14:
        return DrawMaskWipe(dest, dy);
    default:
        if (IsStepped(type_))
            return DrawSteppedEffect(dest, dy);
        ShowNew(dest, dy);
        return true;
    }
}

bool TScreenTransition::DrawCrossFade(LuBaseImage& dest, int32_t dy, int32_t k)
{
    // k sets the speed: the fade ends once k * progress reaches 128, at progress 32 for k 4, 16
    // for k 8 and 64 for k 2.
    const int64_t mix = int64_t{k} * progress_;
    if (mix >= 128) {
        ShowNew(dest, dy);
        return true;
    }
    dest.CrossFade(0, dy, old_, 0, 0, new_, 0, 0, width_, height_, static_cast<int32_t>(mix));
    return false;
}

bool TScreenTransition::DrawPush(LuBaseImage& dest, int32_t dy)
{
    if (progress_ >= kPushSteps) {
        ShowNew(dest, dy);
        return true;
    }
    // With height 720 and progress 40, down = 40 * 720 / 160 = 180, so type 3 shows the old
    // picture shifted up 180 rows and the new picture's top 180 rows at the bottom.
    const int32_t down = progress_ * height_ / kPushSteps;
    const int32_t across = progress_ * width_ / kPushSteps;
    const int32_t w = width_, h = height_;
    switch (type_) {
    case 3:  // the new picture comes up from the bottom
        if (h - down > 0)
            dest.Blit(0, dy, old_, 0, down, w, h - down);
        if (down > 0)
            dest.Blit(0, dy + h - down, new_, 0, 0, w, down);
        break;
    case 4:  // from the top
        if (down > 0)
            dest.Blit(0, dy, new_, 0, h - down, w, down);
        if (h - down > 0)
            dest.Blit(0, dy + down, old_, 0, 0, w, h - down);
        break;
    case 5:  // from the left
        if (across > 0)
            dest.Blit(0, dy, new_, w - across, 0, across, h);
        if (w - across > 0)
            dest.Blit(across, dy, old_, 0, 0, w - across, h);
        break;
    default:  // from the right
        if (w - across > 0)
            dest.Blit(0, dy, old_, across, 0, w - across, h);
        if (across > 0)
            dest.Blit(w - across, dy, new_, 0, 0, across, h);
        break;
    }
    return false;
}

bool TScreenTransition::DrawMaskWipe(LuBaseImage& dest, int32_t dy)
{
    // The level is 8 per progress step, so progress 10 gives 80; the mask is cut at that level to
    // build the alpha for the new picture.
    const int32_t level = 8 * std::min(progress_, kWipeEnd);
    if (!hasMask_ || progress_ >= kWipeEnd || level > 254) {
        ShowNew(dest, dy);
        return true;
    }
    dest.Blit(0, dy, old_, 0, 0, width_, height_);
    if (level > 0) {
        level_.LevelFrom(mask_, width_, height_, level);
        dest.BlitAlpha(0, dy, new_, 0, 0, width_, height_, level_);
    }
    return false;
}

bool TScreenTransition::DrawTwoPhaseWipe(LuBaseImage& dest, int32_t dy)
{
    if (!hasMask_ || progress_ >= kWipeEnd) {
        ShowNew(dest, dy);
        return true;
    }
    // Progress 10 gives level 160, which is still the darkening phase; progress 16 gives 256,
    // plain black; progress 20 gives 320, revealing the new picture at level 64.
    const int32_t level = 16 * progress_;
    if (level < 256) {
        // The old picture goes to black, darkest mask values first.
        dest.Blit(0, dy, old_, 0, 0, width_, height_);
        if (level > 0) {
            level_.LevelFrom(mask_, width_, height_, level);
            dest.BlitAlpha(0, dy, black_, 0, 0, width_, height_, level_);
        }
    } else {
        // Then the new picture comes out of black in the same order.
        dest.Blit(0, dy, black_, 0, 0, width_, height_);
        if (level > 256) {
            level_.LevelFrom(mask_, width_, height_, level - 256);
            dest.BlitAlpha(0, dy, new_, 0, 0, width_, height_, level_);
        }
    }
    return false;
}

bool TScreenTransition::DrawSteppedEffect(LuBaseImage& dest, int32_t dy)
{
    // Stepped effects are drawn only at full screen size; at any other size, or after the final
    // step, the new picture is shown.
    if (finalDrawn_ || width_ != kScreenWidth || height_ != kScreenHeight) {
        ShowNew(dest, dy);
        return true;
    }
    // Each call draws step k and returns true when the effect reports that it has finished.
    auto step = [&](int32_t k) {
        if (type_ == 11)
            return WaterStep(dest, dy, nullptr, old_, &new_, k, water_);
        if (type_ == 12)
            return HaloStep(dest, dy, nullptr, old_, &new_, k, halo_);
        return ZoomStep(dest, dy, nullptr, old_, &new_, k, type_);
    };
    // On the first draw, step 0 is drawn and then step 1 at once.
    if (step_ < 0) {
        step_ = 0;
        if (step(0))
            return true;
    }
    // step_ counts the draws that saw new progress, not the progress value itself.
    ++step_;
    if (step(step_))
        return true;
    // For example, type 8 sets finalDrawn_ at step 20, and the next draw shows the new picture and
    // ends.
    if (step_ >= FinalStep(type_))
        finalDrawn_ = true;
    return false;
}
