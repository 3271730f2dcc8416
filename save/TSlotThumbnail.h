// Save data: the small picture kept beside a slot file, showing the screen at the moment of saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LuBaseImage;
class LuImage;

// Ties a picture to the one slot file it was written with: the file's size and CRC-32. A picture
// whose key differs from the slot file next to it (left over from an older save, copied from
// another slot, or the slot replaced by hand) belongs to another game and is not shown.
struct TSlotKey {
    uint32_t size = 0;
    uint32_t crc = 0;
    bool operator==(const TSlotKey&) const = default;
};

namespace slot_thumbnail {

// The stored picture: the 1280 x 720 screen shrunk ten times.
constexpr int32_t kWidth = 128;
constexpr int32_t kHeight = 72;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
// No picture file this engine writes comes near this; larger files are refused unread.
constexpr int64_t kFileLimit = 256 * 1024;

}  // namespace slot_thumbnail

// The key of a slot file's bytes.
TSlotKey SlotKeyOf(const uint8_t* bytes, size_t size);

// Averages every factor x factor block of src into one pixel of out, which is made
// (width / factor) x (height / factor) in src's pixel format. False when src is not created or its
// size is not a multiple of the factor.
bool ShrinkImage(LuBaseImage& src, int32_t factor, LuImage& out);

// The thumbnail of a 1280 x 720 screen picture; false for any other size.
bool MakeSlotThumbnail(LuBaseImage& screen, LuImage& out);

// An opaque PNG of a kWidth x kHeight thumbnail that carries the key of its slot file in a text
// chunk; empty when the picture has another size or cannot be encoded.
std::vector<uint8_t> EncodeSlotThumbnail(LuBaseImage& thumbnail, const TSlotKey& key);

// Decodes a thumbnail file into out (made kWidth x kHeight in out's pixel format, which the caller
// sets before). False, out left as it was, unless the bytes are a PNG of exactly that size whose
// key matches and which decodes whole.
bool DecodeSlotThumbnail(const uint8_t* bytes, size_t size, const TSlotKey& key, LuImage& out);
