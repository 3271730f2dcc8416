// Form texts: the screen layouts compiled into the executable, and a game's own replacements.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

struct LuEmbeddedForm {
    const char* name;  // upper-case form name, e.g. "DLGUNIT"
    const unsigned char* data;
    size_t size;
};

// Every form compiled into the executable, sorted by name.
std::span<const LuEmbeddedForm> LuEmbeddedForms();

// The embedded text of the form; the name is matched without regard to case.
bool LuFindEmbeddedForm(std::string_view name, std::string& text);

// A folder in which a game may ship its own "<Name>.dfm" files (name and extension matched without
// regard to case); a file found there replaces the embedded form. An empty path turns this off.
void LuSetFormOverrideFolder(const std::filesystem::path& folder);
std::filesystem::path LuFormOverrideFolder();

// The override file when there is one, else the embedded text; false when neither exists.
// origin, when given, receives where the text came from: the override file's path, or the
// form's name followed by " (built in)".
bool LuFindFormText(std::string_view name, std::string& text, std::string* origin = nullptr);
