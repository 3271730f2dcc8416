/*
 * Reads a profile into an unnamed leading section followed by named sections, each holding its raw
 * lines, and answers lookups and edits against that copy. Parse fills the sections once when
 * loading. GetString and SetString find a section and then the first line in it whose key matches.
 * SaveTo writes headers and lines back in order, and Save passes that output through an atomic
 * replacement of the file at the path.
 */
#include "engine/base/LuIniFile.h"

#include <exception>

#include "engine/base/LuAtomicWrite.h"
#include "engine/base/LuFileStream.h"
#include "engine/base/LuNativePath.h"

namespace {

// Only a-z change, so every other byte, including UTF-8, compares exactly.
char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// True when line begins with key + "=", the letters A-Z compared without regard to case.
bool StartsWithKey(std::string_view line, std::string_view key)
{
    // Needs room for the key plus the "=" that must follow it; for example, "Vol" checked against
    // key "Volume" fails here.
    if (line.size() < key.size() + 1)
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (AsciiUpper(line[i]) != AsciiUpper(key[i]))
            return false;
    }
    return line[key.size()] == '=';
}

} // namespace

LuIniFile::LuIniFile()
{
    // Section 0 has no header and holds any lines that come before the first "[".
    sections_.push_back(Section{});
}

LuIniFile::LuIniFile(const LuStrW& path) : path_(path)
{
    sections_.push_back(Section{});
    std::string native = LuNativePath(path);
    if (LuNativePathKind(native) != LuPathKind::kFile)
        return;
    LuWinFileStream file;
    if (!file.OpenNative(native, LuWinFileStream::kRead))
        return;
    // A settings file is a few hundred bytes; anything this large is damaged and reads as empty.
    if (file.GetSize() > kMaxFileBytes)
        return;
    LoadFromStream(file);
}

void LuIniFile::LoadFromStream(LuStream& stream)
{
    try {
        LuTextLines lines;
        lines.LoadFromStream(stream);
        Parse(lines);
    } catch (const std::exception&) {
        // What was read so far is kept.
    }
}

void LuIniFile::Parse(const LuTextLines& lines)
{
    // Starts in the unnamed section, so lines at the top before any header land there.
    int32_t current = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::string_view line = lines.LineView(i);
        if (line.empty())
            continue;
        if (line[0] == '[') {
            // A lone "[" is dropped, and the current section stays.
            if (line.size() == 1)
                continue;
            // The name is what lies between the first and the last character, whatever the last is.
            std::string_view name = line.substr(1, line.size() - 2);
            // Example: "[Audio]" gives "Audio". A second "[Audio]" later reuses the first section,
            // so its lines are appended there.
            current = FindSection(name);
            if (current < 0) {
                sections_.push_back(Section{LuStrA(name), LuTextLines()});
                current = SectionCount() - 1;
            }
            continue;
        }
        // Blank lines are dropped above; every other line, comments included, is kept verbatim.
        sections_[static_cast<size_t>(current)].lines.Add(line);
    }
}

int32_t LuIniFile::FindSection(std::string_view name) const
{
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].name.View() == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t LuIniFile::FindKeyLine(const Section& section, std::string_view key) const
{
    for (int32_t i = 0; i < section.lines.Count(); ++i) {
        std::string_view line = section.lines.LineView(i);
        // Lines starting with ";" are comments and never match, even ";Volume=1".
        if (line.empty() || line[0] == ';')
            continue;
        if (StartsWithKey(line, key))
            return i;
    }
    return -1;
}

LuStrA LuIniFile::GetString(std::string_view section, std::string_view key, const LuStrA& defaultValue) const
{
    int32_t s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const Section& found = sections_[static_cast<size_t>(s)];
    int32_t line = FindKeyLine(found, key);
    if (line < 0)
        return defaultValue;
    std::string_view text = found.lines.LineView(line);
    // StartsWithKey has already guaranteed an "=" exists. Example: the line "volume=80" looked up
    // with key "Volume" returns "80".
    std::string_view value = text.substr(text.find('=') + 1);
    return value.empty() ? defaultValue : LuStrA(value);
}

void LuIniFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    int32_t s = FindSection(section);
    if (s < 0) {
        // A missing section is added at the end, so it is written after all the others on save.
        sections_.push_back(Section{LuStrA(section), LuTextLines()});
        s = SectionCount() - 1;
    }
    Section& target = sections_[static_cast<size_t>(s)];
    std::string line(key);
    line += '=';
    line += value;
    // Replaces the first matching line in place, keeping its position; the key's letters take the
    // caller's case.
    int32_t found = FindKeyLine(target, key);
    if (found >= 0)
        target.lines.SetLine(found, line);
    else
        target.lines.Add(line);
}

bool LuIniFile::SaveTo(const std::function<bool(std::string_view)>& writer) const
{
    for (const Section& section : sections_) {
        // The first section is the unnamed one and gets no header.
        if (&section != &sections_.front()) {
            std::string header("[");
            header.append(section.name.View());
            header.append("]\r\n");
            if (!writer(header))
                return false;
        }
        if (!section.lines.SaveTo(writer))
            return false;
    }
    return true;
}

bool LuIniFile::Save() const
{
    // A short write counts as failure, which stops SaveTo at once and makes the whole Save return
    // false.
    return LuAtomicWrite(path_, [this](LuStream& out) {
        return SaveTo([&out](std::string_view bytes) {
            return out.Write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
        });
    });
}
