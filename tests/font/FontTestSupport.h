// Helpers shared by the font tests: fonts by description and ink counting in masks and images.
#pragma once

#include "engine/image/LuAlpha.h"
#include "engine/image/LuFont.h"
#include "engine/image/LuImage.h"

#include <cstdint>
#include <memory>
#include <string>

// A font of the given face (engine narrow text), height and quality, its font acquired.
std::unique_ptr<LuFont> MakeFont(const char* face, int32_t height, int32_t quality = 3, uint8_t charset = 136);

// Non-zero mask values in the columns [x0, x1) of every row.
int32_t InkInColumns(LuBaseAlpha& mask, int32_t x0, int32_t x1);
// Pixels of a 4-byte image whose colour differs from background in [x0, x1) x [y0, y1).
int32_t InkInBox(LuBaseImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t backgroundRgb);

// UTF-16 from UTF-8 (test literals).
std::u16string U16(const char* utf8);
// Code-page bytes of UTF-8 text.
std::string Narrow(const char* utf8, int32_t codePage);
