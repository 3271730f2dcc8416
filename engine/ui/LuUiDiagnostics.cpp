/*
 * Sends each diagnostic text to the installed sink, else to stderr; the atomic sink pointer may be
 * swapped from any thread.
 */
#include "engine/ui/LuUiDiagnostics.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<LuUiDebugSink> g_sink{nullptr};
}

void LuUiDebugOut(std::string_view text) {
    if (LuUiDebugSink sink = g_sink.load()) {
        sink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void LuSetUiDebugSink(LuUiDebugSink sink) { g_sink.store(sink); }
