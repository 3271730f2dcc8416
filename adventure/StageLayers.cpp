// Loading and drawing of the stage's background and character layers.
#include "adventure/StageLayers.h"

#include "engine/base/LuCsvTable.h"
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuRandom.h"
#include "engine/image/LuImageLoad.h"
#include "os/OsDebug.h"

#include <algorithm>

namespace {

// The stage's size; a background's animation frames are stacked at this height.
constexpr int32_t kStageW = 1280;
constexpr int32_t kStageH = 720;

// Clips the source rectangle (sx, sy, w, h) of a picture of size pw x ph with its destination.
struct Clip {
    int32_t dx, dy, sx, sy, w, h;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// Only the source side is clipped. Example: sx -10, w 100, dx 0 gives dx 10, w 90, sx 0; a 50-wide
// picture then cuts w to 50.
Clip ClipSource(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t pw, int32_t ph)
{
    if (sx < 0) {
        dx -= sx, w += sx, sx = 0;
    }
    if (sy < 0) {
        dy -= sy, h += sy, sy = 0;
    }
    w = std::min(w, pw - sx);
    h = std::min(h, ph - sy);
    return {dx, dy, sx, sy, w, h};
}

// Alpha of 128 or more draws whole, and lower alphas fade. A mask that was never created is
// ignored, and the plain copy or blend is used.
void DrawFaded(LuBaseImage& dest, const Clip& c, LuImage& image, LuAlpha* mask, int32_t alpha)
{
    if (c.Empty() || alpha <= 0)
        return;
    if (mask && mask->IsCreated()) {
        if (alpha >= 128)
            dest.BlitAlpha(c.dx, c.dy, image, c.sx, c.sy, c.w, c.h, *mask);
        else
            dest.BlitAlphaFade(c.dx, c.dy, image, c.sx, c.sy, c.w, c.h, *mask, alpha);
    } else if (alpha >= 128) {
        dest.Blit(c.dx, c.dy, image, c.sx, c.sy, c.w, c.h);
    } else {
        dest.BlendInto(c.dx, c.dy, image, c.sx, c.sy, c.w, c.h, alpha);
    }
}

// Draws frame `frame` (1 or 2) of an overlay placed at (ox, oy) in the portrait, for the portrait's
// local rectangle (x, y, w, h) landing at (destX, destY).
void DrawOverlay(LuBaseImage& dest, TStagePicture& overlay, int32_t ox, int32_t oy, int32_t frame, int32_t alpha,
                 int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Frame 0 shows no overlay. The picture holds its two frames stacked, each half its height.
    if (frame < 1 || !overlay.Loaded())
        return;
    const int32_t ow = overlay.image->Width();
    const int32_t oh = overlay.image->Height() / 2;
    // The overlap of the requested portrait rectangle with the overlay, in portrait coordinates.
    const int32_t left = std::max(x, ox), top = std::max(y, oy);
    const int32_t right = std::min(x + w, ox + ow), bottom = std::min(y + h, oy + oh);
    if (right <= left || bottom <= top)
        return;
    // Example: overlay at (100, 50), 40 x 20 per frame, frame 2, request (0, 0, 200, 200) landing
    // at (500, 300). The result is dest (600, 350), source (0, 20), size 40 x 20.
    const Clip c{destX + left - x, destY + top - y, left - ox, (frame - 1) * oh + top - oy, right - left, bottom - top};
    DrawFaded(dest, c, *overlay.image, overlay.mask.get(), alpha);
}

// Linear search of column 0; the first match wins, and -1 means none.
int32_t FindRow(const LuCsvTable& table, int32_t number)
{
    for (int32_t row = 0; row < table.RowCount(); ++row)
        if (table.Int(0, row) == number)
            return row;
    return -1;
}

std::string Numbered(const char* pattern, int32_t number)
{
    char text[32];
    // snprintf truncates anything past 31 characters.
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

}  // namespace

// An empty name returns an empty record silently. A missing file, a failed decode or a picture
// without 4 bytes per pixel is logged and also returns empty.
TStagePicture LoadStagePicture(LuFileSystem& files, const std::string& name)
{
    TStagePicture out;
    if (name.empty())
        return out;
    if (!files.Exists(LuStrA(name))) {
        os::DebugOut("stage: picture " + name + " is missing");
        return out;
    }
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> mask;
    if (!CreateImageFromFile(LuStrA(name), files, image, mask) || !image || image->BytesPerPixel() != 4) {
        os::DebugOut("stage: picture " + name + " cannot be decoded");
        return out;
    }
    out.image = std::move(image);
    out.mask = std::move(mask);
    return out;
}

// "bg01.png" gives "bg01m.bmp"; a name with no dot gets "m.bmp" appended whole.
std::string MaskNameFor(const std::string& pictureName)
{
    const size_t dot = pictureName.rfind('.');
    return (dot == std::string::npos ? pictureName : pictureName.substr(0, dot)) + "m.bmp";
}

// A missing mask file returns null without logging; only a failed decode is logged.
std::unique_ptr<LuAlpha> LoadStageMask(LuFileSystem& files, const std::string& pictureName)
{
    const std::string name = MaskNameFor(pictureName);
    if (!files.Exists(LuStrA(name)))
        return nullptr;
    auto mask = std::make_unique<LuAlpha>();
    mask->Release();
    if (!LoadMaskFile(*mask, LuStrA(name), files, 0, 0)) {
        os::DebugOut("stage: mask " + name + " cannot be decoded");
        return nullptr;
    }
    return mask;
}

// A colour of 0 from TintColour leaves the image untouched.
void ApplyTint(LuBaseImage& image, int32_t tintMode)
{
    const uint32_t colour = TintColour(tintMode);
    if (colour != 0)
        image.Tint(0, 0, image.Width() - 1, image.Height() - 1, colour);
}

// Changes pixels in place, only for filters 1 and 2 on 4-byte pixels. Filter 1 with b = g = r =
// 200 gives b 100, g 160, r 200. Filter 2 inverts the grey: 200, 200, 200 becomes 55.
void ApplyColourFilter(LuBaseImage& image, int32_t filter)
{
    if ((filter != 1 && filter != 2) || image.BytesPerPixel() != 4 || !image.Lock())
        return;
    for (int32_t y = 0; y < image.Height(); ++y) {
        uint8_t* p = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x, p += 4) {
            const int32_t b = p[0], g = p[1], r = p[2];
            if (filter == 1) {
                p[0] = static_cast<uint8_t>((2 * b + g + r) / 8);
                p[1] = static_cast<uint8_t>((b + 2 * g + r) / 5);
                p[2] = static_cast<uint8_t>((b + g + 2 * r) / 4);
            } else {
                const auto grey = static_cast<uint8_t>(255 - (r + g + b) / 3);
                p[0] = p[1] = p[2] = grey;
            }
        }
    }
    image.Unlock();
    image.MarkAllChanged();
}

bool TBgRecord::Step()
{
    // Nothing to animate without two frames and a loaded picture.
    if (choice.frames < 2 || !picture.Loaded())
        return false;
    // With interval 3 the frame changes on every third call. An interval of 1 or less changes it
    // on every call.
    if (++tick < choice.interval)
        return false;
    tick = 0;
    frame = (frame + 1) % choice.frames;
    return true;
}

void TBgRecord::Draw(LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Picture number 998 fills white and any other fills black, used only when no picture is
    // loaded.
    const uint32_t fill = choice.picture == 998 ? 0xFFFFFF : 0;
    if (!picture.Loaded()) {
        dest.FillRect(destX, destY, destX + w - 1, destY + h - 1, fill);
        return;
    }
    LuImage& image = *picture.image;
    const int32_t frameTop = frame * kStageH;
    // Capping the source height at the current frame's end, shifted by shiftY, stops the clip from
    // reading into the next frame.
    const int32_t ph = std::min(image.Height(), frameTop + kStageH + choice.shiftY);
    const Clip c = ClipSource(destX, destY, choice.shiftX + x, choice.shiftY + frameTop + y, w, h, image.Width(), ph);
    // Only an unmasked picture filling the whole request hides what lies beneath. Otherwise the
    // area is cleared to black first.
    const bool covers = !c.Empty() && c.w == w && c.h == h && !picture.mask;
    if (!covers)
        dest.FillRect(destX, destY, destX + w - 1, destY + h - 1, 0);
    if (c.Empty())
        return;
    // The mask is used only when it reaches the picture's width and the rows in use; otherwise the
    // picture is copied plainly.
    if (picture.mask && picture.mask->Width() >= image.Width() && picture.mask->Height() >= ph)
        dest.BlitAlpha(c.dx, c.dy, image, c.sx, c.sy, c.w, c.h, *picture.mask);
    else
        dest.Blit(c.dx, c.dy, image, c.sx, c.sy, c.w, c.h);
}

bool TBgRecord::SameLook(const TBackgroundChoice& other) const
{
    // The shift, frame count and interval are not part of this comparison.
    return choice.picture == other.picture && choice.animVariant == other.animVariant &&
           choice.tintMode == other.tintMode && choice.weatherMode == other.weatherMode &&
           choice.colourFilter == other.colourFilter && choice.file == other.file;
}

bool TCharRecord::Step(LuRandom& random)
{
    // True only when an overlay's visible frame changed, so the caller can skip redrawing
    // otherwise.
    bool changed = false;
    if (eye.Loaded()) {
        const int32_t before = blink.Frame();
        blink.Step(random);
        changed |= blink.Frame() != before;
    }
    if (feature.Loaded()) {
        const int32_t before = featureCycle.Frame();
        featureCycle.Step();
        changed |= featureCycle.Frame() != before;
    }
    return changed;
}

void TCharRecord::Draw(LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Shown() || alpha <= 0)
        return;
    LuImage& image = *picture.image;
    const Clip c = ClipSource(destX, destY, x, y, w, h, image.Width(), image.Height());
    // The portrait and both overlays share one alpha and one clip rectangle, with the overlays
    // drawn over the portrait.
    DrawFaded(dest, c, image, picture.mask.get(), alpha);
    DrawOverlay(dest, eye, eyeX, eyeY, blink.Frame(), alpha, destX, destY, x, y, w, h);
    DrawOverlay(dest, feature, featureX, featureY, featureCycle.Frame(), alpha, destX, destY, x, y, w, h);
}

