// Picture, mask and table files for the stage and map tests, written into a fresh folder.
#pragma once

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace stage_test {

class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& Path() const { return path_; }
    // A file system mounted on the folder.
    std::unique_ptr<LuFileSystem> Mount() const;

    void Write(const std::string& name, const std::string& bytes) const;
    // An RGBA PNG of one colour (0xRRGGBB) and alpha.
    void Png(const std::string& name, int32_t w, int32_t h, uint32_t rgb, uint8_t alpha = 255) const;
    // An RGBA PNG whose pixel (x, y) is rgb(x, y).
    template <class F>
    void PngBy(const std::string& name, int32_t w, int32_t h, F rgb) const;
    // A 24-bit BMP of one colour, and an 8-bit grey BMP (a mask) with value(x, y).
    void Bmp24(const std::string& name, int32_t w, int32_t h, uint32_t rgb) const;
    template <class F>
    void Grey(const std::string& name, int32_t w, int32_t h, F value) const;

private:
    void PngPixels(const std::string& name, int32_t w, int32_t h, const uint8_t* bgra) const;
    void GreyPixels(const std::string& name, int32_t w, int32_t h, const uint8_t* values) const;
    std::string path_;
};

template <class F>
void Folder::PngBy(const std::string& name, int32_t w, int32_t h, F rgb) const
{
    std::string px(static_cast<size_t>(w) * h * 4, '\0');
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            uint8_t* p = reinterpret_cast<uint8_t*>(px.data()) + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255, p[3] = 255;
        }
    PngPixels(name, w, h, reinterpret_cast<const uint8_t*>(px.data()));
}

template <class F>
void Folder::Grey(const std::string& name, int32_t w, int32_t h, F value) const
{
    std::string v(static_cast<size_t>(w) * h, '\0');
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            v[static_cast<size_t>(y) * w + x] = static_cast<char>(value(x, y));
    GreyPixels(name, w, h, reinterpret_cast<const uint8_t*>(v.data()));
}

// The B, G, R bytes of an image pixel as 0xRRGGBB.
uint32_t Rgb(LuBaseImage& image, int32_t x, int32_t y);

}  // namespace stage_test
