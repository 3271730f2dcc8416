/*
 * Makes and stores the picture shown beside a save slot. A screen is shrunk by averaging square
 * blocks of pixels, encoded as an opaque PNG, and tagged with a text chunk that holds the size and
 * CRC-32 of the slot file it belongs to. On reading, the chunks before the image data are walked
 * to check the signature, the header's dimensions and that exact tag. Only then are the bytes
 * handed to the image loader, so a picture left over from an older slot file is refused. ImageLock
 * keeps a source image locked while its rows are read.
 */
#include "save/TSlotThumbnail.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageLoad.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/image/LuPngWrite.h"

namespace {

// The eight bytes that every PNG file starts with.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kSignatureBytes = sizeof kPngSignature;
// Length, type and CRC around every chunk's data.
constexpr size_t kChunkFrame = 12;
// IHDR data is always 13 bytes: width, height and five one-byte fields.
constexpr uint32_t kHeaderDataBytes = 13;
// The key travels in a standard text chunk, so the file stays a plain PNG for every viewer.
constexpr char kKeyword[] = "Slot file";

// PNG stores every integer big-endian.
uint32_t ReadBig32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Keeps an image locked while its rows are read.
class ImageLock {
public:
    // Unlock is called only when Lock succeeded, and on every path out of the scope.
    explicit ImageLock(LuBaseImage& image) : image_(image), locked_(image.Lock()) {}
    ~ImageLock()
    {
        if (locked_)
            image_.Unlock();
    }
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;
    bool Locked() const { return locked_; }

private:
    LuBaseImage& image_;
    bool locked_;
};

void PutBig32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// The text chunk's data: keyword, NUL, then the key as text.
std::string KeyChunkData(const TSlotKey& key)
{
    // The longest text, a ten-digit size, a space and eight hex digits, is 19 characters plus the
    // NUL, well inside the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%u %08x", static_cast<unsigned>(key.size), static_cast<unsigned>(key.crc));
    // For example, size 5000 and crc 0x00abcdef give the ten bytes of the keyword with its NUL,
    // then "5000 00abcdef".
    std::string data(kKeyword, sizeof kKeyword);   // with its NUL
    data += text;
    return data;
}

// Length, type, data and the CRC of type and data, as every PNG chunk.
std::vector<uint8_t> KeyChunk(const TSlotKey& key)
{
    const std::string data = KeyChunkData(key);
    std::vector<uint8_t> chunk(kChunkFrame + data.size());
    PutBig32(chunk.data(), static_cast<uint32_t>(data.size()));
    std::memcpy(chunk.data() + 4, "tEXt", 4);
    std::memcpy(chunk.data() + 8, data.data(), data.size());
    // The CRC covers the type and the data but not the length field, as PNG defines it.
    const uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
    PutBig32(chunk.data() + 8 + data.size(), static_cast<uint32_t>(crc));
    return chunk;
}

// Walks the chunks before the image data: the header must give the thumbnail's size and a text
// chunk must carry exactly this key. Every length is checked against the bytes that are there.
bool HeaderAndKeyMatch(const uint8_t* bytes, size_t size, const TSlotKey& key)
{
    if (bytes == nullptr || size < kSignatureBytes || std::memcmp(bytes, kPngSignature, kSignatureBytes) != 0)
        return false;
    const std::string wanted = KeyChunkData(key);
    bool sized = false;
    bool keyed = false;
    size_t at = kSignatureBytes;
    // Each pass needs a full 12-byte frame; trailing bytes too short for one end the walk.
    while (size - at >= kChunkFrame) {
        const uint32_t length = ReadBig32(bytes + at);
        // Written as a subtraction so that a huge length cannot wrap the offset arithmetic; the
        // loop condition keeps the right side from going below zero.
        if (length > size - at - kChunkFrame)
            return false;
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = bytes + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != kHeaderDataBytes)
                return false;
            // A second header chunk replaces the answer of the first.
            sized = ReadBig32(data) == slot_thumbnail::kWidth && ReadBig32(data + 4) == slot_thumbnail::kHeight;
        } else if (std::memcmp(type, "tEXt", 4) == 0) {
            // Once any text chunk matches, later ones cannot undo it.
            keyed = keyed || (length == wanted.size() && std::memcmp(data, wanted.data(), length) == 0);
        } else if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
            // The key must come before the image data, which is where EncodeSlotThumbnail puts it.
            break;
        }
        at += kChunkFrame + length;
    }
    return sized && keyed;
}

// Adds each run of `factor` B, G, R, A pixels of the row to its block's four sums.
void AddBlocks(const uint8_t* bgra, int32_t blocks, int32_t factor, uint32_t* sums)
{
    // The sums are uint32: a block of factor squared pixels adds at most factor * factor * 255 per
    // channel.
    for (int32_t b = 0; b < blocks; ++b, sums += 4) {
        uint32_t blue = 0, green = 0, red = 0, alpha = 0;
        for (int32_t k = 0; k < factor; ++k, bgra += 4) {
            blue += bgra[0];
            green += bgra[1];
            red += bgra[2];
            alpha += bgra[3];
        }
        sums[0] += blue;
        sums[1] += green;
        sums[2] += red;
        sums[3] += alpha;
    }
}

}  // namespace

