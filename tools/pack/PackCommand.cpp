// lucent-tool pack: create, list, extract and verify pack archives.
#include <cstdio>
#include <cstring>

#include "tools/Tool.h"
#include "tools/pack/PackTool.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: lucent-tool pack create ARCHIVE DIR [--kind auto|stored|mariel|cocotte|complement]\n"
                 "       lucent-tool pack list ARCHIVE\n"
                 "       lucent-tool pack extract ARCHIVE DIR\n"
                 "       lucent-tool pack verify ARCHIVE\n");
    return 2;
}

} // namespace

// Every pack error message goes to stderr with one common prefix; PackCreate reports through it
// too.
void PackError(const std::string& message)
{
    std::fprintf(stderr, "lucent-tool pack: %s\n", message.c_str());
}

int ToolPack(int argc, char** argv)
{
    if (argc < 1)
        return Usage();
    struct Sub {
        const char* name;
        int (*run)(int, char**);
    };
    static const Sub kSubs[] = {
        {"create", PackCreate}, {"list", PackList}, {"extract", PackExtract}, {"verify", PackVerify}};
    // Subcommands are checked before the help flags, so each handler gets its own arguments with
    // the subcommand name removed.
    for (const Sub& s : kSubs) {
        if (std::strcmp(argv[0], s.name) == 0)
            return s.run(argc - 1, argv + 1);
    }
    // Asking for help prints usage but exits 0, unlike an unknown subcommand.
    if (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0) {
        Usage();
        return 0;
    }
    // The unknown name is reported first, then usage returns 2.
    PackError(std::string("unknown subcommand '") + argv[0] + "'");
    return Usage();
}
