// Build-time check of the form texts: every file named on the command line must pass the strict
// form check; the root object must be named as the file. Any problem fails the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/ui/LuFormCheck.h"

int main(int argc, char** argv) {
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            ++failures;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        for (const std::string& problem : LuCheckFormText(text.str(), path.stem().string())) {
            std::fprintf(stderr, "%s: %s\n", argv[i], problem.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
