// A progress line for long runs, shown only on a terminal.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/pack/PackTool.h"

// Whether to draw is decided once, here: only when standard error is a terminal, so redirected
// output gets no control sequences.
PackProgress::PackProgress() : enabled_(isatty(STDERR_FILENO) == 1) {}

PackProgress::~PackProgress()
{
    Done();
}

void PackProgress::Show(size_t done, size_t total, std::string_view name)
{
    if (!enabled_)
        return;
    // Integer percent, e.g. done 3 of total 8 gives 37; an empty total counts as 100.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    std::string shown(name.substr(0, 50));
    // "\r\033[K" returns to the line start and clears it, so each call overwrites the previous
    // line.
    std::fprintf(stderr, "\r\033[K[%3d%%] %zu/%zu %s", percent, done, total, shown.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void PackProgress::Done()
{
    if (enabled_ && shown_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        shown_ = false;
    }
}
