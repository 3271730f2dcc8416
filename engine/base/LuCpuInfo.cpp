// Engine foundation: processor identification through CPUID where the processor has it.
#include "engine/base/LuCpuInfo.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
// Only x86 builds issue CPUID; elsewhere LuReadCpuInfo returns the defaults, hasCpuid 0 and
// family, model and stepping -1.
#define LU_HAS_CPUID 1
#else
#define LU_HAS_CPUID 0
#endif

namespace {

void SetSignature(LuCpuInfo& info, uint32_t signature, uint32_t features)
{
    // The signature's bit fields: for example 0x1234 gives type 1, family 2, model 3, stepping 4.
    info.type = static_cast<int32_t>((signature >> 12) & 3);
    info.family = static_cast<int32_t>((signature >> 8) & 15);
    info.model = static_cast<int32_t>((signature >> 4) & 15);
    info.stepping = static_cast<int32_t>(signature & 15);
    info.features = features;
}

}  // namespace

bool LuCpuInfo::HasMmx() const
{
#if defined(__x86_64__)
    // Every x86-64 processor has MMX and SSE2, whoever made it.
    return true;
#else
    return hasCpuid == 0 || (features & kMmxBit) != 0;
#endif
}

uint32_t LuCpuSignatureLeaf(const char vendor[12], uint32_t maxExtendedLeaf)
{
    const auto vendorIs = [&](const char* name) { return std::memcmp(vendor, name, 12) == 0; };
    const bool amd = vendorIs("AuthenticAMD");
    const bool cyrix = vendorIs("CyrixInstead");
    // AMD needs only some extended leaf reported, Cyrix a value of at least 0x80000000; both then
    // need leaf 0x80000001 to exist. So AMD reporting 0x80000008 gets 0x80000001, and Cyrix
    // reporting 0 gets 1.
    const bool useExtended = (amd && maxExtendedLeaf != 0) || (cyrix && maxExtendedLeaf >= 0x80000000u);
    if (useExtended && maxExtendedLeaf >= 0x80000001u)
        return 0x80000001u;
    // Intel, Centaur, Rise and every vendor not named above describe themselves in leaf 1.
    return 1;
}

LuCpuInfo LuReadCpuInfo()
{
    LuCpuInfo info;
#if LU_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    // When leaf 0 fails the defaults stand; otherwise its EBX, EDX and ECX hold the 12 vendor
    // characters in that order.
    if (__get_cpuid(0, &a, &b, &c, &d) == 0)
        return info;
    info.hasCpuid = 1;
    std::memcpy(info.vendor, &b, 4);
    std::memcpy(info.vendor + 4, &d, 4);
    std::memcpy(info.vendor + 8, &c, 4);
    unsigned ext = 0, eb = 0, ec = 0, ed = 0;
    __cpuid(0x80000000u, ext, eb, ec, ed);
    const uint32_t leaf = LuCpuSignatureLeaf(info.vendor, ext);
    __cpuid(leaf, a, b, c, d);
    SetSignature(info, a, d);
#endif
    return info;
}

const LuCpuInfo& LuCpu()
{
    // Read once, on the first call; concurrent first calls wait for that single initialisation.
    static const LuCpuInfo info = LuReadCpuInfo();
    return info;
}