std::vector<std::string> CharacterFiles(int32_t number, const LuCsvTable& eyeTable, const LuCsvTable& featureTable)
{
    std::vector<std::string> files;
    // Negative numbers and the placeholder need no files. Eye and feature files are listed only
    // when their table has a row for the number.
    if (number < 0 || number == 999)
        return files;
    files.push_back(Numbered("chr%03d.png", number));
    if (FindRow(eyeTable, number) >= 0)
        files.push_back(Numbered("eye%03d.png", number));
    if (FindRow(featureTable, number) >= 0)
        files.push_back(Numbered("fea%03d.png", number));
    return files;
}

TCharRecord LoadCharacter(const TPictureGetter& get, int32_t number, int32_t slot, const LuCsvTable& eyeTable,
                          const LuCsvTable& featureTable)
{
    TCharRecord record;
    record.slot = slot;
    // The slot and home position are set even when nothing loads. number is set only once a
    // picture exists.
    record.centreX = HomeX(slot);
    if (number < 0)
        return record;
    if (number == 999) {
        // A placeholder that takes the slot without showing anything.
        record.picture.image = std::make_unique<LuImage>();
        record.picture.image->SetFormat(kLuFormatX888);
        record.picture.image->SetSize(16, 16);
        record.picture.mask = std::make_unique<LuAlpha>();
        record.picture.mask->SetSize(16, 16);
        // The placeholder counts as shown only when the image and mask are made and the mask
        // cleared.
        if (record.picture.image->Create() && record.picture.mask->Create() && record.picture.mask->Clear())
            record.number = number;
        return record;
    }
    record.picture = get(Numbered("chr%03d.png", number));
    if (!record.picture.Loaded())
        return record;
    record.number = number;
    if (const int32_t row = FindRow(eyeTable, number); row >= 0) {
        record.eye = get(Numbered("eye%03d.png", number));
        // Columns 1 and 2 place the overlay within the portrait; DrawOverlay reads them as ox and
        // oy.
        record.eyeX = eyeTable.Int(1, row);
        record.eyeY = eyeTable.Int(2, row);
    }
    if (const int32_t row = FindRow(featureTable, number); row >= 0) {
        record.feature = get(Numbered("fea%03d.png", number));
        record.featureX = featureTable.Int(1, row);
        record.featureY = featureTable.Int(2, row);
    }
    return record;
}
