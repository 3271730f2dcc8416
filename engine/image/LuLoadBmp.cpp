// BMP pictures and masks: every bit depth and compression that common editors write.
#include "engine/image/LuImageLoad.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// An RLE file whose data is this many times smaller than its pixel count cannot be a picture an
// editor wrote (runs hold at most 255 pixels in 2 bytes); it is refused before anything is made.
constexpr int64_t kMaxRlePixelsPerByte = 4096;
constexpr uint32_t kMaxInfoHeader = 4096;

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads from the stream and counts the bytes taken since the file's first byte.
class BmpReader {
public:
    explicit BmpReader(LuStream& stream) : stream_(stream), start_(stream.GetPosition()) {}

    void Read(void* buffer, int64_t count)
    {
        if (count < 0 || count > INT32_MAX || stream_.Read(buffer, static_cast<int32_t>(count)) != count) {
            throw std::runtime_error("Read Error");
        }
        taken_ += count;
    }
    uint8_t Byte()
    {
        uint8_t b = 0;
        Read(&b, 1);
        return b;
    }
    // Skips forward to a file offset; an offset behind what was read is ignored (the data then
    // follows at once, as files with a wrong offset were always read).
    void SkipTo(int64_t offset)
    {
        uint8_t scrap[256];
        while (taken_ < offset) {
            Read(scrap, std::min<int64_t>(offset - taken_, sizeof scrap));
        }
    }
    // Bytes left in the stream, or -1 when the stream cannot tell.
    int64_t Remaining() const
    {
        const int64_t size = stream_.GetSize();
        const int64_t position = stream_.GetPosition();
        return size < 0 || position < 0 || start_ < 0 ? -1 : size - position;
    }

private:
    LuStream& stream_;
    int64_t start_;
    int64_t taken_ = 0;
};

struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    int32_t bitCount = 0;
    uint32_t compression = kBiRgb;
    int32_t colours = 0;  // entries in the colour table (up to 8 bits per pixel)
    bool coreTable = false;  // 3-byte table entries (the 12-byte header)
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha (16 and 32 bits per pixel)
    uint32_t dataOffset = 0;
    int64_t rowBytes = 0;
};

bool ValidBitsAndCompression(const BmpHeader& h)
{
    switch (h.compression) {
    case kBiRgb:
        return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24 ||
               h.bitCount == 32;
    case kBiRle8:
        return h.bitCount == 8 && !h.topDown;
    case kBiRle4:
        return h.bitCount == 4 && !h.topDown;
    case kBiBitfields:
    case kBiAlphaBitfields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return false;  // embedded JPEG or PNG and unknown kinds
    }
}

void DefaultMasks(BmpHeader& h)
{
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)
        return;
    if (h.bitCount == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    else if (h.bitCount == 32)
        h.masks = {0xFF0000, 0xFF00, 0xFF, 0};  // the fourth byte of a plain 32-bit file is not alpha
}

// Reads the headers and the bit-field masks; false for pictures this loader does not take.
// Nothing is allocated for the picture here.
bool ReadHeader(BmpReader& reader, BmpHeader& h)
{
    uint8_t file[14];
    reader.Read(file, sizeof file);
    h.dataOffset = ReadU32(file + 10);
    uint8_t info[124] = {};
    reader.Read(info, 4);
    const uint32_t infoSize = ReadU32(info);
    if (infoSize < 12 || infoSize > kMaxInfoHeader || (infoSize > 12 && infoSize < 16)) {
        return false;
    }
    const uint32_t kept = std::min<uint32_t>(infoSize, sizeof info);
    reader.Read(info + 4, kept - 4);
    if (infoSize > kept) {
        std::vector<uint8_t> rest(infoSize - kept);
        reader.Read(rest.data(), static_cast<int64_t>(rest.size()));
    }
    uint32_t used = 0;
    if (infoSize == 12) {
        h.width = ReadU16(info + 4);
        h.height = ReadU16(info + 6);
        h.bitCount = ReadU16(info + 10);
        h.coreTable = true;
    } else {
        h.width = static_cast<int32_t>(ReadU32(info + 4));
        const int32_t height = static_cast<int32_t>(ReadU32(info + 8));
        h.bitCount = ReadU16(info + 14);
        if (infoSize >= 20)
            h.compression = ReadU32(info + 16);
        if (infoSize >= 36)
            used = ReadU32(info + 32);
        if (height == INT32_MIN)
            return false;
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        if (infoSize >= 52)
            h.masks = {ReadU32(info + 40), ReadU32(info + 44), ReadU32(info + 48), 0};
        if (infoSize >= 56)
            h.masks[3] = ReadU32(info + 52);
    }
    // Absurd sizes are refused before any allocation.
    if (h.width <= 0 || h.height <= 0 || h.width > kLuMaxPictureSide || h.height > kLuMaxPictureSide ||
        int64_t{h.width} * h.height > kLuMaxPicturePixels || !ValidBitsAndCompression(h)) {
        return false;
    }
    if ((h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) && infoSize < 52) {
        uint8_t masks[16] = {};
        const int count = h.compression == kBiAlphaBitfields ? 4 : 3;
        reader.Read(masks, count * 4);
        for (int i = 0; i < count; ++i)
            h.masks[static_cast<size_t>(i)] = ReadU32(masks + 4 * i);
    }
    DefaultMasks(h);
    if (h.bitCount <= 8) {
        if (used > 256)
            return false;
        h.colours = used == 0 ? 1 << h.bitCount : static_cast<int32_t>(used);
    }
    h.rowBytes = (int64_t{h.width} * h.bitCount + 31) / 32 * 4;
    return true;
}

