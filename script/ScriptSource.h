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
};

// A plain folder of compiled scripts. Only simple file names are served (no path separators).
class ScriptFolderSource : public ScriptSource {
public:
    explicit ScriptFolderSource(std::string folder);
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override;

private:
    std::string folder_;
};
