// One step of the halo transition.
#include "engine/image/LuHalo.h"

namespace {

constexpr uint32_t kHalveEveryChannel = 0x404040;  // Tint factor 64 of 128
constexpr int32_t kFirstMovingStep = 5;
constexpr int32_t kDoneStep = 37;
constexpr int32_t kPathSteps = 32;

// Darkens the old picture to half and adds the back picture onto it.
void DarkenOldPicture(LuBaseImage& oldPicture, const LuHaloPictures& halo)
{
    // The old picture itself is changed, so step 4 and the later cross-fade read the darkened
    // picture. Each call at step 1 halves it again.
    oldPicture.Tint(0, 0, kLuEffectWidth - 1, kLuEffectHeight - 1, kHalveEveryChannel);
    LuImage* back = halo.Back();
    if (back != nullptr && back->IsCreated()) {
        oldPicture.AddBlit(0, 0, *back, 0, 0, back->Width(), back->Height());
    }
}

// Adds each moving halo centred on its point of the path at this step.
void AddMovingHalos(LuBaseImage& dest, int32_t dy, int32_t step, const LuHaloPictures& halo)
{
    for (int32_t n = 0; n < LuHaloPictures::kMovingCount; ++n) {
        LuImage* picture = halo.Moving(n);
        if (picture == nullptr || !picture->IsCreated()) {
            continue;
        }
        // For example, halo 0 (L 240) at step 21 gives e = 16 x 240 / 32 = 120, so its centre is
        // (160, dy + 120). At step 5, e is 0 and the centre is the corner (0, dy).
        const int32_t e = (step - kFirstMovingStep) * LuHaloPictures::kPathLengths[static_cast<size_t>(n)] / kPathSteps;
        const int32_t w = picture->Width();
        const int32_t h = picture->Height();
        dest.AddBlit(4 * e / 3 - w / 2, dy + e - h / 2, *picture, 0, 0, w, h);
    }
}

}  // namespace

bool HaloStep(LuBaseImage& dest, int32_t dy, LuRectSet* rects, LuBaseImage& oldPicture, LuBaseImage* newPicture,
              int32_t step, const LuHaloPictures& halo)
{
    // finalPicture is read only from step 37 on.
    LuBaseImage& finalPicture = newPicture != nullptr ? *newPicture : oldPicture;
    // The area is marked before any branch, so every call reports it, including the early finish
    // without pictures.
    LuMarkEffectArea(rects, dy);
    if (!halo.IsLoaded() && newPicture != nullptr) {
        LuCopyEffectArea(dest, dy, *newPicture);
        return true;
    }
    // Steps 1 to 3 mix the darkened old picture into dest by growing amounts, so dest must still
    // hold the previous step's result.
    switch (step) {
    case 1:
        DarkenOldPicture(oldPicture, halo);
        dest.BlendInto(0, dy, oldPicture, 0, 0, kLuEffectWidth, kLuEffectHeight, 32);
        return false;
    case 2:
        dest.BlendInto(0, dy, oldPicture, 0, 0, kLuEffectWidth, kLuEffectHeight, 43);
        return false;
    case 3:
        dest.BlendInto(0, dy, oldPicture, 0, 0, kLuEffectWidth, kLuEffectHeight, 64);
        return false;
    default:
        break;
    }
    // Step 0, step 4 and any negative step land here.
    if (step < kFirstMovingStep) {
        LuCopyEffectArea(dest, dy, oldPicture);
    } else if (step < kDoneStep) {
        if (newPicture != nullptr) {
            // The mix amount 4k - 20 runs from 0 at step 5 to 124 at step 36; step 37 then copies
            // the new picture outright.
            dest.CrossFade(0, dy, oldPicture, 0, 0, *newPicture, 0, 0, kLuEffectWidth, kLuEffectHeight,
                           4 * step - 20);
        } else {
            LuCopyEffectArea(dest, dy, oldPicture);
        }
        AddMovingHalos(dest, dy, step, halo);
    } else {
        LuCopyEffectArea(dest, dy, finalPicture);
    }
    return false;
}