// False when the rest of the stream cannot hold the pixel data the header claims.
bool DataCanHoldPicture(const BmpReader& reader, const BmpHeader& h)
{
    const int64_t remaining = reader.Remaining();
    if (remaining < 0)
        return true;
    if (h.compression == kBiRle8 || h.compression == kBiRle4)
        return remaining >= 2 && remaining * kMaxRlePixelsPerByte >= int64_t{h.width} * h.height;
    return remaining >= h.rowBytes * h.height;
}

// The colour table as 0xAARRGGBB; indices past the table use entry 0.
std::array<uint32_t, 256> ReadColourTable(BmpReader& reader, const BmpHeader& h, uint32_t alpha)
{
    const int entryBytes = h.coreTable ? 3 : 4;
    std::array<uint8_t, 1024> raw{};
    reader.Read(raw.data(), int64_t{h.colours} * entryBytes);
    std::array<uint32_t, 256> table{};
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* e = raw.data() + (i < h.colours ? i : 0) * entryBytes;
        table[static_cast<size_t>(i)] = alpha << 24 | static_cast<uint32_t>(e[2]) << 16 |
                                        static_cast<uint32_t>(e[1]) << 8 | e[0];
    }
    return table;
}

// Hands each row of colour-table indices to `row` (with its file row number, 0 the first row in
// the file), decoding plain 1-, 4- and 8-bit rows and RLE8 and RLE4 data. Pixels RLE data skips
// stay index 0.
using IndexRowSink = std::function<void(int32_t fileRow, const uint8_t* indices)>;

void UnpackRow(const uint8_t* bytes, int32_t bitCount, int32_t width, uint8_t* indices)
{
    if (bitCount == 8) {
        std::memcpy(indices, bytes, static_cast<size_t>(width));
        return;
    }
    const int perByte = 8 / bitCount;
    const uint8_t mask = static_cast<uint8_t>((1 << bitCount) - 1);
    for (int32_t x = 0; x < width; ++x) {
        const int shift = 8 - bitCount * (x % perByte + 1);
        indices[x] = static_cast<uint8_t>(bytes[x / perByte] >> shift & mask);
    }
}

void ReadPlainIndexRows(BmpReader& reader, const BmpHeader& h, const IndexRowSink& row)
{
    std::vector<uint8_t> fileRow(static_cast<size_t>(h.rowBytes));
    std::vector<uint8_t> indices(static_cast<size_t>(h.width));
    for (int32_t y = 0; y < h.height; ++y) {
        reader.Read(fileRow.data(), h.rowBytes);
        UnpackRow(fileRow.data(), h.bitCount, h.width, indices.data());
        row(y, indices.data());
    }
}

void ReadRleRows(BmpReader& reader, const BmpHeader& h, const IndexRowSink& row)
{
    const bool four = h.compression == kBiRle4;
    std::vector<uint8_t> indices(static_cast<size_t>(h.width), 0);
    int32_t x = 0;
    int32_t y = 0;
    const auto put = [&](uint8_t index) {
        if (x < h.width)
            indices[static_cast<size_t>(x)] = index;
        ++x;
    };
    const auto nextRow = [&] {
        row(y++, indices.data());
        std::fill(indices.begin(), indices.end(), 0);
    };
    while (y < h.height) {
        const uint8_t count = reader.Byte();
        const uint8_t value = reader.Byte();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) {  // end of line
            nextRow();
            x = 0;
        } else if (value == 1) {  // end of picture: the rest stays index 0
            while (y < h.height)
                nextRow();
        } else if (value == 2) {  // move right and up
            const uint8_t dx = reader.Byte();
            const uint8_t dy = reader.Byte();
            x += dx;
            for (int i = 0; i < dy && y < h.height; ++i)
                nextRow();
        } else {  // `value` pixels as they are, padded to a 2-byte boundary
            const int bytes = four ? (value + 1) / 2 : value;
            uint8_t literal[256];
            reader.Read(literal, (bytes + 1) & ~1);
            for (int i = 0; i < value; ++i)
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 15) : literal[i]);
        }
    }
}

void ReadIndexRows(BmpReader& reader, const BmpHeader& h, const IndexRowSink& row)
{
    if (h.compression == kBiRle8 || h.compression == kBiRle4)
        ReadRleRows(reader, h, row);
    else
        ReadPlainIndexRows(reader, h, row);
}

