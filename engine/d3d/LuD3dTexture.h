// An image whose pixels live in a device texture (4 bytes a pixel: blue, green, red, alpha).
#pragma once

#include "engine/image/LuImage.h"

#include <memory>

class TD3d;

namespace os {
class GfxTexture;
}

// Pixel operations write straight into the texture's memory between Lock and Unlock; the areas
// they report as changed are the ones uploaded before the next frame is drawn. Code that writes
// through Pixels() reports what it wrote with MarkChanged (or MarkUploadArea), as every writer of
// images does.
class LuD3dTexture : public LuBaseImage {
public:
    explicit LuD3dTexture(TD3d* d3d = nullptr);
    ~LuD3dTexture() override;

    // Fails when already created or without a device that gives a texture.
    bool Create() override;
    // Ends every lock and lets the texture go.
    void Release() override;
    // Refused below 1 x 1, while the size is locked or the image locked; when created a new
    // texture of the new size replaces the old one (failure leaves the image not created).
    bool SetSize(int32_t width, int32_t height) override;
    bool Lock() override;
    bool Unlock() override;
    // Records the changed area for upload, then tells the change callback.
    void NotifyChanged() override;

    void SetDevice(TD3d* d3d) { d3d_ = d3d; }
    TD3d* Device() const { return d3d_; }
    // The device texture (null when not created), to draw with.
    const std::shared_ptr<os::GfxTexture>& Texture() const { return texture_; }
    // Marks an area as written (while locked or not), for writers that bypass the operations.
    void MarkUploadArea(const LuRect& area);

private:
    TD3d* d3d_;
    std::shared_ptr<os::GfxTexture> texture_;
};
