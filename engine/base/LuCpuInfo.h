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
    // Whether the pixel routines may rely on MMX-class integer vector instructions: always on
    // x86-64; elsewhere, processors without the identification instruction run the portable
    // routines, so they pass too.
    bool HasMmx() const;
};

// The identification leaf that holds the signature and feature bits for the vendor: the extended
// leaf for AMD and Cyrix processors that have it, leaf 1 for every other vendor.
uint32_t LuCpuSignatureLeaf(const char vendor[12], uint32_t maxExtendedLeaf);
// Fills a description from the identification instruction (no serial number is read).
LuCpuInfo LuReadCpuInfo();
// The global description, filled on first use.
const LuCpuInfo& LuCpu();
