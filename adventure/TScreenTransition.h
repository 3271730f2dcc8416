// The screen transition: from an old picture to a new one in one of fifteen ways, drawn one step
// per frame. Used by the stage for its scene changes and by the game thread between screens.
#pragma once

#include "engine/image/LuAlpha.h"
#include "engine/image/LuHalo.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"
#include "engine/image/LuWater.h"

#include <cstdint>
#include <memory>

class LuFileSystem;
class LuStrA;

// Types:
//   0, 1, 2   cross-fade; the new picture's weight is k x p / 128 with k = 4, 8, 2 (ends at k x p >= 128)
//   3, 4      push: the new picture enters from the bottom / the top, offset p x height / 160 (ends at p >= 160)
//   5, 6      push: the new picture enters from the left / the right, offset p x width / 160
//   7 - 10    the zoom steps (final steps 36, 20, 36, 20)
//   11        the water ripple (70 steps; needs the water tables)
//   12        the halo (37 steps; needs the halo pictures)
//   13        two-phase mask wipe: level 16 x p; levels 0-255 wipe the old picture to black through
//             the mask, 256-510 wipe black to the new picture through the same mask (ends at p >= 32)
//   14        mask wipe: level 8 x p; the new picture's weight at a pixel is the mask level of
//             (mask value + level) (ends at p >= 32)
// p is the progress, rate x elapsed frames / 100. A mask wipe without a mask, the water without
// tables, the halo without pictures and any other type show the new picture at once.
class TScreenTransition {
public:
    static constexpr int32_t kScreenWidth = 1280;
    static constexpr int32_t kScreenHeight = 720;

    // The picture size the transition works at (the screen's; tests use smaller ones for the
    // types that do not need a whole screen).
    explicit TScreenTransition(int32_t width = kScreenWidth, int32_t height = kScreenHeight);
    ~TScreenTransition();
    TScreenTransition(const TScreenTransition&) = delete;
    TScreenTransition& operator=(const TScreenTransition&) = delete;

    // The pictures the transition mixes (4-byte pixels at the transition's size). Filled by the
    // caller before Start; the old picture is scratch for types 7-12.
    LuImage& OldPicture() { return old_; }
    LuImage& NewPicture() { return new_; }
    // Makes both pictures at the transition's size (cleared); false when memory runs out.
    bool CreatePictures();

    // The effect data, loaded before Start. A mask that is not exactly the transition's size
    // counts as no mask. Each answers whether the data is there; nothing throws.
    bool LoadMask(LuFileSystem& files, const LuStrA& name);
    bool SetMask(const LuBaseAlpha& mask);
    bool LoadWater(LuFileSystem& files);
    bool LoadHalo(LuFileSystem& files);
    bool HasMask() const { return hasMask_; }
    LuWaterTables& Water() { return water_; }
    // Frees the mask, the water tables and the halo pictures.
    void FreeData();
    // Frees the data and both pictures.
    void Release();

    // Starts the transition; false (nothing runs) when a picture is not the transition's size.
    bool Start(int32_t type, int32_t rate);
    bool Running() const { return running_; }
    // The transition has shown the new picture (or never started).
    bool Finished() const { return !running_; }
    int32_t Type() const { return type_; }
    int32_t Progress() const { return progress_; }
    int32_t Elapsed() const { return elapsed_; }

    // Frames passed: the progress follows.
    void Advance(int32_t frames);
    // Ends at once: the next draw shows the new picture.
    void Cut();
    // Draws into dest at (0, dy) when the progress changed since the last draw (always the first
    // time); marks the area in rects when given. Answers whether it drew. At the end it draws the
    // new picture and the transition stops running.
    bool Draw(LuBaseImage& dest, int32_t dy, LuRectSet* rects);

private:
    bool DrawStep(LuBaseImage& dest, int32_t dy);
    bool DrawCrossFade(LuBaseImage& dest, int32_t dy, int32_t k);
    bool DrawPush(LuBaseImage& dest, int32_t dy);
    bool DrawMaskWipe(LuBaseImage& dest, int32_t dy);
    bool DrawTwoPhaseWipe(LuBaseImage& dest, int32_t dy);
    bool DrawSteppedEffect(LuBaseImage& dest, int32_t dy);
    void ShowNew(LuBaseImage& dest, int32_t dy);
    LuRect Area(int32_t dy) const { return {0, dy, width_, dy + height_}; }

    int32_t width_;
    int32_t height_;
    LuImage old_;
    LuImage new_;
    LuAlpha mask_;
    LuAlpha level_;   // the per-pixel weights of a wipe step
    LuImage black_;   // the middle picture of the two-phase wipe
    bool hasMask_ = false;
    LuWaterTables water_;
    LuHaloPictures halo_;

    bool running_ = false;
    int32_t type_ = -1;
    int32_t rate_ = 100;
    int32_t elapsed_ = 0;
    int32_t progress_ = 0;
    int32_t drawnProgress_ = -1;
    int32_t step_ = 0;
    bool finalDrawn_ = false;
    bool cut_ = false;
};
