// The halo transition: its six pictures and the drawing of one step.
#pragma once

#include "engine/image/LuEffectArea.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"

#include <array>
#include <cstdint>
#include <memory>

class LuFileSystem;

// The halo pictures, loaded together and freed together: the back picture added onto the
// darkened old picture, and five moving halos, each travelling from the top-left corner along
// a line of slope 3/4 over its own path length.
class LuHaloPictures {
public:
    static constexpr int32_t kMovingCount = 5;
    static constexpr const char* kBackName = "HaloBack.bmp";
    static constexpr std::array<const char*, kMovingCount> kMovingNames = {
        "HaloBlueB.bmp", "HaloYellowB.bmp", "HaloYellowS.bmp", "HaloBlueS.bmp", "HaloGreen.bmp"};
    static constexpr std::array<int32_t, kMovingCount> kPathLengths = {240, 84, 366, 160, 292};

    bool IsLoaded() const { return loaded_; }
    // Null when not loaded; a picture whose file did not open is not created.
    LuImage* Back() const { return back_.get(); }
    LuImage* Moving(int32_t n) const { return moving_[static_cast<size_t>(n)].get(); }

    // Loads every picture from the file system (a loaded record is freed first). A file that
    // does not open leaves its picture uncreated; a file that does not decode frees all six and
    // throws EGameErr, as does running out of memory.
    void Load(LuFileSystem& files);
    void Free();

private:
    bool loaded_ = false;
    std::unique_ptr<LuImage> back_;
    std::array<std::unique_ptr<LuImage>, kMovingCount> moving_;
};

void LoadHalo(LuHaloPictures& halo, LuFileSystem& files);
void FreeHalo(LuHaloPictures& halo);

// Draws step k of the halo transition into dest at dy and marks the area in rects (when given):
// 0 the old picture; 1 the old picture is darkened to half in place and the back picture added
// onto it, then dest is mixed toward it by 32; 2 and 3 the same mix by 43 and 64; 4 the old
// picture; 5-36 the cross-fade of old and new by 4k - 20 with the five halos added, halo n centred
// on (trunc(4e / 3), dy + e) with e = (k - 5) x L(n) / 32; 37 and above the new picture. Without
// pictures and with a new picture given, the new picture at once, answering true (done); every
// other step answers false. Without a new picture the old one stands in for it.
bool HaloStep(LuBaseImage& dest, int32_t dy, LuRectSet* rects, LuBaseImage& oldPicture, LuBaseImage* newPicture,
              int32_t step, const LuHaloPictures& halo);
