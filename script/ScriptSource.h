// Where the engine reads "Scene.tbl" and the compiled scripts from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ScriptSource {
public:
    virtual ~ScriptSource() = default;
    // The whole file; nothing when it does not exist or cannot be read.
    virtual std::optional<std::vector<uint8_t>> Load(const std::string& name) = 0;
    // Why a file that is there could not be loaded ("damaged: ..."), for messages; empty when it
    // is not there, or when the source cannot tell.
    virtual std::string WhyUnreadable(const std::string& name)
    {
        (void)name;
        return {};
    }
};

// A plain folder of compiled scripts. Only simple file names are served (no path separators).
class ScriptFolderSource : public ScriptSource {
public:
    explicit ScriptFolderSource(std::string folder);
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override;

private:
    std::string folder_;
};
