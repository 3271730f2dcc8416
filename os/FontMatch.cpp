// Font file lookups through fontconfig. Every fontconfig call runs under one lock.
#include "os/FontMatch.h"

#include "os/FontSubstitutes.h"
#include "os/OsDebug.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace os {

namespace {

// One lock for every fontconfig call in the process. As a function-local static it is built on
// first call, so it is ready whatever order static initialisers run in.
std::mutex& FcMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Loads the configuration once. Call with the lock held.
bool EnsureFontconfig()
{
    // The lambda runs once per process, as a function-local static's initialiser, so FcInit is
    // called at most once. A failure is kept, and every later call returns false without trying
    // again.
    static const bool ready = [] {
#if defined(__SANITIZE_ADDRESS__)
        // The library's configuration parser drops a few small blocks it never frees; they are
        // made once per process and are not ours to free, so the leak checker skips them.
        __lsan_disable();
#endif
        const bool ok = FcInit() == FcTrue;
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        return ok;
    }();
    return ready;
}

// Lets unique_ptr free patterns with FcPatternDestroy, so every early return releases the request
// and the match.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Same for character sets, so FindFaceForChar's set is freed on each of its early returns.
struct CharSetDeleter {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;

// Copies the view into caller-owned storage to get a NUL-terminated string, since a string_view
// need not end in NUL. The pointer is valid only until storage is next assigned or destroyed.
const FcChar8* Utf8(std::string_view s, std::string& storage)
{
    storage.assign(s);
    return reinterpret_cast<const FcChar8*>(storage.c_str());
}

// Family names of a matched pattern, in the order fontconfig lists them.
std::vector<std::string> Families(FcPattern* p)
{
    std::vector<std::string> names;
    FcChar8* name = nullptr;
    // Reads value i of the family list until fontconfig reports no more values. Gives an empty
    // vector when the pattern names no family.
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        names.emplace_back(reinterpret_cast<const char*>(name));
    return names;
}

// Gives nothing only when the match has no file path. Index stays 0 and family stays empty when
// the pattern lacks them.
std::optional<FontFile> FileOf(FcPattern* p)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    FontFile out;
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch)
        out.index = index;
    const std::vector<std::string> families = Families(p);
    if (!families.empty())
        out.family = families.front();
    // The configuration may dress a regular face up as bold or oblique (asking renderers to
    // embolden or shear it); such a face counts as regular, and we synthesise the style ourselves.
    int weight = FC_WEIGHT_REGULAR;
    FcBool embolden = FcFalse;
    FcPatternGetBool(p, FC_EMBOLDEN, 0, &embolden);
    // Bold needs a weight at or above FC_WEIGHT_BOLD and no embolden flag. A face with no weight
    // element stays not bold.
    if (FcPatternGetInteger(p, FC_WEIGHT, 0, &weight) == FcResultMatch)
        out.bold = weight >= FC_WEIGHT_BOLD && !embolden;
    int slant = FC_SLANT_ROMAN;
    FcMatrix* matrix = nullptr;
    // A matrix with a nonzero xy term is the shear of a synthesised oblique. A missing or null
    // matrix counts as unsheared.
    const bool sheared = FcPatternGetMatrix(p, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch)
        out.italic = slant != FC_SLANT_ROMAN && !sheared;
    return out;
}

// A pattern with the style parts of a request; fontconfig's defaults are filled in by Match.
PatternPtr StylePattern(bool bold, bool italic)
{
    // Null when fontconfig cannot allocate. Every caller checks and returns nothing.
    PatternPtr p(FcPatternCreate());
    if (!p)
        return p;
    FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Asks for scalable faces. FindInstalledFamily still checks the answer with IsScalable, since
    // the best match need not honour every element.
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    return p;
}

// Call with the lock held.
PatternPtr Match(FcPattern* request)
{
    // Applies the configuration's rules, then fills unset defaults, in that order, editing the
    // request in place. FcFontMatch ranks against the request prepared this way.
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    // The result code is ignored; a null pointer alone means no match.
    return PatternPtr(FcFontMatch(nullptr, request, &result));
}

bool IsScalable(FcPattern* p)
{
    FcBool scalable = FcFalse;
    // True only when the element is present and set, so a pattern without FC_SCALABLE counts as
    // not scalable.
    return FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

// Codes 1 to 5 give fontconfig generic names. Any other code, 0 included, gives an empty view,
// which FindClosestFace leaves out of the request.
std::string_view GenericForFamily(int32_t family)
{
    switch (family) {
    case 1: return "serif";
    case 2: return "sans-serif";
    case 3: return "monospace";
    case 4: return "cursive";
    case 5: return "fantasy";
    default: return "";
    }
}

// Says a substitution once per requested name.
void SayOnce(const std::string& requested, const std::string& message)
{
    // A lock of its own, separate from FcMutex, since ChooseFontFile calls this without holding
    // that one. The set gains one entry per distinct requested name and is never emptied.
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        std::lock_guard lock(mutex);
        // The name is recorded under the lock and the message written after it is released. So two
        // threads racing on one name write it once, and output never blocks other callers.
        if (!said.insert(requested).second)
            return;
    }
    DebugOut(message);
}

}  // namespace

