// Diagnostic output to stderr.
#include "os/OsDebug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {

bool DebugEnabled()
{
    // The variable is read once, on the first call; later changes are ignored.
    static const bool enabled = [] {
        const char* v = std::getenv("LUCENT_DEBUG");
        return v && std::strcmp(v, "1") == 0;
    }();
    return enabled;
}

void DebugOut(std::string_view text)
{
    if (!DebugEnabled())
        return;
    // The shared mutex keeps lines from different threads whole.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace os
