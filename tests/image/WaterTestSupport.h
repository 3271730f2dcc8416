// Helpers for the transition effect tests: a file system over a scratch folder, screen pictures
// and pixel access.
#pragma once

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuWater.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

namespace effect_test {

// A folder of files mounted as a file system, removed afterwards.
class ScratchFiles {
public:
    ScratchFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-effect-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        dir_ = pattern;
        files_.MountFolder(LuStrW::FromUtf8(dir_));
    }
    ~ScratchFiles() { std::filesystem::remove_all(dir_); }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Remove(const std::string& name) { std::filesystem::remove(dir_ + "/" + name); }
    LuFileSystem& Files() { return files_; }

private:
    std::string dir_;
    LuFileSystem files_;
};

// A (re)created image of 4-byte pixels (format 6), every pixel `bgrx` (0xXXRRGGBB).
inline void MakeSolid(LuImage& image, int32_t w, int32_t h, uint32_t bgrx)
{
    image.Release();
    image.SetFormat(6);
    image.SetSize(w, h);
    ASSERT_TRUE(image.Create());
    image.FillRect(0, 0, w - 1, h - 1, bgrx);
}

// A created image whose pixel (x, y) is B = x, G = y, R = x + y (mod 256), X = (x >> 8) | (y >> 8) << 4:
// every pixel of a screen picture tells where it came from.
inline void MakeCoordinates(LuImage& image, int32_t w, int32_t h)
{
    image.Release();
    image.SetFormat(6);
    image.SetSize(w, h);
    ASSERT_TRUE(image.Create());
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            row[x * 4] = static_cast<uint8_t>(x);
            row[x * 4 + 1] = static_cast<uint8_t>(y);
            row[x * 4 + 2] = static_cast<uint8_t>(x + y);
            row[x * 4 + 3] = static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4));
        }
    }
}

inline uint32_t PixelAt(const LuBaseImage& image, int32_t x, int32_t y)
{
    const uint8_t* p = image.Row(y) + x * 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// True when every pixel of the w x h area of a at (ax, ay) equals b's at (bx, by); reports the first
// difference.
inline testing::AssertionResult SameArea(const LuBaseImage& a, int32_t ax, int32_t ay, const LuBaseImage& b,
                                         int32_t bx, int32_t by, int32_t w, int32_t h)
{
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t pa = PixelAt(a, ax + x, ay + y);
            const uint32_t pb = PixelAt(b, bx + x, by + y);
            if (pa != pb) {
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") of the area: " << std::hex
                                                   << pa << " != " << pb;
            }
        }
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult SameImage(const LuBaseImage& a, const LuBaseImage& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return testing::AssertionFailure() << "sizes differ";
    }
    return SameArea(a, 0, 0, b, 0, 0, a.Width(), a.Height());
}

// Table contents as the files hold them: distances 360 x 640, wave 256, amplitudes 32 x 255.
struct TableFiles {
    std::vector<uint16_t> distances = std::vector<uint16_t>(360 * 640, 0);
    std::vector<uint8_t> wave = std::vector<uint8_t>(256, 0);
    std::vector<uint8_t> amplitudes = std::vector<uint8_t>(32 * 255, 127);

    uint16_t& Distance(int r, int c) { return distances[static_cast<size_t>(r * 640 + c)]; }
    uint8_t& Amplitude(int a, int s) { return amplitudes[static_cast<size_t>(a * 255 + s)]; }
    // Every wave value of amplitude row a moves pixels by d.
    void UniformRow(int a, int d) { std::fill_n(amplitudes.begin() + a * 255, 255, static_cast<uint8_t>(127 + d)); }

    std::vector<uint8_t> DistanceBytes() const
    {
        std::vector<uint8_t> bytes;
        for (uint16_t v : distances) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
        return bytes;
    }
    void WriteTo(ScratchFiles& folder) const
    {
        folder.Write("WaterDistTbl.bin", DistanceBytes());
        folder.Write("WaterSinTbl.bin", wave);
        folder.Write("WaterMultiTbl.bin", amplitudes);
    }
    void AssignTo(LuWaterTables& tables) const
    {
        const std::vector<uint8_t> distanceBytes = DistanceBytes();
        ASSERT_TRUE(tables.Assign(distanceBytes, wave, amplitudes));
    }
};

// The tables of the hand-worked pixels below: distance 0 everywhere except two cells,
// wave[p] = p / 2, amplitudes[a][s] = 127 + (a + s) % 9 - 4.
inline TableFiles HandTables()
{
    TableFiles t;
    t.Distance(59, 60) = 5;
    t.Distance(0, 0) = 16;
    for (int p = 0; p < 256; ++p) {
        t.wave[static_cast<size_t>(p)] = static_cast<uint8_t>(p / 2);
    }
    for (int a = 0; a < 32; ++a) {
        for (int s = 0; s < 255; ++s) {
            t.Amplitude(a, s) = static_cast<uint8_t>(127 + (a + s) % 9 - 4);
        }
    }
    return t;
}

}  // namespace effect_test
