// lucent-tool image: not written yet.
#include "tools/Tool.h"

#include <cstdio>

int ToolImage(int, char**)
{
    std::fprintf(stderr, "lucent-tool image: not available yet\n");
    return 1;
}
