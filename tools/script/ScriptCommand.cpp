// lucent-tool script: not written yet.
#include "tools/Tool.h"

#include <cstdio>

int ToolScript(int, char**)
{
    std::fprintf(stderr, "lucent-tool script: not available yet\n");
    return 1;
}