TSlotKey SlotKeyOf(const uint8_t* bytes, size_t size)
{
    TSlotKey key;
    key.size = static_cast<uint32_t>(size);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // crc32 takes a uInt length, so a larger buffer is fed in pieces; key.size keeps only the
        // low 32 bits of size.
        const uInt part = static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, bytes, part);
        bytes += part;
        size -= part;
    }
    key.crc = static_cast<uint32_t>(crc);
    return key;
}

bool ShrinkImage(LuBaseImage& src, int32_t factor, LuImage& out)
{
    // Both dimensions must divide evenly, so every output pixel averages a full block.
    if (!src.IsCreated() || factor <= 0 || src.Width() % factor != 0 || src.Height() % factor != 0)
        return false;
    const int32_t width = src.Width() / factor;
    const int32_t height = src.Height() / factor;
    // out is released first, so it ends up not created after any failure below.
    out.Release();
    if (!out.SetFormat(src.Format()) || !out.SetSize(width, height) || !out.Create())
        return false;
    try {
        std::vector<uint8_t> row(static_cast<size_t>(src.Width()) * 4);
        std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
        std::vector<uint8_t> shrunk(static_cast<size_t>(width) * 4);
        const uint32_t block = static_cast<uint32_t>(factor * factor);
        const ImageLock lock(src);
        if (!lock.Locked()) {
            out.Release();
            return false;
        }
        for (int32_t y = 0; y < height; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int32_t line = 0; line < factor; ++line) {
                // Four-byte rows are read in place; the others go through one converted row.
                const uint8_t* bgra = src.Row(y * factor + line);
                if (src.BytesPerPixel() != 4) {
                    LuRowToBgra(bgra, src.Format(), row.data(), src.Width());
                    bgra = row.data();
                }
                AddBlocks(bgra, width, factor, sums.data());
            }
            for (size_t i = 0; i < sums.size(); ++i)
                shrunk[i] = static_cast<uint8_t>((sums[i] + block / 2) / block);
            LuRowFromBgra(shrunk.data(), out.Row(y), out.Format(), width);
        }
    } catch (const std::bad_alloc&) {
        out.Release();
        return false;
    }
    out.MarkAllChanged();
    return true;
}

bool MakeSlotThumbnail(LuBaseImage& screen, LuImage& out)
{
    if (screen.Width() != slot_thumbnail::kScreenWidth || screen.Height() != slot_thumbnail::kScreenHeight)
        return false;
    // The factor comes from the widths alone; ShrinkImage still refuses a height it cannot divide
    // evenly.
    return ShrinkImage(screen, slot_thumbnail::kScreenWidth / slot_thumbnail::kWidth, out);
}

std::vector<uint8_t> EncodeSlotThumbnail(LuBaseImage& thumbnail, const TSlotKey& key)
{
    using namespace slot_thumbnail;
    if (!thumbnail.IsCreated() || thumbnail.Width() != kWidth || thumbnail.Height() != kHeight)
        return {};
    std::vector<uint8_t> png;
    try {
        std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
        {
            const ImageLock lock(thumbnail);
            if (!lock.Locked())
                return {};
            for (int32_t y = 0; y < kHeight; ++y) {
                uint8_t* row = bgra.data() + static_cast<size_t>(y) * kWidth * 4;
                LuRowToBgra(thumbnail.Row(y), thumbnail.Format(), row, kWidth);
                for (int32_t x = 0; x < kWidth; ++x)
                    row[x * 4 + 3] = 255;   // a screen has no transparency
            }
        }
        // The stride is kWidth * 4 because the rows in bgra are packed with no padding.
        if (!LuEncodePngBgra(bgra.data(), kWidth, kHeight, kWidth * 4, png))
            return {};
        // The key goes right behind the header chunk, ahead of the image data.
        const size_t afterHeader = kSignatureBytes + kChunkFrame + kHeaderDataBytes;
        // The offset is 8 + 12 + 13 = 33 bytes; checking that the first chunk is IHDR makes that
        // the end of the header chunk.
        if (png.size() < afterHeader || std::memcmp(png.data() + kSignatureBytes + 4, "IHDR", 4) != 0)
            return {};
        const std::vector<uint8_t> chunk = KeyChunk(key);
        png.insert(png.begin() + static_cast<std::ptrdiff_t>(afterHeader), chunk.begin(), chunk.end());
    } catch (const std::bad_alloc&) {
        return {};
    }
    return png;
}

bool DecodeSlotThumbnail(const uint8_t* bytes, size_t size, const TSlotKey& key, LuImage& out)
{
    // The size limit and the tag are checked on the raw bytes before any decoding is attempted.
    if (size > static_cast<size_t>(slot_thumbnail::kFileLimit) || !HeaderAndKeyMatch(bytes, size, key))
        return false;
    // The caller's pixel format survives Release, so the picture is decoded into that format.
    const int32_t format = out.Format();
    out.Release();
    out.SetFormat(format);
    LuMemoryStream stream;
    if (stream.Write(bytes, static_cast<int32_t>(size)) != static_cast<int32_t>(size) || !stream.Rewind())
        return false;
    // A picture whose decoded size differs from the thumbnail's, despite a matching header, is
    // also refused, and out is left not created.
    if (!LoadImageFromStream(out, kLuImagePng, stream, 0, 0, nullptr) || out.Width() != slot_thumbnail::kWidth ||
        out.Height() != slot_thumbnail::kHeight) {
        out.Release();
        return false;
    }
    return true;
}
