/*
 * Holds the single registered pack factory in an atomic; loads return the latest store, null
 * before any registration.
 */
#include "engine/base/LuPackSource.h"

#include <atomic>

namespace {
std::atomic<LuPackFactory> g_packFactory{nullptr};
}

void LuRegisterPackFactory(LuPackFactory factory)
{
    g_packFactory.store(factory);
}

LuPackFactory LuGetPackFactory()
{
    return g_packFactory.load();
}
