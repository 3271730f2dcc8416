/*
 * Finds the text of a form by name: the override folder set through LuSetFormOverrideFolder is
 * searched first, then the table generated into the build. Names compare byte by byte with only
 * ASCII letters folded, and on failure the text argument is left as it was.
 */
#include "forms/LuFormTexts.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>

// Generated at build time from the *.dfm files of this folder.
extern const LuEmbeddedForm kLuEmbeddedForms[];
extern const size_t kLuEmbeddedFormCount;

namespace {

// Form texts are a few kilobytes; anything far larger is not a form and is not read.
constexpr std::uintmax_t kMaxFormFileBytes = 4u << 20;

// Guards only the folder path; LuFormOverrideFolder hands out a copy, so the directory scan runs
// without the lock.
std::mutex g_folderMutex;
std::filesystem::path g_overrideFolder;

// Only a to z are folded; other bytes, including those of non-ASCII names, must match exactly.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool ReadSmallFile(const std::filesystem::path& path, std::string& text) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The limit is 4 MiB; a file whose size cannot be read counts as unreadable.
    if (ec || size > kMaxFormFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string data(static_cast<size_t>(size), '\0');
    // A short read fails and leaves text untouched.
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return false;
    text = std::move(data);
    return true;
}

bool FindOverride(std::string_view name, std::string& text, std::string* origin) {
    std::filesystem::path folder = LuFormOverrideFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return false;
    // The first entry in directory order whose stem and extension match (for example "dlgunit.DFM"
    // for "DLGUNIT") and that reads within the limit wins; too large or unreadable matches are
    // passed over.
    for (const auto& entry : it) {
        const std::filesystem::path& p = entry.path();
        if (!EqualNoCase(p.extension().string(), ".dfm") || !EqualNoCase(p.stem().string(), name)) continue;
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc)) continue;
        if (ReadSmallFile(p, text)) {
            if (origin) *origin = p.string();
            return true;
        }
    }
    return false;
}

}  // namespace

std::span<const LuEmbeddedForm> LuEmbeddedForms() { return {kLuEmbeddedForms, kLuEmbeddedFormCount}; }

bool LuFindEmbeddedForm(std::string_view name, std::string& text) {
    for (const LuEmbeddedForm& form : LuEmbeddedForms()) {
        if (EqualNoCase(form.name, name)) {
            text.assign(reinterpret_cast<const char*>(form.data), form.size);
            return true;
        }
    }
    return false;
}

void LuSetFormOverrideFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_folderMutex);
    g_overrideFolder = folder;
}

std::filesystem::path LuFormOverrideFolder() {
    std::lock_guard lock(g_folderMutex);
    return g_overrideFolder;
}

bool LuFindFormText(std::string_view name, std::string& text, std::string* origin) {
    if (FindOverride(name, text, origin)) return true;
    if (!LuFindEmbeddedForm(name, text)) return false;
    if (origin) *origin = std::string(name) + " (built in)";
    return true;
}
