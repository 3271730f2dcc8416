// Engine foundation: text profile files (sections of key=value lines).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/LuStr.h"
#include "engine/base/LuTextLines.h"

class LuStream;

// Lines are kept as they are, so comments and lines nobody asked for survive a save. Section
// names match exactly; keys match ignoring the case of A-Z, with nothing trimmed.
class LuIniFile {
public:
    // Files larger than this are not read (the profile is empty).
    static constexpr int64_t kMaxFileBytes = 1 << 20;

    LuIniFile();
    // Reads the file when it exists (a missing or unreadable file gives an empty profile).
    explicit LuIniFile(const LuStrW& path);

    void LoadFromStream(LuStream& stream);

    // The value after the first "=" of the key's first line; the default when the section or
    // line is missing or the value is empty.
    LuStrA GetString(std::string_view section, std::string_view key, const LuStrA& defaultValue) const;
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    // Replaces the file at the path as a whole; false (old file kept) when anything fails.
    bool Save() const;
    // Hands every line, each ending in "\r\n", to writer; false as soon as writer fails.
    bool SaveTo(const std::function<bool(std::string_view)>& writer) const;

    int32_t SectionCount() const { return static_cast<int32_t>(sections_.size()); }
    const LuStrA& SectionName(int32_t index) const { return sections_.at(index).name; }
    const LuTextLines& SectionLines(int32_t index) const { return sections_.at(index).lines; }
    const LuStrW& Path() const { return path_; }

private:
    struct Section {
        LuStrA name;
        LuTextLines lines;
    };

    int32_t FindSection(std::string_view name) const;
    int32_t FindKeyLine(const Section& section, std::string_view key) const;
    void Parse(const LuTextLines& lines);

    std::vector<Section> sections_;
    LuStrW path_;
};
