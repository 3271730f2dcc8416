/*
 * Shows a picture it does not own through a mask, a colour key or a plain copy, chosen by the draw
 * mode. Pictures made by the loaders are the exception: the panel keeps them alive in the loaded
 * fields and frees them on release. Painting asks DrawContent, and so the draw callback, first;
 * only when that declines does PaintOwn blit the current cell. IsTransparentAt uses the same cell
 * offset to hit-test.
 */
#include "engine/ui/LuStdPanel.h"

#include <algorithm>

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

LuStdPanel::LuStdPanel() = default;
LuStdPanel::~LuStdPanel() = default;

void LuStdPanel::AdoptLoadedImage(std::unique_ptr<LuImage> picture, std::unique_ptr<LuAlpha> mask) {
    // Attach the new ones before the old ones go, so the panel never points at freed pictures.
    SetImage(picture.get());
    SetMask(mask.get());
    SetDrawMode(mask ? LuDrawMode::kMask : LuDrawMode::kCopy);
    loadedPicture_ = std::move(picture);
    loadedMask_ = std::move(mask);
}

void LuStdPanel::ReleaseLoadedImage() {
    // Each is detached only if it is still what the panel shows, so a picture set later by
    // SetImage is left in place.
    if (loadedPicture_ && picture_ == loadedPicture_.get()) SetImage(nullptr);
    if (loadedMask_ && mask_ == loadedMask_.get()) SetMask(nullptr);
    loadedPicture_.reset();
    loadedMask_.reset();
}

int32_t LuStdPanel::ImageWidth() const {
    // An image rectangle in force overrides the picture's own size. Without a created picture the
    // width falls back to 1 and the height to the block count.
    if (ImageRect().InForce()) return ImageRect().width;
    if (picture_ && picture_->IsCreated()) return picture_->Width();
    return 1;
}

int32_t LuStdPanel::ImageHeight() const {
    if (ImageRect().InForce()) return ImageRect().height;
    if (picture_ && picture_->IsCreated()) return picture_->Height();
    return NumBlock();
}

void LuStdPanel::SetImage(LuBaseImage* picture) {
    if (picture == picture_) return;
    picture_ = picture;
    // A new picture drops the old source rectangle, which described the previous picture.
    imageRect_ = {};
    if (AutoSize() && HasImage()) SizeToCell();
    InvalidateAll();
}

void LuStdPanel::SetMask(LuBaseAlpha* mask) {
    if (mask == mask_) return;
    mask_ = mask;
    InvalidateAll();
}

void LuStdPanel::SetKeyColour(uint32_t rgb) {
    // The top byte is dropped, so 0xFF112233 and 0x112233 count as the same key and trigger no
    // repaint.
    rgb &= 0xFFFFFF;
    if (rgb == keyColour_) return;
    keyColour_ = rgb;
    InvalidateAll();
}

void LuStdPanel::SetDrawMode(int32_t mode) {
    if (mode == drawMode_) return;
    drawMode_ = mode;
    InvalidateAll();
}

void LuStdPanel::SetDrawCallback(const LuStdDrawCallback* callback) {
    // A clone is kept, so the caller's callback can go out of scope.
    drawCallback_ = callback ? callback->Clone() : nullptr;
}

void LuStdPanel::SetDrawCallback(std::unique_ptr<LuStdDrawCallback> callback) { drawCallback_ = std::move(callback); }

bool LuStdPanel::IsTransparentAt(int32_t x, int32_t y) {
    // With MouseTrans off every point hits; with it on but no picture, none does.
    if (!MouseTrans()) return false;
    if (!picture_) return true;
    int32_t px = x + ImageX();
    // The y offset moves down BlockIndex cells, so the current animation cell is tested, not the
    // first one.
    int32_t py = ImageY() + CellHeight() * BlockIndex() + y;
    // The mask also decides hits in mode 3, although the default path draws nothing there.
    if ((drawMode_ == LuDrawMode::kMask || drawMode_ == LuDrawMode::kNone) && mask_) return mask_->GetValue(px, py) == 0;
    if (drawMode_ == LuDrawMode::kColourKey) {
        // Points outside the picture count as hits in colour-key mode.
        if (px < 0 || py < 0 || px >= picture_->Width() || py >= picture_->Height()) return false;
        int32_t format = picture_->Format();
        uint32_t colourBits = LuFormatColourMask(format);
        // Only the format's colour bits are compared, so alpha or padding bits cannot spoil a key
        // match.
        return (picture_->GetPixel(px, py) & colourBits) == (LuColourToPixel(keyColour_, format) & colourBits);
    }
    return false;
}

bool LuStdPanel::RunDrawCallback(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y,
                                 int32_t width, int32_t height) {
    if (!drawCallback_) return false;
    LuStdDrawParam param{this, dest, destX, destY, x, y, width, height};
    return drawCallback_->Invoke(&param);
}

bool LuStdPanel::DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
    return RunDrawCallback(dest, destX, destY, x, y, width, height);
}

bool LuStdPanel::BlitWithMode(LuBaseImage& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                              int32_t h) {
    switch (drawMode_) {
        case LuDrawMode::kCopy:
            return dest.Blit(dx, dy, *picture_, sx, sy, w, h);
        case LuDrawMode::kMask:
            if (mask_) return dest.BlitAlpha(dx, dy, *picture_, sx, sy, w, h, *mask_);
            // Without a mask, only an A888 picture can be blended, by its own alpha; any other
            // picture is skipped, yet true is still returned.
            if (picture_->Format() == kLuFormatA888) return dest.BlitImageAlpha(dx, dy, *picture_, sx, sy, w, h);
            return true;
        case LuDrawMode::kColourKey:
            return dest.BlitKey(dx, dy, *picture_, sx, sy, w, h, keyColour_);
        default:
            return true;
    }
}

bool LuStdPanel::PaintOwn(LuBaseImage& dest, int32_t destX, int32_t destY, const LuRect& own) {
    if (DrawContent(&dest, destX, destY, own.left, own.top, own.Width(), own.Height())) return true;
    // True here means nothing is left to draw, not that pixels were written.
    if (drawMode_ == LuDrawMode::kNone || !picture_ || !picture_->IsCreated()) return true;
    int32_t sx = ImageX() + own.left;
    int32_t sy = ImageY() + CellHeight() * BlockIndex() + own.top;
    // Clipped by the request, the image rectangle and the picture. For example, own width 50,
    // ImageWidth 40 and own.left 10 give 30.
    int32_t w = std::min({own.Width(), ImageWidth() - own.left, picture_->Width() - sx});
    int32_t h = std::min({own.Height(), CellHeight() - own.top, picture_->Height() - sy});
    if (w <= 0 || h <= 0) return true;
    return BlitWithMode(dest, destX, destY, sx, sy, w, h);
}
