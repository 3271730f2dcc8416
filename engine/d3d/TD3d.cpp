// The graphics device: present settings, frame recording and display-mode listing.
#include "engine/d3d/TD3d.h"

#include "os/OsDebug.h"
#include "os/OsWindow.h"

#include <algorithm>

// A size's place in this table is the sizeIndex of its display-mode records.
const TD3dSize kD3dSupportedSizes[kD3dSupportedSizeCount] = {
    {320, 240}, {640, 480}, {800, 600}, {1024, 576}, {1024, 768}, {1152, 864}, {1280, 720},
    {1280, 768}, {1280, 800}, {1280, 960}, {1280, 1024}, {1920, 1080}, {1920, 1440},
};

TD3d::TD3d(os::AppWindow* window)
{
    if (!window)
        return;
    // The device is made from the member defaults; later settings take effect only through Reset.
    device_ = os::GfxDevice::Create(*window, os::GfxParams{backBufferWidth_, backBufferHeight_, vsync_});
    if (!device_)
        os::DebugOut("TD3d: no graphics device");
}

TD3d::~TD3d() = default;

void TD3d::SetBackBufferSize(int32_t width, int32_t height)
{
    backBufferWidth_ = width;
    backBufferHeight_ = height;
}

void TD3d::SetScreenSize(int32_t width, int32_t height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}

TPresentParams TD3d::PresentParams() const
{
    TPresentParams p;
    p.backBufferWidth = backBufferWidth_;
    p.backBufferHeight = backBufferHeight_;
    p.windowed = windowed_;
    // Full screen picks the format by colour depth: 32 bits or more give X8R8G8B8, 16 gives
    // R5G6B5; windowed keeps the desktop format.
    if (!windowed_)
        p.backBufferFormat = colourDepth_ >= 32 ? kD3dFormatX8R8G8B8 : kD3dFormatR5G6B5;
    p.depthFormat = depth24_ ? kD3dFormatD24X8 : kD3dFormatD16;
    p.waitForRefresh = vsync_;
    return p;
}

bool TD3d::Reset()
{
    if (!device_) {
        os::DebugOut("TD3d::Reset - D3DERR_INVALIDCALL");
        return false;
    }
    const TPresentParams p = PresentParams();
    // Only the size and wait-for-refresh are handed to the os device.
    if (!device_->Reset(os::GfxParams{p.backBufferWidth, p.backBufferHeight, p.waitForRefresh})) {
        os::DebugOut("TD3d::Reset - D3DERR_DRIVERINTERNALERROR");
        return false;
    }
    return true;
}

std::shared_ptr<os::GfxTexture> TD3d::CreateTexture(int32_t width, int32_t height)
{
    if (!device_)
        return nullptr;
    return device_->CreateTexture(width, height);
}

void TD3d::BeginScene()
{
    // Ops recorded before are dropped and alpha blending is switched back on for each frame.
    scene_.ops.clear();
    alphaBlend_ = true;
}

void TD3d::Clear(uint32_t colour)
{
    scene_.Clear(colour);
}

void TD3d::DrawTexture(const std::shared_ptr<os::GfxTexture>& texture, float textureWidth, float textureHeight,
                       float x, float y, float w, float h, float sx, float sy, float sw, float sh)
{
    // Non-positive sizes are skipped, since the scale divides by them.
    if (!texture || textureWidth <= 0 || textureHeight <= 0)
        return;
    // The source is given against the size the caller knows; the op wants texels.
    const float kx = float(texture->Width()) / textureWidth;
    const float ky = float(texture->Height()) / textureHeight;
    // For a 512-texel-wide texture given as 256, kx is 2, so a source x of 10 and width of 64
    // become 20 and 128 texels.
    scene_.DrawTexture(texture, x, y, w, h, sx * kx, sy * ky, sw * kx, sh * ky, alphaBlend_);
}

void TD3d::DrawColorQuad(float x, float y, float w, float h, uint32_t topLeft, uint32_t topRight,
                         uint32_t bottomLeft, uint32_t bottomRight)
{
    scene_.DrawColourQuad(x, y, w, h, topLeft, topRight, bottomLeft, bottomRight, alphaBlend_);
}

bool TD3d::Present(const std::atomic<bool>* enabled)
{
    if (!device_)
        return false;
    // The recorded frame is moved out and the scene cleared, so the next frame starts empty
    // whatever state the move left.
    os::GfxFrame frame = std::move(scene_);
    scene_.ops.clear();
    // True only when the device reports the frame as shown; a present given up because enabled
    // went false answers false.
    return device_->Submit(std::move(frame), enabled) == os::GfxResult::kShown;
}

void TD3d::SupportedModes(const std::vector<os::GfxDisplayMode>& modes, std::vector<TDisplayModeRecord>& out)
{
    for (const os::GfxDisplayMode& m : modes) {
        for (int i = 0; i < kD3dSupportedSizeCount; ++i) {
            // A display mode whose size is not in the table adds nothing.
            if (kD3dSupportedSizes[i].width != m.width || kD3dSupportedSizes[i].height != m.height)
                continue;
            TDisplayModeRecord r;
            r.sizeIndex = i;
            // Records differ only in sizeIndex, so a size the display lists several times, or one
            // already in out, is appended once: two 640 x 480 modes give one record with sizeIndex
            // 1.
            if (std::find(out.begin(), out.end(), r) == out.end())
                out.push_back(r);
        }
    }
}

void TD3d::ListDisplayModes(std::vector<TDisplayModeRecord>& out)
{
    // The os layer's current list of display modes is filtered the same way.
    SupportedModes(os::ListGfxDisplayModes(), out);
}
