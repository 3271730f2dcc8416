// libFuzzer: Cocotte streams of any shape must decode or be refused without touching memory
// outside the buffers; the encoder's output of the same bytes must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/pack/LuCocotteDecode.h"
#include "engine/pack/LuCocotteEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t outLen = static_cast<int32_t>(data[0] | (data[1] << 8) | ((data[2] & 0x0F) << 16));
    const std::vector<uint8_t> stream(data + 3, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(outLen));
    LuCocotteDecodeBuffer(stream.data(), static_cast<int32_t>(stream.size()), out.data(), outLen);

    if (stream.size() <= 100000) {
        // Small blocks now and then, so block boundaries and stored blocks get exercised.
        const int32_t blockSize = (data[0] & 3) == 0 ? 1 + data[1] : LuCocotteEncode::kMaxBlockData;
        const std::vector<uint8_t> coded = LuCocotteEncode::Encode(stream.data(), stream.size(), blockSize);
        std::vector<uint8_t> back(stream.size());
        if (!LuCocotteDecodeBuffer(coded.data(), static_cast<int32_t>(coded.size()), back.data(),
                                   static_cast<int32_t>(back.size())) ||
            back != stream)
            std::abort();
    }
    return 0;
}
