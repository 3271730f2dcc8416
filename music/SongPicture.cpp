/*
 * Reads the width and height that a BMP, PNG or JPEG file gives in its header, without decoding
 * the picture. ReadPictureSize clears the result, rewinds the stream and hands it to the one
 * reader for the kind. Each reader checks its format's signature, reads only as far as the size
 * fields and passes both numbers to Store, which refuses a side below 1 or beyond the int32 range.
 */
#include "music/SongPicture.h"

#include "engine/base/LuStream.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace {

bool ReadExactly(LuStream& stream, uint8_t* out, int32_t count)
{
    return stream.Read(out, count) == count;
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t Be32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Works in int64 so that 32-bit unsigned fields above 2,147,483,647 are refused instead of
// wrapping to a negative int32. A 0 x 100 picture fails too.
bool Store(int64_t width, int64_t height, TPictureSize& size)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (width < 1 || height < 1 || width > kMax || height > kMax)
        return false;
    size.width = static_cast<int32_t>(width);
    size.height = static_cast<int32_t>(height);
    return true;
}

bool BmpSize(LuStream& stream, TPictureSize& size)
{
    std::array<uint8_t, 26> head{};
    if (!ReadExactly(stream, head.data(), 26) || head[0] != 'B' || head[1] != 'M')
        return false;
    // The info header length at offset 14 chooses the layout. A length of 12 puts 16-bit width and
    // height at 18 and 20; any other length puts 32-bit ones at 18 and 22.
    const uint32_t infoSize = Le32(&head[14]);
    if (infoSize == 12)  // the old core header: 16-bit sizes
        return Store(head[18] | head[19] << 8, head[20] | head[21] << 8, size);
    // A negative height marks rows stored top-down.
    const auto width = static_cast<int32_t>(Le32(&head[18]));
    const auto height = static_cast<int32_t>(Le32(&head[22]));
    // Example: a stored height of -480 becomes 480, while a negative width stays negative and
    // Store refuses it.
    return Store(width, std::llabs(int64_t{height}), size);
}

bool PngSize(LuStream& stream, TPictureSize& size)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::array<uint8_t, 24> head{};
    if (!ReadExactly(stream, head.data(), 24))
        return false;
    for (int i = 0; i < 8; ++i)
        if (head[static_cast<size_t>(i)] != kSignature[i])
            return false;
    // Byte 12 on is the first chunk's type, which must be the header chunk; its big-endian width
    // and height follow at 16 and 20.
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return false;
    return Store(Be32(&head[16]), Be32(&head[20]), size);
}

// Walks the markers up to the frame header, which holds the size; the scan data never comes first.
bool JpegSize(LuStream& stream, TPictureSize& size)
{
    uint8_t b[2];
    if (!ReadExactly(stream, b, 2) || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    std::array<uint8_t, 4096> skip{};
    while (true) {
        uint8_t marker = 0;
        do {
            if (!ReadExactly(stream, &marker, 1))
                return false;
        } while (marker != 0xFF);
        do {  // fill bytes
            if (!ReadExactly(stream, &marker, 1))
                return false;
        } while (marker == 0xFF);
        // Markers 0xD0-0xD7, 0x01 and a repeated 0xD8 carry no length, so the scan goes straight
        // on to the next 0xFF.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;  // markers without a segment
        // End of image, start of scan or a stuffed 0x00 seen before any frame header means the
        // size cannot be found.
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00)
            return false;
        if (!ReadExactly(stream, b, 2))
            return false;
        // The big-endian length counts its own two bytes, so 2 is an empty segment and anything
        // less is malformed.
        const int32_t length = b[0] << 8 | b[1];
        if (length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t f[5];
            if (length < 7 || !ReadExactly(stream, f, 5))
                return false;
            // After the length, the frame header holds one precision byte, then height and width,
            // each 16 bits big-endian.
            return Store(f[3] << 8 | f[4], f[1] << 8 | f[2], size);
        }
        // Other segments are skipped in chunks of at most 4096 bytes through the scratch buffer.
        for (int32_t left = length - 2; left > 0;) {
            const int32_t step = std::min<int32_t>(left, static_cast<int32_t>(skip.size()));
            if (!ReadExactly(stream, skip.data(), step))
                return false;
            left -= step;
        }
    }
}

} // namespace

bool ReadPictureSize(LuStream& stream, int32_t kind, TPictureSize& size)
{
    size = TPictureSize{};
    if (!stream.Rewind())
        return false;
    switch (kind) {
    case kSongBmp:
        return BmpSize(stream, size);
    case kSongJpeg:
        return JpegSize(stream, size);
    case kSongPng:
        return PngSize(stream, size);
    default:
        return false;
    }
}
