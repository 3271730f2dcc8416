// BMP pictures (8-bit palette or 24-bit) and 8-bit BMP masks.
#include "engine/image/LuImageLoad.h"

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void ReadExactly(LuStream& stream, void* buffer, int32_t count)
{
    if (stream.Read(buffer, count) != count) {
        throw std::runtime_error("Read Error");
    }
}

struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    int32_t colours = 0;  // entries in the colour table (8-bit files)
    int32_t rowBytes = 0; // file row length, padded to 4 bytes
};

// Reads both headers; false for pictures this loader does not take.
bool ReadHeader(LuStream& stream, BmpHeader& h)
{
    uint8_t file[14];
    uint8_t info[40];
    ReadExactly(stream, file, sizeof file);
    ReadExactly(stream, info, sizeof info);
    h.width = ReadI32(info + 4);
    h.height = ReadI32(info + 8);
    h.bitCount = info[14] | info[15] << 8;
    const uint32_t used = static_cast<uint32_t>(ReadI32(info + 32));
    // Top-down (negative height) files and absurd sizes are refused before any allocation.
    if (h.width <= 0 || h.height <= 0 || h.width > kLuMaxPictureSide || h.height > kLuMaxPictureSide ||
        int64_t{h.width} * h.height > kLuMaxPicturePixels) {
        return false;
    }
    if (h.bitCount != 8 && h.bitCount != 24) {
        return false;
    }
    if (h.bitCount == 8) {
        if (used > 256) {
            return false;
        }
        h.colours = used == 0 ? 256 : static_cast<int32_t>(used);
    }
    h.rowBytes = (h.width * (h.bitCount / 8) + 3) & ~3;
    return true;
}

// The colour table as 0xAARRGGBB; indices past the table use entry 0.
std::array<uint32_t, 256> ReadColourTable(LuStream& stream, int32_t colours, uint32_t alpha)
{
    std::array<uint8_t, 1024> raw{};
    ReadExactly(stream, raw.data(), colours * 4);
    std::array<uint32_t, 256> table{};
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* e = raw.data() + (i < colours ? i : 0) * 4;
        table[static_cast<size_t>(i)] = alpha << 24 | static_cast<uint32_t>(e[2]) << 16 |
                                        static_cast<uint32_t>(e[1]) << 8 | e[0];
    }
    return table;
}

template <class Vector>
void Allocate(Vector& v, size_t size, const char* failure)
{
    try {
        v.assign(size, 0);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(failure);
    }
}

}  // namespace

bool LoadBmp(LuStream& stream, int32_t format, LuDecodedPicture& out)
{
    const int32_t bpp = LuFormatBytes(format);
    BmpHeader h;
    if (bpp == 0 || !ReadHeader(stream, h)) {
        return false;
    }
    const uint32_t alpha = LuFormatTakesOpaqueAlpha(format) ? 0xFF : 0;
    std::array<uint32_t, 256> colours{};
    if (h.bitCount == 8) {
        colours = ReadColourTable(stream, h.colours, alpha);
        for (uint32_t& c : colours) {
            c = LuArgbToPixel(c, format);
        }
    }
    const size_t outRow = static_cast<size_t>(h.width) * bpp;
    Allocate(out.pixels, outRow * h.height, "LoadBmp MemoryAllocError");
    std::vector<uint8_t> fileRow;
    std::vector<uint8_t> bgra;
    Allocate(fileRow, static_cast<size_t>(h.rowBytes), "LoadBmp MemoryAllocError");
    Allocate(bgra, static_cast<size_t>(h.width) * 4, "LoadBmp MemoryAllocError");
    for (int32_t fileY = 0; fileY < h.height; ++fileY) {
        ReadExactly(stream, fileRow.data(), h.rowBytes);
        uint8_t* row = out.pixels.data() + outRow * static_cast<size_t>(h.height - 1 - fileY);
        if (h.bitCount == 8) {
            for (int32_t x = 0; x < h.width; ++x) {
                LuStorePixel(row + x * bpp, bpp, colours[fileRow[static_cast<size_t>(x)]]);
            }
        } else if (format == kLuFormat888) {
            std::memcpy(row, fileRow.data(), outRow);
        } else {
            for (int32_t x = 0; x < h.width; ++x) {
                std::memcpy(&bgra[static_cast<size_t>(x) * 4], &fileRow[static_cast<size_t>(x) * 3], 3);
                bgra[static_cast<size_t>(x) * 4 + 3] = static_cast<uint8_t>(alpha);
            }
            LuRowFromBgra(bgra.data(), row, format, h.width);
        }
    }
    out.width = h.width;
    out.height = h.height;
    out.format = format;
    return true;
}

bool LoadAlpha(LuStream& stream, LuDecodedPicture& out)
{
    BmpHeader h;
    if (!ReadHeader(stream, h) || h.bitCount != 8) {
        return false;
    }
    const std::array<uint32_t, 256> colours = ReadColourTable(stream, h.colours, 0);
    std::array<uint8_t, 256> grey{};
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint32_t c = colours[i];
        grey[i] = static_cast<uint8_t>(((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) / 3);
    }
    const size_t width = static_cast<size_t>(h.width);
    Allocate(out.pixels, width * h.height, "LoadAlpha MemoryAllocError");
    std::vector<uint8_t> fileRow;
    Allocate(fileRow, static_cast<size_t>(h.rowBytes), "LoadAlpha MemoryAllocError");
    for (int32_t fileY = 0; fileY < h.height; ++fileY) {
        ReadExactly(stream, fileRow.data(), h.rowBytes);
        uint8_t* row = out.pixels.data() + width * static_cast<size_t>(h.height - 1 - fileY);
        for (size_t x = 0; x < width; ++x) {
            row[x] = grey[fileRow[x]];
        }
    }
    out.width = h.width;
    out.height = h.height;
    out.format = 0;
    return true;
}
