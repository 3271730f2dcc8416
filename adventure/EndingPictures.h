// The ending's pictures: the credit pages, the logo, the character's sheet, the shots and the
// night sky, with the white and black pictures the credits and the fade are drawn from.
#pragma once

#include "adventure/EndingScene.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

#include <array>
#include <memory>
#include <string>

class LuFileSystem;

namespace ending {

constexpr int32_t kCreditPages = 18;

struct Pictures {
    LuImage white;                                  // the colour of the credit text
    LuImage black;                                  // what the logo fades to
    std::array<LuAlpha, kCreditPages> credits;      // "ED_Credit01.bmp" .. "ED_Credit18.bmp"
    LuImage logo;                                   // "ED_Logo.png", opaque
    std::unique_ptr<LuImage> sheet;                 // "ED_Ilsemo.png": 3 columns by 4 rows
    std::unique_ptr<LuAlpha> sheetMask;
    std::unique_ptr<LuImage> shot;                  // "ED_Shot.png": small shot left, big shot right
    std::unique_ptr<LuAlpha> shotMask;
    std::unique_ptr<LuImage> night;                 // "ED_Night.png": 8 frames of 1280 x 720 stacked
    SpriteSize sprite;

    // Makes the screen-sized pictures and loads the files. A missing or unreadable credit page
    // stays white (every mask value 255) and a missing logo black; false, with the reason in
    // `error`, when a picture cannot be made or the sheet, the shots or the night sky cannot be
    // loaded.
    bool Load(LuFileSystem* files, std::string& error);
    void Release();
};

}  // namespace ending
