// Mariel encoder: LZ parsing with hash chains and a cost-optimal parse over the format's token costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LuMarielOptions {
    // How many earlier positions with the same three-byte prefix are tried at each position.
    int chainDepth = 96;
    // A match at least this long is taken at once instead of being weighed against others.
    int niceLength = 192;
    // Cost-optimal parse when true; greedy (longest match first) when false.
    bool optimal = true;
};

class LuMarielEncode {
public:
    static constexpr int32_t kMaxDistance = 1535;
    // Longer matches are legal but would depend on how a decoder handles its 32 KiB pending area.
    static constexpr int32_t kMaxLength = 16384;

    // The whole stream for data; decoding it with an output length of size gives data back.
    static std::vector<uint8_t> Encode(const uint8_t* data, size_t size, const LuMarielOptions& options = {});
};
