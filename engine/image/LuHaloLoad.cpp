// Loading and freeing the halo pictures.
#include "engine/base/LuErrors.h"
#include "engine/base/LuFileSystem.h"
#include "engine/image/LuEffectFile.h"
#include "engine/image/LuHalo.h"
#include "engine/image/LuImageLoad.h"

#include <new>
#include <stdexcept>

namespace {

// A new picture in the screen's pixel size, decoded from the file when it opens.
std::unique_ptr<LuImage> LoadPicture(LuFileSystem& files, const char* name)
{
    auto picture = std::make_unique<LuImage>();
    // The layout must be set while the picture is still uncreated, since SetBytesPerPixel refuses
    // created images. A refusal is a game error.
    if (!picture->SetBytesPerPixel(LuScreenBytesPerPixel())) {
        throw EGameErr();
    }
    // The file is handed back to the file system when file leaves scope, after decoding.
    const LuEffectFile file(files, name);
    // A missing file is not an error: the picture comes back uncreated, and the step code skips
    // uncreated pictures.
    if (file.Stream() != nullptr &&
        !LoadImageFromStream(*picture, LuImageKindFromName(name), *file.Stream(), 0, 0, nullptr)) {
        throw EGameErr();
    }
    return picture;
}

}  // namespace

void LuHaloPictures::Load(LuFileSystem& files)
{
    // Freeing first leaves loaded_ false during the load, so a throw part-way through never
    // reports a loaded record.
    Free();
    try {
        back_ = LoadPicture(files, kBackName);
        for (int32_t n = 0; n < kMovingCount; ++n) {
            moving_[static_cast<size_t>(n)] = LoadPicture(files, kMovingNames[static_cast<size_t>(n)]);
        }
    } catch (const std::bad_alloc&) {
        Free();
        throw EGameErr();
    } catch (...) {
        Free();
        throw;
    }
    loaded_ = true;
}

void LuHaloPictures::Free()
{
    loaded_ = false;
    back_.reset();
    for (std::unique_ptr<LuImage>& picture : moving_) {
        picture.reset();
    }
}

void LoadHalo(LuHaloPictures& halo, LuFileSystem& files)
{
    halo.Load(files);
}

void FreeHalo(LuHaloPictures& halo)
{
    halo.Free();
}
