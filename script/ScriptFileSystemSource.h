// The game's script file system (a pack archive or its folder) as a source for the script engine.
#pragma once

#include "script/ScriptSource.h"

class LuFileSystem;

class ScriptFileSystemSource : public ScriptSource {
public:
    explicit ScriptFileSystemSource(LuFileSystem& files) : files_(files) {}
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override;
    std::string WhyUnreadable(const std::string& name) override;

private:
    LuFileSystem& files_;
};
