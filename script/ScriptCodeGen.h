// Story compiler: generates the code block, call table and string table of one source file.
#pragma once

#include "script/ScriptAst.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace script {

// What every file may refer to: declarations and scenes of the whole project.
struct ProjectNames {
    std::map<std::string, std::string> characters;  // id -> display name
    std::map<std::string, std::string> aliases;     // name -> storage
    std::map<std::string, int64_t> constants;
    std::map<std::string, std::string> sceneFiles;  // scene -> file stem
    std::map<std::string, std::vector<const SourceFile*>> labelOwners;  // label name -> files defining it
    std::map<std::string, const SourceFile*> files;  // stem -> file
};

struct CompiledScript {
    std::vector<uint8_t> code, calls, strings;
    uint32_t labelCount = 0;
    uint32_t stringCount = 0;
    std::map<std::string, int32_t> labelOffsets;  // label block offsets
};

CompiledScript GenerateScript(const SourceFile& file, const ProjectNames& names);

} // namespace script