// Fontconfig always answers with its best candidate, so a family counts as installed only when the
// match lists the requested name among its families after FontNameKey folding. If a request for
// "Arial" is answered by a face whose only family is "Liberation Sans", the keys differ and the
// result is nothing.
std::optional<FontFile> FindInstalledFamily(std::string_view family, bool bold, bool italic)
{
    // An empty name would add no family and match any face.
    if (family.empty())
        return std::nullopt;
    std::lock_guard lock(FcMutex());
    if (!EnsureFontconfig())
        return std::nullopt;
    PatternPtr request = StylePattern(bold, italic);
    if (!request)
        return std::nullopt;
    std::string storage;
    FcPatternAddString(request.get(), FC_FAMILY, Utf8(family, storage));
    PatternPtr match = Match(request.get());
    // Bitmap-only faces are rejected even when their name matches.
    if (!match || !IsScalable(match.get()))
        return std::nullopt;
    const std::string wanted = FontNameKey(family);
    for (const std::string& name : Families(match.get())) {
        if (FontNameKey(name) == wanted)
            return FileOf(match.get());
    }
    return std::nullopt;
}

std::optional<FontFile> FindClosestFace(std::string_view family, std::string_view lang, bool monospace,
                                        std::string_view generic, bool bold, bool italic)
{
    std::lock_guard lock(FcMutex());
    if (!EnsureFontconfig())
        return std::nullopt;
    PatternPtr request = StylePattern(bold, italic);
    if (!request)
        return std::nullopt;
    std::string storage;
    // Family, then generic, go into the family list in that order, so the named family ranks first
    // and the generic only steers the fallback. Language and mono spacing further rank the
    // candidates.
    if (!family.empty())
        FcPatternAddString(request.get(), FC_FAMILY, Utf8(family, storage));
    if (!generic.empty())
        FcPatternAddString(request.get(), FC_FAMILY, Utf8(generic, storage));
    if (!lang.empty())
        FcPatternAddString(request.get(), FC_LANG, Utf8(lang, storage));
    if (monospace)
        FcPatternAddInteger(request.get(), FC_SPACING, FC_MONO);
    PatternPtr match = Match(request.get());
    // Unlike FindInstalledFamily, the match is not checked against the requested name.
    if (!match)
        return std::nullopt;
    return FileOf(match.get());
}

std::optional<FontFile> FindFaceForChar(char32_t c, std::string_view lang)
{
    std::lock_guard lock(FcMutex());
    if (!EnsureFontconfig())
        return std::nullopt;
    PatternPtr request = StylePattern(false, false);
    CharSetPtr chars(FcCharSetCreate());
    // A failed allocation or a failed add of the character gives nothing.
    if (!request || !chars || !FcCharSetAddChar(chars.get(), c))
        return std::nullopt;
    FcPatternAddCharSet(request.get(), FC_CHARSET, chars.get());
    std::string storage;
    if (!lang.empty())
        FcPatternAddString(request.get(), FC_LANG, Utf8(lang, storage));
    PatternPtr match = Match(request.get());
    if (!match)
        return std::nullopt;
    FcCharSet* has = nullptr;
    // FcFontMatch returns its best face even when it lacks the character, so the match's own
    // charset is checked.
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c))
        return std::nullopt;
    return FileOf(match.get());
}

// Charsets 128, 129, 134 and 136 map to languages. Every other value gives an empty view, which
// the lookups treat as no language preference.
std::string_view FontLangForCharset(uint8_t charset)
{
    switch (charset) {
    case 128: return "ja";
    case 129: return "ko";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    default: return "";
    }
}

std::optional<FontChoice> ChooseFontFile(const std::vector<std::string>& faces, uint8_t charset, int32_t pitch,
                                         int32_t family, bool bold, bool italic)
{
    // Stage one: the first name in list order that is installed, in the requested style, wins.
    for (const std::string& face : faces) {
        if (auto file = FindInstalledFamily(face, bold, italic))
            return FontChoice{*file, FontChoice::How::kInstalled, 0, 0};
    }
    const FontStandIn* standIn = nullptr;
    std::string known;
    // Stage two uses only the first name the table knows, even when a later name also has a row.
    for (const std::string& face : faces) {
        if ((standIn = FindFontStandIn(face))) {
            known = face;
            break;
        }
    }
    if (standIn) {
        for (std::string_view name : standIn->families) {
            if (auto file = FindInstalledFamily(name, bold, italic)) {
                SayOnce(known, "font: \"" + known + "\" is drawn with \"" + file->family + "\"");
                return FontChoice{*file, FontChoice::How::kStandIn, standIn->cellPerEm, standIn->ascentPerEm};
            }
        }
    }
    // Stage three uses only the first name, the charset's language, pitch 1 as monospace and the
    // family code's generic name.
    const std::string requested = faces.empty() ? std::string() : faces.front();
    auto file = FindClosestFace(requested, FontLangForCharset(charset), pitch == 1, GenericForFamily(family), bold,
                                italic);
    if (!file)
        return std::nullopt;
    SayOnce(requested, "font: \"" + requested + "\" is not installed; using \"" + file->family + "\" instead");
    FontChoice choice{*file, FontChoice::How::kClosest, 0, 0};
    if (standIn) {
        choice.cellPerEm = standIn->cellPerEm;
        choice.ascentPerEm = standIn->ascentPerEm;
    }
    return choice;
}

const std::vector<FontFile>& FallbackFontFiles()
{
    // Built on the first call and kept, so fonts added by AddFontDir afterwards are not in it.
    // Each lookup takes FcMutex itself, so this must not first run while that lock is held.
    static const std::vector<FontFile> files = [] {
        std::vector<FontFile> out;
        for (std::string_view name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback",
                                      "WenQuanYi Zen Hei", "DejaVu Sans", "Liberation Sans"}) {
            // Regular upright style. Names not installed are left out, so the list may be empty.
            if (auto file = FindInstalledFamily(name))
                out.push_back(*file);
        }
        return out;
    }();
    return files;
}

bool AddFontDir(const std::string& dir)
{
    std::lock_guard lock(FcMutex());
    if (!EnsureFontconfig())
        return false;
    // Null selects the current configuration. False when fontconfig cannot add the directory.
    return FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(dir.c_str())) == FcTrue;
}

}  // namespace os
