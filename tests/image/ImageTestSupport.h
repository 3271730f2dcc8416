// Helpers for the image tests: random pictures and masks, byte snapshots of images, and small
// BMP, PNG and JPEG files made in memory.
#pragma once

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace image_test {

// An image of the given format and size, created, with random pixels.
void MakeImage(LuImage& image, int32_t format, int32_t w, int32_t h, std::mt19937& rng);
// A mask with random values, with runs of 0 and 255 long enough to cover whole vectors.
void MakeMask(LuAlpha& mask, int32_t w, int32_t h, std::mt19937& rng);
std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng);
// Row bytes of every row, top first (no padding).
std::vector<uint8_t> Bytes(LuBaseImage& image);
std::vector<uint8_t> Bytes(LuBaseAlpha& mask);

// A stream holding the bytes, at position 0.
void Fill(LuMemoryStream& stream, const std::vector<uint8_t>& bytes);

// BMP files: 24-bit from B, G, R pixels (top row first), or 8-bit from indices and a palette of
// B, G, R, reserved entries; colorsUsed is written as given.
std::vector<uint8_t> Bmp24(int32_t w, int32_t h, const std::vector<uint8_t>& bgr);
std::vector<uint8_t> Bmp8(int32_t w, int32_t h, const std::vector<uint8_t>& indices,
                          const std::vector<uint8_t>& palette, uint32_t colorsUsed);

// PNG files: `samples` are the rows top first at the given colour type and bit depth (16-bit
// samples big-endian as PNG stores them).
struct PngFixture {
    int32_t w = 1;
    int32_t h = 1;
    int colourType = 2;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> paletteRgb;  // for colour type 3
};
std::vector<uint8_t> Png(const PngFixture& fixture);

// A baseline JPEG of R, G, B pixels (or one grey channel), top row first.
std::vector<uint8_t> Jpeg(int32_t w, int32_t h, const std::vector<uint8_t>& samples, int components, int quality);

// Replaces the CRC of the PNG chunk starting at `chunkOffset` after its data changed.
void FixPngCrc(std::vector<uint8_t>& png, size_t chunkOffset);

}  // namespace image_test
