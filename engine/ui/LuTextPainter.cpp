/*
 * Holds the one process-wide painter factory behind a mutex, so installing the factory and making
 * painters can happen on different threads.
 */
#include "engine/ui/LuTextPainter.h"

#include <mutex>

namespace {
std::mutex g_factoryMutex;
LuTextPainterFactory g_factory;
}  // namespace

void LuSetTextPainterFactory(LuTextPainterFactory factory) {
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<LuTextPainter> LuMakeTextPainter() {
    LuTextPainterFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        // The factory is copied under the lock and called after it is released, so a slow factory
        // never holds the mutex.
        factory = g_factory;
    }
    return factory ? factory() : nullptr;
}
