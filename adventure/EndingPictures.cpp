// The ending's pictures: loading and release.
#include "adventure/EndingPictures.h"

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImageLoad.h"
#include "os/OsDebug.h"

namespace ending {
namespace {

// Released first, so a second Load rebuilds the picture. The format and size must be set before
// Create, and each step must succeed.
bool MakeScreenImage(LuImage& image)
{
    image.Release();
    return image.SetBytesPerPixel(LuScreenBytesPerPixel()) && image.SetSize(kScreenW, kScreenH) && image.Create();
}

bool MakeScreenMask(LuAlpha& mask)
{
    mask.Release();
    return mask.SetSize(kScreenW, kScreenH) && mask.Create();
}

// A page is taken only when it decodes whole at the screen's size; anything else leaves the
// page white rather than half-written.
void LoadCreditPage(LuAlpha& page, const LuStrA& name, LuFileSystem* files)
{
    // No file system or no file leaves the page as MakeScreenMask made it.
    if (files == nullptr || !files->Exists(name))
        return;
    LuAlpha loaded;
    // The size must match exactly, because DrawStripItem stencils whole 1280-wide rows from the
    // page.
    if (!LoadMaskFile(loaded, name, *files, 0, 0) || loaded.Width() != kScreenW || loaded.Height() != kScreenH) {
        os::DebugOut(std::string("ending: credit page not usable: ") + name.c_str());
        return;
    }
    // Copied into the existing mask, so a failed load never leaves the page replaced.
    page.CopyFrom(0, 0, loaded, 0, 0, kScreenW, kScreenH);
}

// A picture with its alpha; a file without alpha is drawn whole (a mask of 255).
bool LoadMasked(const char* name, LuFileSystem* files, std::unique_ptr<LuImage>& image,
                std::unique_ptr<LuAlpha>& mask)
{
    if (files == nullptr || !CreateImageFromFile(name, *files, image, mask))
        return false;
    // The decoder gave no alpha, so a mask is made at the image's size and DrawMasked always has
    // one to use.
    if (!mask) {
        mask = std::make_unique<LuAlpha>();
        if (!mask->SetSize(image->Width(), image->Height()) || !mask->Create())
            return false;
    }
    return true;
}

}  // namespace

bool Pictures::Load(LuFileSystem* files, std::string& error)
{
    // Only white is filled. Black and the logo keep what Create gave them, and the logo is
    // overwritten when its file loads.
    if (!MakeScreenImage(white) || !white.FillRect(0, 0, kScreenW - 1, kScreenH - 1, 0xFFFFFF) ||
        !MakeScreenImage(black) || !MakeScreenImage(logo)) {
        error = "cannot make the screen pictures";
        return false;
    }
    for (int32_t i = 0; i < kCreditPages; ++i) {
        if (!MakeScreenMask(credits[static_cast<size_t>(i)])) {
            error = "cannot make the credit pages";
            return false;
        }
        // File numbers start at 1: page index 0 reads "ED_Credit01.bmp".
        LoadCreditPage(credits[static_cast<size_t>(i)], LuStrA::Formatted("ED_Credit%02d.bmp", i + 1), files);
    }
    // A logo that fails to load is only logged; without a file system no load is tried.
    if (files != nullptr && !LoadImageFile(logo, "ED_Logo.png", 0, 0, *files, nullptr))
        os::DebugOut("ending: no logo picture");
    if (!LoadMasked("ED_Ilsemo.png", files, sheet, sheetMask)) {
        error = "missing ED_Ilsemo.png";
        return false;
    }
    if (!LoadMasked("ED_Shot.png", files, shot, shotMask)) {
        error = "missing ED_Shot.png";
        return false;
    }
    std::unique_ptr<LuAlpha> nightMask;
    // The night sky is drawn without a mask, so any alpha it carries is dropped with this local.
    if (files == nullptr || !CreateImageFromFile("ED_Night.png", *files, night, nightMask)) {
        error = "missing ED_Night.png";
        return false;
    }
    // Must follow the sheet's load, since it dereferences sheet. A 192 x 256 sheet, for example,
    // gives 64 x 64 cells.
    sprite = {sheet->Width() / 3, sheet->Height() / 4};
    return true;
}

// Frees every picture and zeroes the cell size, so a later Load starts from nothing.
void Pictures::Release()
{
    white.Release();
    black.Release();
    for (LuAlpha& page : credits)
        page.Release();
    logo.Release();
    sheet.reset();
    sheetMask.reset();
    shot.reset();
    shotMask.reset();
    night.reset();
    sprite = {};
}

}  // namespace ending
