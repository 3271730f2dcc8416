// Graphics device and textures: the device the game window draws its frames with (textured and
// coloured quads over the composed picture) and images whose pixels live in its textures.
#pragma once

#include "os/Gfx.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace os {
class AppWindow;
}

// The full-screen sizes the device supports, by index.
struct TD3dSize {
    int32_t width;
    int32_t height;
};
constexpr int kD3dSupportedSizeCount = 13;
extern const TD3dSize kD3dSupportedSizes[kD3dSupportedSizeCount];

// One full-screen mode the display offers in a supported size.
struct TDisplayModeRecord {
    int32_t bytesPerPixel = 4;
    int32_t format = 6;         // image format of the mode's pixels (4 bytes, blue, green, red, unused)
    int32_t sizeIndex = -1;     // index into kD3dSupportedSizes

    friend bool operator==(const TDisplayModeRecord&, const TDisplayModeRecord&) = default;
};

// Buffer formats, numbered as the graphics interface the engine was first written for numbers them.
enum TD3dFormat : int32_t {
    kD3dFormatDesktop = 0,      // the desktop's own format (windowed)
    kD3dFormatX8R8G8B8 = 22,
    kD3dFormatR5G6B5 = 23,
    kD3dFormatD24X8 = 77,
    kD3dFormatD16 = 80,
};

// How the device presents, derived from its settings before every (re)creation.
struct TPresentParams {
    int32_t backBufferWidth = 1280;
    int32_t backBufferHeight = 720;
    int32_t backBufferFormat = kD3dFormatDesktop;
    int32_t depthFormat = kD3dFormatD16;
    bool windowed = true;
    bool waitForRefresh = true;  // one refresh per present, else immediate
};

class TD3d {
public:
    // Creates the device for the window (main thread); HasDevice tells whether it worked.
    explicit TD3d(os::AppWindow* window);
    virtual ~TD3d();
    TD3d(const TD3d&) = delete;
    TD3d& operator=(const TD3d&) = delete;

    bool HasDevice() const { return device_ != nullptr; }
    os::GfxDevice* Device() const { return device_.get(); }

    // Settings read by the next Reset.
    void SetBackBufferSize(int32_t width, int32_t height);
    void SetScreenSize(int32_t width, int32_t height);
    void SetWindowed(bool windowed) { windowed_ = windowed; }
    void SetVsync(bool vsync) { vsync_ = vsync; }
    void SetDepth24(bool on) { depth24_ = on; }
    void SetColourDepth(uint8_t bits) { colourDepth_ = bits; }
    int32_t BackBufferWidth() const { return backBufferWidth_; }
    int32_t BackBufferHeight() const { return backBufferHeight_; }
    bool Windowed() const { return windowed_; }
    bool Vsync() const { return vsync_; }
    TPresentParams PresentParams() const;

    // Main thread: applies the settings. False (with a line on the debug output) when the
    // device cannot be rebuilt; textures keep their pixels either way.
    bool Reset();

    // A texture of opaque black texels; null without a device or for an unusable size.
    std::shared_ptr<os::GfxTexture> CreateTexture(int32_t width, int32_t height);

    // Recording a frame. One thread records at a time (the callers hold the present lock);
    // Present hands the frame over and answers whether it was shown.
    void BeginScene();
    void SetAlphaBlend(bool on) { alphaBlend_ = on; }
    void Clear(uint32_t colour);
    // Source (sx, sy, sw, sh) of a texture whose size is given as textureWidth x textureHeight
    // drawn at (x, y) in w x h pixels, one texel per pixel when the sizes agree.
    void DrawTexture(const std::shared_ptr<os::GfxTexture>& texture, float textureWidth, float textureHeight, float x,
                     float y, float w, float h, float sx, float sy, float sw, float sh);
    // Corner colours 0xAARRGGBB: top-left, top-right, bottom-left, bottom-right.
    void DrawColorQuad(float x, float y, float w, float h, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                       uint32_t bottomRight);
    void EndScene() {}
    // `enabled` false (a mode switch is under way) makes a waiting present give up at once.
    bool Present(const std::atomic<bool>* enabled = nullptr);
    // The frame recorded so far (for tests).
    const os::GfxFrame& Scene() const { return scene_; }

    // The display's modes in supported sizes, each once, appended to out.
    static void ListDisplayModes(std::vector<TDisplayModeRecord>& out);
    // The same from a given list of display modes.
    static void SupportedModes(const std::vector<os::GfxDisplayMode>& modes, std::vector<TDisplayModeRecord>& out);

private:
    std::unique_ptr<os::GfxDevice> device_;
    int32_t screenWidth_ = 1280;
    int32_t screenHeight_ = 720;
    int32_t backBufferWidth_ = 1280;
    int32_t backBufferHeight_ = 720;
    bool windowed_ = true;
    bool depth24_ = false;
    uint8_t colourDepth_ = 32;
    bool vsync_ = true;
    bool alphaBlend_ = true;
    os::GfxFrame scene_;
};
