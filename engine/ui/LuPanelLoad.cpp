/*
 * Loaders that build a picture, an optional mask or an animation table and hand them to a panel,
 * which then keeps them alive. Each loader builds everything first and hands it over only after
 * every step succeeds, so a failure leaves the panel's picture as it was.
 */
#include "engine/ui/LuPanelLoad.h"

#include <memory>

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuAnimeTable.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageLoad.h"

bool SetPanelImageFile(LuStdPanel& panel, const LuStrA& name, LuFileSystem& files) {
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> mask;
    // CreateImageFromFile decides whether a mask comes back; AdoptLoadedImage then picks draw mode
    // 1 with a mask, else 0.
    if (!CreateImageFromFile(name, files, image, mask)) return false;
    panel.AdoptLoadedImage(std::move(image), std::move(mask));
    return true;
}

bool CreatePanelImage(LuStdPanel& panel, int32_t width, int32_t height, bool withMask) {
    auto image = std::make_unique<LuImage>();
    // Uses the screen's bytes per pixel, so the blank picture can be blitted without conversion.
    if (!image->SetBytesPerPixel(LuScreenBytesPerPixel()) || !image->SetSize(width, height) || !image->Create()) {
        return false;
    }
    std::unique_ptr<LuAlpha> mask;
    if (withMask) {
        mask = std::make_unique<LuAlpha>();
        // Returning here frees the finished image too, and the panel is untouched.
        if (!mask->SetSize(width, height) || !mask->Create()) return false;
    }
    panel.AdoptLoadedImage(std::move(image), std::move(mask));
    return true;
}

void ReleasePanelImage(LuStdPanel& panel) { panel.ReleaseLoadedImage(); }

bool SetPanelAnimeFile(LuStdProgram& panel, const LuStrA& baseName, LuFileSystem& files) {
    if (!SetPanelImageFile(panel, baseName + ".png", files)) return false;
    // A failure from this point leaves the picture from the .png already attached.
    std::unique_ptr<LuMemoryStream> stream = files.Load(baseName + ".anm");
    if (!stream) return false;
    auto table = std::make_unique<LuAnimeTable>();
    bool loaded = table->Load(*stream);
    // The stream goes back to the file system before the result is checked, so it is closed on
    // both paths.
    files.CloseLoaded(stream);
    if (!loaded) return false;
    panel.AdoptAnimeTable(std::move(table));
    return true;
}
