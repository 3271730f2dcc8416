// lucent-tool script: compile story sources, list compiled scripts, run a scene headless.
#include "tools/Tool.h"

#include "script/ScriptCompiler.h"
#include "script/ScriptDisasm.h"
#include "script/ScriptRunner.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Prints all three forms of the command and returns 2, the exit code every argument error in this
// file uses.
int Usage()
{
    std::fprintf(stderr,
                 "usage: lucent-tool script compile SRC_DIR OUT_DIR\n"
                 "       lucent-tool script disasm FILE.vbc\n"
                 "       lucent-tool script run DIR --scene NAME [--choose 1,2,...] [--music-result N] [--max-steps N]\n");
    return 2;
}

// Accepts only a whole decimal string, with no trailing characters, within lo..hi inclusive; out
// is left untouched on failure.
bool ParseInt(const char* text, int64_t lo, int64_t hi, int64_t& out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Splits on commas and parses every part as 1 to 1000, appending to out; an empty part fails, so
// "", "1,,2" and "1," are all rejected, and values appended before the failure stay in out.
bool ParseChoices(const std::string& text, std::vector<int32_t>& out)
{
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        int64_t v;
        if (!ParseInt(text.substr(start, comma - start).c_str(), 1, 1000, v))
            return false;
        out.push_back(static_cast<int32_t>(v));
        start = comma + 1;
    }
    return true;
}

int Compile(int argc, char** argv)
{
    if (argc != 2)
        return Usage();
    std::string error;
    if (!script::CompileFolder(argv[0], argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int Disasm(int argc, char** argv)
{
    if (argc != 1)
        return Usage();
    std::ifstream in(argv[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "error: %s cannot be read\n", argv[0]);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const script::Disassembly d = script::Disassemble(bytes);
    // The listing is written even when disassembly fails, and the exit code then is 1.
    std::fwrite(d.text.data(), 1, d.text.size(), stdout);
    return d.ok ? 0 : 1;
}

int Run(int argc, char** argv)
{
    if (argc < 1)
        return Usage();
    script::RunOptions options;
    options.folder = argv[0];
    // Every flag takes one value, so a flag in last place is a usage error; a repeated flag
    // overwrites its value, except --choose, whose lists are appended.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        int64_t v = 0;
        if (flag == "--scene") {
            options.scene = value;
        } else if (flag == "--choose") {
            if (!ParseChoices(value, options.choices))
                return Usage();
        } else if (flag == "--music-result") {
            if (!ParseInt(value, INT32_MIN, INT32_MAX, v))
                return Usage();
            options.musicResult = static_cast<int32_t>(v);
        } else if (flag == "--max-steps") {
            // --max-steps must be at least 1, while --music-result above takes any 32-bit value.
            if (!ParseInt(value, 1, INT64_MAX, v))
                return Usage();
            options.maxSteps = v;
        } else {
            return Usage();
        }
    }
    // --scene is required; the exit code is whatever RunScene returns.
    if (options.scene.empty())
        return Usage();
    return script::RunScene(options, std::cout, std::cerr);
}

} // namespace

// argv starts at the script subcommand; each branch receives only the words after it.
int ToolScript(int argc, char** argv)
{
    if (argc < 1)
        return Usage();
    const std::string command = argv[0];
    if (command == "compile")
        return Compile(argc - 1, argv + 1);
    if (command == "disasm")
        return Disasm(argc - 1, argv + 1);
    if (command == "run")
        return Run(argc - 1, argv + 1);
    return Usage();
}
