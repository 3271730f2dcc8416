// libFuzzer: story source text through the compiler; what compiles must also disassemble with every byte
// accounted for.
#include "script/ScriptCompiler.h"
#include "script/ScriptDisasm.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    script::CompiledProject project;
    try {
        project = script::CompileProject({{"fuzz.lus", text}});
    } catch (const script::CompileError&) {
        return 0;
    }
    for (const auto& [number, bytes] : project.scripts) {
        const script::Disassembly d = script::Disassemble(bytes);
        if (!d.ok || !d.unaccounted.empty())
            std::abort();
    }
    return 0;
}
