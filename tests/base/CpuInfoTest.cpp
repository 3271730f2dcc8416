#include <gtest/gtest.h>

#include "engine/base/LuCpuInfo.h"

namespace {

// Processors of any maker start the game: the signature comes from leaf 1 unless the maker is one
// that describes itself in the extended leaf, and MMX is never refused on x86-64.
TEST(LuCpuInfo, EveryVendorIsDescribedAndAccepted)
{
    struct Case {
        const char* vendor;
        uint32_t maxExtended;
        uint32_t leaf;
    };
    const Case cases[] = {
        {"GenuineIntel", 0x80000008u, 1},           {"AuthenticAMD", 0x80000008u, 0x80000001u},
        {"AuthenticAMD", 0, 1},                     {"CyrixInstead", 0x80000001u, 0x80000001u},
        {"CentaurHauls", 0x80000001u, 1},           {"HygonGenuine", 0x80000008u, 1},
        {"  Shanghai  ", 0x80000008u, 1},           {"VIA VIA VIA ", 0x80000001u, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LuCpuSignatureLeaf(c.vendor, c.maxExtended), c.leaf) << c.vendor;

#if defined(__x86_64__)
    LuCpuInfo unknown;
    unknown.hasCpuid = 1;
    unknown.features = 0;
    EXPECT_TRUE(unknown.HasMmx());
#endif
    EXPECT_TRUE(LuCpu().HasMmx());
}

}  // namespace
