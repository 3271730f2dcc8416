// libFuzzer: Mariel streams of any shape must decode or be refused without touching memory
// outside the buffers; the encoder's output of the same bytes must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pack/LuMarielDecode.h"
#include "engine/pack/LuMarielEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The first three bytes choose the output length (up to 1 MiB, room for the longest match).
    const int32_t outLen = static_cast<int32_t>(data[0] | (data[1] << 8) | ((data[2] & 0x0F) << 16));
    const std::vector<uint8_t> stream(data + 3, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(outLen));
    LuMarielDecodeBuffer(stream.data(), static_cast<int32_t>(stream.size()), out.data(), outLen);

    if (stream.size() <= 65536) {
        LuMarielOptions options;
        options.optimal = (data[0] & 1) != 0;
        const std::vector<uint8_t> coded = LuMarielEncode::Encode(stream.data(), stream.size(), options);
        std::vector<uint8_t> back(stream.size());
        if (!LuMarielDecodeBuffer(coded.data(), static_cast<int32_t>(coded.size()), back.data(),
                                  static_cast<int32_t>(back.size())) ||
            back != stream)
            std::abort();
    }
    return 0;
}
