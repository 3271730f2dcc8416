// Engine foundation: the bookkeeping behind the creator and destroyer functions.
#include "engine/base/LuCreators.h"

#include <atomic>
#include <climits>

namespace {

// Each helper loads it anew, so a registry set later takes effect on the next create or destroy;
// nothing here deletes it.
std::atomic<LuObjectRegistry*> g_registry{nullptr};

}  // namespace

void LuSetCreatorRegistry(LuObjectRegistry* registry) { g_registry.store(registry); }
LuObjectRegistry* LuCreatorRegistry() { return g_registry.load(); }

namespace lu_creators_detail {

uintptr_t CallerId(const void* returnAddress)
{
    LuObjectRegistry* registry = g_registry.load();
    // 0 stands for no caller whenever reports are off.
    if (registry == nullptr || !registry->ReportsOn())
        return 0;
    // The call instruction starts five bytes before the address it returns to.
    return reinterpret_cast<uintptr_t>(returnAddress) - 5;
}

void ReportFailure(const char* what, uintptr_t callerId)
{
    LuObjectRegistry* registry = g_registry.load();
    if (registry == nullptr || !registry->ReportsOn())
        return;
    LuStrA text(what);
    text.Append(" Call(").Append(LuCodeAddressText(callerId).View()).Append(")");
    registry->Report(text);
}

bool MayDestroy(int32_t kind, const void* pointer, uintptr_t callerId)
{
    LuObjectRegistry* registry = g_registry.load();
    // With no registry every destroy proceeds; otherwise the registry's Unregister answer decides.
    return registry == nullptr || registry->Unregister(kind, pointer, callerId);
}

void Record(int32_t kind, const void* pointer, uintptr_t callerId, size_t size)
{
    if (LuObjectRegistry* registry = g_registry.load())
        registry->Register(kind, pointer, callerId, size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size));
}

}  // namespace lu_creators_detail
