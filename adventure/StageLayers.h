// The stage's layers: the background record and the character records, how their pictures are
// loaded (tinted and filtered) and drawn.
#pragma once

#include "adventure/StageRules.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LuFileSystem;

// A decoded picture and its optional alpha mask.
struct TStagePicture {
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> mask;
    bool Loaded() const { return image != nullptr && image->IsCreated(); }
};

// Decodes a picture file into 4-byte pixels; an empty picture when the file is missing or broken
// (logged with LUCENT_DEBUG=1).
TStagePicture LoadStagePicture(LuFileSystem& files, const std::string& name);
// An 8-bit mask file next to a picture ("bg010.png" -> "bg010m.bmp"); null when there is none.
std::unique_ptr<LuAlpha> LoadStageMask(LuFileSystem& files, const std::string& pictureName);
std::string MaskNameFor(const std::string& pictureName);

// Colours applied after loading: the tint (each channel x colour / 128, saturating) and the
// colour filters (1: blue (2b + g + r) / 8, green (b + 2g + r) / 5, red (b + g + 2r) / 4;
// 2: grey (r + g + b) / 3 inverted).
void ApplyTint(LuBaseImage& image, int32_t tintMode);
void ApplyColourFilter(LuBaseImage& image, int32_t filter);

// The background: frames stacked vertically, one 1280 x 720 frame each.
struct TBgRecord {
    TBackgroundChoice choice;
    TStagePicture picture;
    int32_t frame = 0;
    int32_t tick = 0;

    // Advances the animation by one update; true when the frame changed.
    bool Step();
    // Draws the local rectangle (x, y, w, h) of the 1280 x 720 stage at (destX, destY).
    void Draw(LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t w, int32_t h);
    bool SameLook(const TBackgroundChoice& other) const;
};

// One character portrait with its eye and feature overlays.
struct TCharRecord {
    int32_t number = -1;
    TStagePicture picture;
    TStagePicture eye;
    TStagePicture feature;
    int32_t eyeX = 0, eyeY = 0;
    int32_t featureX = 0, featureY = 0;
    TBlinkSchedule blink;
    TFeatureSchedule featureCycle;
    int32_t centreX = 0;   // the panel's centre on the stage
    int32_t alpha = 128;   // 0-128
    int32_t moveMode = 0;  // 1 fade, 2 rightwards, 3 leftwards while it enters or leaves
    int32_t slot = 0;
    int32_t tintMode = 0;      // the colouring the pictures were loaded with
    int32_t colourFilter = 0;

    bool Shown() const { return number >= 0 && picture.Loaded(); }
    int32_t Width() const { return picture.Loaded() ? picture.image->Width() : 0; }
    int32_t Height() const { return picture.Loaded() ? picture.image->Height() : 0; }
    // The character's rectangle on the stage.
    int32_t Left() const { return centreX - Width() / 2; }
    int32_t Top() const { return (720 - Height()) / 2; }
    // Advances the overlays by one update; true when what is shown changed.
    bool Step(LuRandom& random);
    // Draws the local rectangle (x, y, w, h) of the portrait at (destX, destY).
    void Draw(LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t w, int32_t h);
};

// Gives the picture of that file name, coloured as the scene wants (an empty picture when missing).
using TPictureGetter = std::function<TStagePicture(const std::string& name)>;
class LuCsvTable;
// The files character `number` needs: the portrait and the overlays its table rows name.
std::vector<std::string> CharacterFiles(int32_t number, const LuCsvTable& eyeTable, const LuCsvTable& featureTable);
// Loads character `number` for `slot` (999 is a 16 x 16 placeholder); a missing portrait leaves the
// record with number -1. Overlays come from the eye and feature tables.
TCharRecord LoadCharacter(const TPictureGetter& get, int32_t number, int32_t slot, const LuCsvTable& eyeTable,
                          const LuCsvTable& featureTable);
