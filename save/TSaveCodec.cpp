/*
 * Turns the system data plus the read history, or a pair of game-state blocks, into a save file.
 * The blocks are laid side by side in a byte image, the image is range-coded behind room left for
 * the header, and the header is filled in last. Decoding reverses this: it checks the header and
 * the size limits first and decodes to exactly the expected length. It then copies the image into
 * heap scratch blocks, which must pass every check before the caller's blocks are overwritten.
 * Every call builds its own coder, so calls share no state.
 */
#include "save/TSaveCodec.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "engine/pack/LuRangeDecode.h"
#include "engine/pack/LuRangeEncode.h"
#include "save/TSongList.h"

// The blocks are copied to and from the files as they lie in memory.
static_assert(std::endian::native == std::endian::little);

using namespace save_format;

namespace {

// Fills only the first eight bytes; the system save's size field at offset 8 is written by the
// caller after encoding.
void PutHeader(uint8_t* out)
{
    std::memcpy(out, kMagic, 4);
    std::memcpy(out + 4, kVersion, 2);
    out[6] = 0;
    out[7] = 0;
}

// Compares six bytes; both callers first make sure the file holds at least the eight-byte header.
bool HeaderMatches(const uint8_t* bytes)
{
    return std::memcmp(bytes, kMagic, 4) == 0 && std::memcmp(bytes + 4, kVersion, 2) == 0;
}

// Assembled byte by byte in little-endian order, so the field needs no alignment in the file.
uint32_t ReadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Writes the least significant byte first, matching ReadU32.
void WriteU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Codes image into a file that starts with streamOffset bytes of room for the header; a fresh coder
// per call keeps each file independent of the ones written before.
std::vector<uint8_t> EncodeBehind(const std::vector<uint8_t>& image, int32_t streamOffset, int32_t capacity)
{
    // Sized for the largest stream the coder may produce; trimmed to the real length once the
    // coder reports it.
    std::vector<uint8_t> file(static_cast<size_t>(streamOffset) + static_cast<size_t>(capacity));
    auto coder = std::make_unique<LuRangeEncode>();
    if (!coder->PrepareCoder() ||
        !coder->EncodeBuffer(image.data(), file.data() + streamOffset, static_cast<int32_t>(image.size()), capacity))
        return {};
    // The header goes in only after the stream is written, into the room left before streamOffset.
    file.resize(static_cast<size_t>(streamOffset) + static_cast<size_t>(coder->ResultLength()));
    PutHeader(file.data());
    return file;
}

// Decodes the stream into exactly expected bytes. One byte of spare room tells a stream that holds
// more than expected from one that holds exactly that much.
bool DecodeExactly(const uint8_t* stream, size_t streamSize, int32_t expected, std::vector<uint8_t>& image)
{
    // For example, an expected 100 gives a 101-byte buffer; a stream that yields 101 bytes, or
    // only 99, ends with a ResultLength other than 100 and is refused below.
    image.assign(static_cast<size_t>(expected) + 1, 0);
    auto coder = std::make_unique<LuRangeDecode>();
    if (!coder->PrepareCoder())
        return false;
    if (!coder->DecodeBuffer(stream, image.data(), static_cast<int32_t>(streamSize), expected + 1))
        return false;
    if (coder->ResultLength() != expected)
        return false;
    image.resize(static_cast<size_t>(expected));
    return true;
}

bool DecodeSystemImage(const uint8_t* bytes, size_t size, std::vector<uint8_t>& image)
{
    // The file must at least reach the end of the header and the size field (12 bytes); the upper
    // bound is the largest file an encoder with kSystemStreamCapacity can produce.
    if (size < static_cast<size_t>(kSystemStreamOffset) || size > static_cast<size_t>(kSystemFileLimit))
        return false;
    if (!HeaderMatches(bytes))
        return false;
    const uint32_t declared = ReadU32(bytes + kSystemSizeOffset);
    // The lower bound keeps the later copy of a whole TSystemData inside the decoded image.
    if (declared < static_cast<uint32_t>(kSystemDataBytes) || declared > static_cast<uint32_t>(kSystemImageLimit))
        return false;
    return DecodeExactly(bytes + kSystemStreamOffset, size - kSystemStreamOffset, static_cast<int32_t>(declared),
                         image);
}

} // namespace

