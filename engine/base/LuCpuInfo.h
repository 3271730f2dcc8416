// Engine foundation: the processor description read once at start-up.
#pragma once

#include <cstdint>

struct LuCpuInfo {
    int32_t hasCpuid = 0;
    int32_t type = 0;
    int32_t family = -1;
    int32_t model = -1;
    int32_t stepping = -1;
    uint32_t features = 0;
    char vendor[12] = {};

    static constexpr uint32_t kMmxBit = 1u << 23;
    // Whether the pixel routines may rely on MMX-class integer vector instructions. Processors
    // without the identification instruction run the portable routines, so they pass too.
    bool HasMmx() const;
};

// Fills a description from the identification instruction (no serial number is read).
LuCpuInfo LuReadCpuInfo();
// The global description, filled on first use.
const LuCpuInfo& LuCpu();
