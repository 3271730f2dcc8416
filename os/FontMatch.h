// Finding installed font files by family name, stand-in table and language, through fontconfig.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

struct FontFile {
    std::string path;
    int32_t index = 0;   // face index inside a collection file
    std::string family;  // the family's first (usually English) name
    bool bold = false;
    bool italic = false;
};

// The installed face whose family is `family` under any of its names (case, blanks and full-width
// letters ignored). Nothing when no such family is installed.
std::optional<FontFile> FindInstalledFamily(std::string_view family, bool bold = false, bool italic = false);

// The face fontconfig finds closest to a description; nothing only when no font is installed.
// lang is a fontconfig language ("ja", "zh-cn", ...) or empty; generic "serif", "sans-serif",
// "monospace", ... or empty.
std::optional<FontFile> FindClosestFace(std::string_view family, std::string_view lang, bool monospace,
                                        std::string_view generic, bool bold, bool italic);

// An installed face that has a glyph for c; nothing when none has.
std::optional<FontFile> FindFaceForChar(char32_t c, std::string_view lang);

// The fontconfig language a charset implies ("" for Western and unknown charsets).
std::string_view FontLangForCharset(uint8_t charset);

// How a request was resolved to a file.
struct FontChoice {
    FontFile file;
    enum class How { kInstalled, kStandIn, kClosest } how = How::kInstalled;
    // Cell metrics of the requested face when the table knows them, so that a stand-in keeps
    // the requested face's layout; 0 when unknown.
    double cellPerEm = 0;
    double ascentPerEm = 0;
};

// Tries the names as installed families, then the stand-ins of the first name the table knows,
// then the closest face for the charset, pitch and family. A substitution is written once per
// name to the debug output. Nothing only when no font is installed at all.
std::optional<FontChoice> ChooseFontFile(const std::vector<std::string>& faces, uint8_t charset, int32_t pitch,
                                         int32_t family, bool bold, bool italic);

// Faces tried, in order, for characters the chosen face lacks (CJK first).
const std::vector<FontFile>& FallbackFontFiles();

// Makes the fonts in dir (for example a fonts folder next to the program) available by name.
bool AddFontDir(const std::string& dir);

}  // namespace os