std::vector<uint8_t> EncodeSystemSave(const TSystemData& data, const TReadHistory& history)
{
    const int32_t used = history.Used();
    // Eight bytes is the smallest history: its used-bytes and record-count fields with no records.
    if (used < 8 || used > TReadHistory::kMaxUsed)
        return {};
    try {
        std::vector<uint8_t> image(static_cast<size_t>(kSystemDataBytes) + static_cast<size_t>(used));
        std::memcpy(image.data(), &data, sizeof data);
        std::memcpy(image.data() + kSystemDataBytes, history.Data(), static_cast<size_t>(used));
        std::vector<uint8_t> file = EncodeBehind(image, kSystemStreamOffset, kSystemStreamCapacity);
        // An empty result from the encoder stays empty rather than gaining a size field.
        if (!file.empty())
            WriteU32(file.data() + kSystemSizeOffset, static_cast<uint32_t>(image.size()));
        return file;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool DecodeSystemSave(const uint8_t* bytes, size_t size, TSystemData& data, TReadHistory& history)
{
    try {
        std::vector<uint8_t> image;
        if (bytes == nullptr || !DecodeSystemImage(bytes, size, image))
            return false;
        auto scratchData = std::make_unique<TSystemData>();
        std::memcpy(scratchData.get(), image.data(), sizeof(TSystemData));
        song_list::DropUnsafeTags(*scratchData);

        // Between the bounds the image carries a history, which must be well formed as a whole.
        const int32_t historyBytes = static_cast<int32_t>(image.size()) - kSystemDataBytes;
        // Only an image strictly between the data size and kSystemImageLimit carries a history; an
        // image at either bound leaves the caller's history as it was.
        const bool carriesHistory = historyBytes > 0 && static_cast<int32_t>(image.size()) < kSystemImageLimit;
        auto scratchHistory = std::make_unique<TReadHistory>();
        if (carriesHistory && !scratchHistory->Restore(image.data() + kSystemDataBytes, historyBytes))
            return false;

        // The outputs are written only after every check has passed, data first; any failure above
        // leaves both as the caller had them.
        data = *scratchData;
        if (carriesHistory)
            history = std::move(*scratchHistory);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<uint8_t> EncodeSlotSave(const TGameState& live, const TGameState& sceneStart)
{
    try {
        // Zero-filled, so the bytes behind the trailer length are zeros in every file written
        // here.
        std::vector<uint8_t> image(kSlotImageBytes, 0);
        std::memcpy(image.data(), &live, sizeof live);
        std::memcpy(image.data() + kSlotSnapshotOffset, &sceneStart, sizeof sceneStart);
        WriteU32(image.data() + kSlotTrailerOffset, 0);
        // The slot header has no size field, so the stream starts right after the eight header
        // bytes.
        return EncodeBehind(image, kHeaderBytes, kSlotStreamCapacity);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool DecodeSlotSave(const uint8_t* bytes, size_t size, TGameState& live, TGameState& sceneStart)
{
    // The size is bounded before anything is allocated for decoding.
    if (bytes == nullptr || size < static_cast<size_t>(kHeaderBytes) || size > static_cast<size_t>(kSlotFileLimit))
        return false;
    if (!HeaderMatches(bytes))
        return false;
    try {
        std::vector<uint8_t> image;
        // kSlotImageBytes is fixed, so a slot file carries no declared size of its own.
        if (!DecodeExactly(bytes + kHeaderBytes, size - kHeaderBytes, kSlotImageBytes, image))
            return false;
        // The trailer after the two blocks carries nothing this program uses, so it is not read.
        auto scratchLive = std::make_unique<TGameState>();
        auto scratchStart = std::make_unique<TGameState>();
        std::memcpy(scratchLive.get(), image.data(), sizeof(TGameState));
        std::memcpy(scratchStart.get(), image.data() + kSlotSnapshotOffset, sizeof(TGameState));
        // Both blocks must pass before either output is touched.
        if (!ValidateGameState(*scratchLive) || !ValidateGameState(*scratchStart))
            return false;
        live = *scratchLive;
        sceneStart = *scratchStart;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