// One channel of a bit-field pixel as 8 bits: narrower fields are scaled so that their widest
// value becomes 255 (v x 255 / widest, rounded down, as common readers do), wider ones keep their
// top 8 bits.
struct Field {
    int shift = 0;
    int bits = 0;
    explicit Field(uint32_t mask)
    {
        if (mask == 0)
            return;
        while ((mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    uint8_t Of(uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const uint32_t widest = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        const uint32_t v = pixel >> shift & widest;
        if (bits >= 8)
            return static_cast<uint8_t>(v >> (bits - 8));
        return static_cast<uint8_t>(v * 255 / widest);
    }
};

int32_t RowOnScreen(const BmpHeader& h, int32_t fileRow)
{
    return h.topDown ? fileRow : h.height - 1 - fileRow;
}

void ReadDirectRows(BmpReader& reader, const BmpHeader& h, int32_t format, LuDecodedPicture& out)
{
    const uint8_t opaque = LuFormatTakesOpaqueAlpha(format) ? 0xFF : 0;
    const bool fileAlpha = (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) && h.masks[3] != 0;
    const Field red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    std::vector<uint8_t> fileRow(static_cast<size_t>(h.rowBytes));
    std::vector<uint8_t> bgra(static_cast<size_t>(h.width) * 4);
    for (int32_t fileY = 0; fileY < h.height; ++fileY) {
        reader.Read(fileRow.data(), h.rowBytes);
        uint8_t* row = out.Row(RowOnScreen(h, fileY));
        if (h.bitCount == 24 && format == kLuFormat888) {
            std::memcpy(row, fileRow.data(), static_cast<size_t>(h.width) * 3);
            continue;
        }
        for (int32_t x = 0; x < h.width; ++x) {
            uint8_t* p = &bgra[static_cast<size_t>(x) * 4];
            if (h.bitCount == 24) {
                std::memcpy(p, &fileRow[static_cast<size_t>(x) * 3], 3);
                p[3] = opaque;
                continue;
            }
            const uint32_t pixel = h.bitCount == 16 ? ReadU16(&fileRow[static_cast<size_t>(x) * 2])
                                                    : ReadU32(&fileRow[static_cast<size_t>(x) * 4]);
            p[0] = blue.Of(pixel);
            p[1] = green.Of(pixel);
            p[2] = red.Of(pixel);
            p[3] = fileAlpha && opaque ? alpha.Of(pixel) : opaque;
        }
        LuRowFromBgra(bgra.data(), row, format, h.width);
    }
}

}  // namespace

bool LoadBmp(LuStream& stream, int32_t format, LuDecodedPicture& out)
{
    if (LuFormatBytes(format) == 0) {
        return false;
    }
    BmpReader reader(stream);
    BmpHeader h;
    if (!ReadHeader(reader, h)) {
        return false;
    }
    const uint32_t alpha = LuFormatTakesOpaqueAlpha(format) ? 0xFF : 0;
    std::array<uint32_t, 256> colours{};
    if (h.bitCount <= 8) {
        colours = ReadColourTable(reader, h, alpha);
        for (uint32_t& c : colours) {
            c = LuArgbToPixel(c, format);
        }
    }
    reader.SkipTo(h.dataOffset);
    if (!DataCanHoldPicture(reader, h)) {
        return false;
    }
    out.Begin(h.width, h.height, format, false, "LoadBmp MemoryAllocError");
    if (h.bitCount > 8) {
        ReadDirectRows(reader, h, format, out);
        return true;
    }
    const int32_t bpp = LuFormatBytes(format);
    ReadIndexRows(reader, h, [&](int32_t fileRow, const uint8_t* indices) {
        uint8_t* row = out.Row(RowOnScreen(h, fileRow));
        for (int32_t x = 0; x < h.width; ++x) {
            LuStorePixel(row + x * bpp, bpp, colours[indices[x]]);
        }
    });
    return true;
}

bool LoadAlpha(LuStream& stream, LuDecodedPicture& out)
{
    BmpReader reader(stream);
    BmpHeader h;
    if (!ReadHeader(reader, h) || h.bitCount > 8) {
        return false;
    }
    const std::array<uint32_t, 256> colours = ReadColourTable(reader, h, 0);
    std::array<uint8_t, 256> grey{};
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint32_t c = colours[i];
        grey[i] = static_cast<uint8_t>(((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) / 3);
    }
    reader.SkipTo(h.dataOffset);
    if (!DataCanHoldPicture(reader, h)) {
        return false;
    }
    out.Begin(h.width, h.height, 0, false, "LoadAlpha MemoryAllocError");
    ReadIndexRows(reader, h, [&](int32_t fileRow, const uint8_t* indices) {
        uint8_t* row = out.Row(RowOnScreen(h, fileRow));
        for (int32_t x = 0; x < h.width; ++x) {
            row[x] = grey[indices[x]];
        }
    });
    return true;
}
