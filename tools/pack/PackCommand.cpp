// lucent-tool pack: not written yet.
#include "tools/Tool.h"

#include <cstdio>

int ToolPack(int, char**)
{
    std::fprintf(stderr, "lucent-tool pack: not available yet\n");
    return 1;
}
