// Engine foundation: processor identification through CPUID where the processor has it.
#include "engine/base/LuCpuInfo.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define LU_HAS_CPUID 1
#else
#define LU_HAS_CPUID 0
#endif

namespace {

void SetSignature(LuCpuInfo& info, uint32_t signature, uint32_t features)
{
    info.type = static_cast<int32_t>((signature >> 12) & 3);
    info.family = static_cast<int32_t>((signature >> 8) & 15);
    info.model = static_cast<int32_t>((signature >> 4) & 15);
    info.stepping = static_cast<int32_t>(signature & 15);
    info.features = features;
}

}  // namespace

bool LuCpuInfo::HasMmx() const
{
    return hasCpuid == 0 || (features & kMmxBit) != 0;
}

LuCpuInfo LuReadCpuInfo()
{
    LuCpuInfo info;
#if LU_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0)
        return info;
    info.hasCpuid = 1;
    std::memcpy(info.vendor, &b, 4);
    std::memcpy(info.vendor + 4, &d, 4);
    std::memcpy(info.vendor + 8, &c, 4);
    const auto vendorIs = [&](const char* name) { return std::memcmp(info.vendor, name, 12) == 0; };
    const bool amd = vendorIs("AuthenticAMD");
    const bool cyrix = vendorIs("CyrixInstead");
    const bool leaf1Vendor = vendorIs("GenuineIntel") || vendorIs("CentaurHauls") || vendorIs("RiseRiseRise");
    if (!amd && !cyrix && !leaf1Vendor)
        return info;
    unsigned ext = 0, eb = 0, ec = 0, ed = 0;
    __cpuid(0x80000000u, ext, eb, ec, ed);
    const bool useExtended = (amd && ext != 0) || (cyrix && ext >= 0x80000000u);
    if (useExtended && ext >= 0x80000001u) {
        __cpuid(0x80000001u, a, b, c, d);
    } else {
        __cpuid(1, a, b, c, d);
    }
    SetSignature(info, a, d);
#endif
    return info;
}

const LuCpuInfo& LuCpu()
{
    static const LuCpuInfo info = LuReadCpuInfo();
    return info;
}
