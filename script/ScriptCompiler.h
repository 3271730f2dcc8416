// Story compiler: source files in, "Scene.tbl" and the compiled scripts out.
#pragma once

#include "script/ScriptLexer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace script {

struct SourceText {
    std::string path;  // shown in messages; its file name without ".lus" is the file's name for calls
    std::string text;
};

struct CompiledProject {
    std::vector<uint8_t> sceneTable;
    std::map<int32_t, std::vector<uint8_t>> scripts;  // by script number
};

// Throws CompileError (file:line:column: message) on the first error.
CompiledProject CompileProject(const std::vector<SourceText>& sources);

// Compiles every .lus file under srcDir (sub-folders included, in name order) and writes Scene.tbl and
// scrNNNN.vbc into outDir (created when missing). Nothing is written when there is an error; the answer is
// then false and error holds the message.
bool CompileFolder(const std::string& srcDir, const std::string& outDir, std::string& error);

} // namespace script
