// Panels, events and forms: the plain picture panel with mask, colour key, draw mode and draw callback.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/LuCBFunc.h"
#include "engine/ui/LuDisplayPanel.h"

class LuAlpha;
class LuBaseAlpha;
class LuImage;
class LuStdPanel;

// Handed to draw callbacks: the local rectangle (x, y, width, height), already clipped to the panel
// and to the area being painted, lands with its corner at (destX, destY) of dest.
struct LuStdDrawParam {
    LuStdPanel* panel = nullptr;
    LuBaseImage* dest = nullptr;
    int32_t destX = 0, destY = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Answers true when it drew the panel itself; false lets the default drawing run.
using LuStdDrawCallback = LuBaseCBFunc1<bool, const LuStdDrawParam*>;

namespace LuDrawMode {
constexpr int32_t kCopy = 0;      // Blit
constexpr int32_t kMask = 1;      // BlitAlpha through the mask (a format-7 picture without mask: its own alpha)
constexpr int32_t kColourKey = 2; // BlitKey with the key colour
constexpr int32_t kNone = 3;      // not drawn by the default path
}  // namespace LuDrawMode

// The picture and mask are not owned; the loaders attach and release them.
class LuStdPanel : public LuDisplayPanel {
public:
    LuStdPanel();
    ~LuStdPanel() override;

    LuStdPanel* AsStdPanel() override { return this; }

    bool HasImage() const override { return picture_ != nullptr; }
    bool IsOpaqueCover() const override { return picture_ != nullptr && drawMode_ == LuDrawMode::kCopy; }
    int32_t ImageWidth() const override;
    int32_t ImageHeight() const override;
    bool IsTransparentAt(int32_t x, int32_t y) override;
    // The draw callback's answer; false without one.
    bool DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                     int32_t height) override;

    void SetImage(LuBaseImage* picture);
    LuBaseImage* Image() const { return picture_; }
    void SetMask(LuBaseAlpha* mask);
    LuBaseAlpha* Mask() const { return mask_; }
    void SetKeyColour(uint32_t rgb);
    uint32_t KeyColour() const { return keyColour_; }
    void SetDrawMode(int32_t mode);
    int32_t DrawMode() const { return drawMode_; }
    // Keeps a clone of the callback; null removes it.
    void SetDrawCallback(const LuStdDrawCallback* callback);
    void SetDrawCallback(const LuStdDrawCallback& callback) { SetDrawCallback(&callback); }
    // Takes the callback over.
    void SetDrawCallback(std::unique_ptr<LuStdDrawCallback> callback);
    LuStdDrawCallback* DrawCallback() const { return drawCallback_.get(); }

    // Pictures made by the loaders for this panel: kept alive by the panel and shown by it (draw mode
    // 1 with a mask, else 0). ReleaseLoadedImage detaches and frees them.
    void AdoptLoadedImage(std::unique_ptr<LuImage> picture, std::unique_ptr<LuAlpha> mask);
    void ReleaseLoadedImage();

protected:
    bool PaintOwn(LuBaseImage& dest, int32_t destX, int32_t destY, const LuRect& own) override;
    // Asks the draw callback; false without one.
    bool RunDrawCallback(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                         int32_t height);
    // Draws w x h picture pixels from (sx, sy) at (dx, dy) of dest with the panel's draw mode.
    bool BlitWithMode(LuBaseImage& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h);

private:
    LuBaseImage* picture_ = nullptr;
    LuBaseAlpha* mask_ = nullptr;
    uint32_t keyColour_ = 0;
    int32_t drawMode_ = LuDrawMode::kCopy;
    std::unique_ptr<LuStdDrawCallback> drawCallback_;
    std::unique_ptr<LuImage> loadedPicture_;
    std::unique_ptr<LuAlpha> loadedMask_;
};
