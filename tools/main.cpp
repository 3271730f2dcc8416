// lucent-tool: archive packer, script compiler, picture and sound converters and song checker for game
// authors.
#include "tools/Tool.h"

#include <cstdio>
#include <cstring>

namespace {

// name is matched against the first argument, run receives the arguments after it, and summary is
// printed by Usage.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* summary;
};

const Command kCommands[] = {
    {"pack", ToolPack, "create, list, extract and verify pack archives"},
    {"script", ToolScript, "compile, disassemble and run scripts"},
    {"image", ToolImage, "convert pictures, masks and animations to PNG"},
    {"song", ToolSong, "check a song folder and play it without a window"},
    {"sound", ToolSound, "convert sounds to 16-bit PCM WAVE as the engine decodes them"},
};

int Usage()
{
    std::fprintf(stderr, "usage: lucent-tool COMMAND [ARGS...]\n\ncommands:\n");
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  %-8s %s\n", c.name, c.summary);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a command name, usage is printed and the exit code is 2.
    if (argc < 2)
        return Usage();
    for (const Command& c : kCommands) {
        // Dropping two arguments skips the program and command names, so "lucent-tool pack list
        // a.pak" calls ToolPack with "list" and "a.pak".
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "lucent-tool: unknown command '%s'\n", argv[1]);
    return Usage();
}
