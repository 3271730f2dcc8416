// Fonts on FreeType. Each Font owns its own FreeType library instance, so fonts never share
// FreeType state and one lock per font is enough for use from several threads.
#include "os/Font.h"

#include "os/FontMatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace os {

namespace {

// Open rejects requests beyond this height in either sign before it looks for a face.
constexpr int32_t kMaxPixelHeight = 2048;
// The em size used when the request's height is 0.
constexpr double kDefaultEm = 16.0;
// Cached bitmaps beyond this many bytes are dropped together before the next call fills the cache.
constexpr std::size_t kCacheLimitBytes = 16u << 20;

struct Bitmap {
    // Set once a render has been tried, so a failure is stored as an empty bitmap and not tried
    // again.
    bool done = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
};

// One cache entry per character: the face and glyph index that draw it, its advance, and a bitmap
// for each mode, filled as they are asked for.
struct Entry {
    int32_t advance = 0;
    FT_Face face = nullptr;
    FT_UInt index = 0;
    Bitmap mono;
    Bitmap gray;
};

// The vertical layout of the primary face in font units.
struct FaceUnits {
    // Fallback values, used only for fields UnitsOf cannot read from the face.
    double upm = 1000;
    double winAscent = 800;
    double winDescent = 200;
    double lineGap = 0;
    double hheaAscent = 800;
    double hheaDescent = 200;
    double underlinePosition = -100;
    double underlineThickness = 50;
    double strikeoutPosition = 0;
    double strikeoutSize = 0;
};

FaceUnits UnitsOf(FT_Face face)
{
    FaceUnits u;
    u.upm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    u.hheaAscent = face->ascender;
    u.hheaDescent = -face->descender;
    // FreeType's descender is negative, so ascender - descender is the ascent plus descent; the
    // rest of the face's line height is the gap, never below 0.
    u.lineGap = std::max(0, face->height - (face->ascender - face->descender));
    u.winAscent = u.hheaAscent;
    u.winDescent = u.hheaDescent;
    u.underlinePosition = face->underline_position;
    u.underlineThickness = face->underline_thickness;
    // Without an OS/2 strike-out size the line sits a quarter em above the baseline, as thick as
    // the underline.
    u.strikeoutPosition = u.upm * 0.25;
    u.strikeoutSize = face->underline_thickness;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A version of 0xFFFF marks an OS/2 table that is not used here; the hhea values then stand
    // for the win ones.
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            u.winAscent = os2->usWinAscent;
            u.winDescent = os2->usWinDescent;
        }
        if (os2->yStrikeoutSize > 0) {
            u.strikeoutPosition = os2->yStrikeoutPosition;
            u.strikeoutSize = os2->yStrikeoutSize;
        }
    }
    // If no source gives a positive cell, an 80/20 split of the em is assumed.
    if (u.winAscent + u.winDescent <= 0) {
        u.winAscent = u.upm * 0.8;
        u.winDescent = u.upm * 0.2;
    }
    return u;
}

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// The em size and cell metrics for a requested height, by the rule that a positive height is the
// cell (ascent + descent) and a negative one the em.
FontMetrics MetricsFor(const FaceUnits& u, int32_t height, double cellPerEm, double ascentPerEm)
{
    // Both ratios from the chooser must be positive to be used; otherwise they come from the
    // face's win metrics.
    const bool fromTable = cellPerEm > 0 && ascentPerEm > 0;
    const double cell = fromTable ? cellPerEm : (u.winAscent + u.winDescent) / u.upm;
    const double ascent = fromTable ? ascentPerEm : u.winAscent / u.upm;
    FontMetrics m;
    if (height > 0) {
        // e.g. height 20 with a cell of 1.2 em and ascent of 0.96 em gives an em of 16.67 pixels,
        // ascent 16 and descent 4.
        m.emPixels = height / cell;
        m.height = height;
        // The ascent is capped at the height so the descent never goes negative.
        m.ascent = std::min(height, Round(m.emPixels * ascent));
        m.descent = height - m.ascent;
    } else {
        // e.g. height -16 with the same ratios gives ascent round(15.36) = 15, descent round(3.84)
        // = 4 and a cell of 19.
        m.emPixels = height < 0 ? -static_cast<double>(height) : kDefaultEm;
        m.ascent = Round(m.emPixels * ascent);
        m.descent = Round(m.emPixels * (cell - ascent));
        m.height = m.ascent + m.descent;
    }
    m.emPixels = std::max(1.0, m.emPixels);
    const double scale = m.emPixels / u.upm;
    // With the 20-pixel cell above: 20 - round(16.67) = 3 pixels of internal leading.
    m.internalLeading = std::max(0, m.height - Round(m.emPixels));
    if (!fromTable) {
        // The hhea line spacing beyond the win cell; e.g. win 1100 + 300, hhea 900 + 300 and a gap
        // of 200 leave 0 extra units.
        const double extra = u.lineGap - ((u.winAscent + u.winDescent) - (u.hheaAscent + u.hheaDescent));
        m.externalLeading = std::max(0, Round(extra * scale));
    }
    m.underlineThickness = std::max(1, Round(u.underlineThickness * scale));
    // Converts the (negative) underline position to a downward distance and centres the line on
    // it; e.g. em 16, upm 1000, position -100 and thickness 50 give thickness 1 and offset 2.
    m.underlineOffset = std::max(1, Round(-u.underlinePosition * scale) - m.underlineThickness / 2);
    m.strikeoutThickness = std::max(1, Round(u.strikeoutSize * scale));
    // Every offset and thickness is at least one pixel so the lines stay visible and apart from
    // the baseline.
    m.strikeoutOffset = std::max(1, Round(u.strikeoutPosition * scale));
    return m;
}

// The top row of a FreeType bitmap (rows may run upwards in memory).
const uint8_t* TopRow(const FT_Bitmap& b)
{
    if (b.pitch >= 0)
        return b.buffer;
    // With a negative pitch the buffer points at the last row in memory order, so the top row lies
    // (rows - 1) pitches further on; adding pitch then steps down the glyph.
    return b.buffer + static_cast<std::ptrdiff_t>(-b.pitch) * (b.rows ? b.rows - 1 : 0);
}

// Converts a rendered slot into 8-bit coverage. False for pixel modes that carry no coverage.
bool CopyCoverage(FT_GlyphSlot slot, Bitmap& out)
{
    const FT_Bitmap& b = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int32_t>(b.width);
    out.height = static_cast<int32_t>(b.rows);
    // The coverage is sized and zeroed first, so an empty glyph succeeds with no pixels.
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (out.width == 0 || out.height == 0)
        return true;
    const uint8_t* row = TopRow(b);
    for (int32_t y = 0; y < out.height; ++y, row += b.pitch) {
        uint8_t* dst = &out.coverage[static_cast<std::size_t>(y) * out.width];
        switch (b.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            for (int32_t x = 0; x < out.width; ++x)
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY: {
            // Rescales other grey depths to 0-255; e.g. with 5 levels, a value of 2 becomes 127.
            const int32_t top = b.num_grays > 1 ? b.num_grays - 1 : 255;
            for (int32_t x = 0; x < out.width; ++x)
                dst[x] = top == 255 ? row[x] : static_cast<uint8_t>(std::min(255, row[x] * 255 / top));
            break;
        }
        case FT_PIXEL_MODE_BGRA:
            for (int32_t x = 0; x < out.width; ++x)
                dst[x] = row[4 * x + 3];
            break;
        default:
            // Other pixel modes fail the whole copy.
            return false;
        }
    }
    return true;
}

// Owns the FreeType library; it is declared before the faces in Impl and frees them all when it
// goes.
struct LibraryOwner {
    FT_Library library = nullptr;
    ~LibraryOwner()
    {
        if (library)
            FT_Done_FreeType(library);  // also closes every face opened with it
    }
};

}  // namespace

struct Font::Impl {
    mutable std::mutex mutex;
    LibraryOwner owner;
    FT_Face primary = nullptr;
    // Faces for characters the primary face lacks, opened on first need.
    struct Fallback {
        FontFile file;
        FT_Face face = nullptr;
        bool tried = false;
    };
    // Mutable because const members (FindGlyph) append and open fallbacks under the font's lock.
    mutable std::vector<Fallback> fallbacks;
    FontMetrics metrics;
    std::string family;
    bool substituted = false;
    GlyphMode nativeMode = GlyphMode::kGray;
    bool synthBold = false;
    bool synthItalic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string lang;
    // Keyed by character. References into the map stay valid across inserts, and it is cleared
    // only at the start of a call or by ClearGlyphCache.
    mutable std::unordered_map<char32_t, Entry> cache;
    mutable std::size_t cacheBytes = 0;

    FT_Face OpenFace(const FontFile& file) const
    {
        FT_Face face = nullptr;
        if (FT_New_Face(owner.library, file.path.c_str(), file.index, &face) != 0)
            return nullptr;
        if (!FT_IS_SCALABLE(face) ||
            FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(metrics.emPixels * 64)), 72, 72) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        // Glyph lookups by character need a Unicode charmap; a face without one keeps its default.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        return face;
    }

    FT_Face FallbackFace(Fallback& f) const
    {
        // A face is opened at most once; a failed open leaves face null and the fallback is
        // skipped from then on.
        if (!f.tried) {
            f.tried = true;
            f.face = OpenFace(f.file);
        }
        return f.face;
    }

    // The face and glyph index that draw c: the primary face, then the fallbacks, then a face
    // fontconfig finds for the character; the primary face's missing-glyph box when none has it.
    std::pair<FT_Face, FT_UInt> FindGlyph(char32_t c) const
    {
        if (FT_UInt index = FT_Get_Char_Index(primary, c))
            return {primary, index};
        for (Fallback& f : fallbacks) {
            FT_Face face = FallbackFace(f);
            if (FT_UInt index = face ? FT_Get_Char_Index(face, c) : 0)
                return {face, index};
        }
        // Control characters, surrogate code points and values past U+10FFFF are never looked up
        // by character.
        if (c >= 0x20 && c < 0x110000 && (c < 0xD800 || c > 0xDFFF)) {
            if (auto file = FindFaceForChar(c, lang)) {
                // A file already in the list was tried above and lacked c, so it is not added
                // again.
                const bool known = std::any_of(fallbacks.begin(), fallbacks.end(), [&](const Fallback& f) {
                    return f.file.path == file->path && f.file.index == file->index;
                });
                if (!known) {
                    fallbacks.push_back(Fallback{*file, nullptr, false});
                    FT_Face face = FallbackFace(fallbacks.back());
                    if (FT_UInt index = face ? FT_Get_Char_Index(face, c) : 0)
                        return {face, index};
                }
            }
        }
        return {primary, 0};
    }

    FT_Int32 LoadFlags(GlyphMode mode) const
    {
        // The target flag picks the hinting meant for hard-edged or anti-aliased output.
        return FT_LOAD_DEFAULT | (mode == GlyphMode::kMono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    }

    // Loads (and synthesises bold or italic for) a glyph into its face's slot.
    bool Load(FT_Face face, FT_UInt index, GlyphMode mode) const
    {
        if (FT_Load_Glyph(face, index, LoadFlags(mode)) != 0)
            return false;
        // Bold and italic are synthesised only for outlines; bitmap glyphs stay as loaded.
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (synthBold)
                FT_GlyphSlot_Embolden(face->glyph);
            if (synthItalic)
                FT_GlyphSlot_Oblique(face->glyph);
        }
        return true;
    }

    bool Render(FT_Face face, FT_UInt index, GlyphMode mode, Bitmap& out) const
    {
        return Load(face, index, mode) && RenderLoaded(face->glyph, mode, out);
    }

    // Renders the glyph already loaded into slot.
    bool RenderLoaded(FT_GlyphSlot slot, GlyphMode mode, Bitmap& out) const
    {
        // Slots that already hold a bitmap, as from an embedded strike, are copied without
        // rendering.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, mode == GlyphMode::kMono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return false;
        return CopyCoverage(slot, out);
    }

    void TrimCache() const
    {
        // Checked at the start of each call, before any entry is handed out, so pointers given to
        // a caller stay valid for the rest of that call.
        if (cacheBytes > kCacheLimitBytes) {
            cache.clear();
            cacheBytes = 0;
        }
    }

    Entry& Lookup(char32_t c) const
    {
        auto it = cache.find(c);
        if (it != cache.end())
            return it->second;
        Entry entry;
        std::tie(entry.face, entry.index) = FindGlyph(c);
        // If the glyph cannot be loaded the entry is still cached with an advance of 0 and no
        // bitmaps marked done.
        if (Load(entry.face, entry.index, nativeMode)) {
            // Rounds the 26.6 advance to whole pixels; e.g. 600 (9.375 px) gives 9 and 608 (9.5
            // px) gives 10.
            entry.advance = static_cast<int32_t>((entry.face->glyph->advance.x + 32) >> 6);
            // Text that is measured is nearly always drawn: render while the glyph is loaded.
            Bitmap& bitmap = nativeMode == GlyphMode::kMono ? entry.mono : entry.gray;
            bitmap.done = true;
            // A failed render is stored as an empty, finished bitmap.
            if (!RenderLoaded(entry.face->glyph, nativeMode, bitmap))
                bitmap = Bitmap{true, 0, 0, 0, 0, {}};
            // The entry's own size is counted once, with its first bitmap; a bitmap rendered later
            // adds only its pixels.
            cacheBytes += bitmap.coverage.size() + sizeof(Entry);
        }
        return cache.emplace(c, std::move(entry)).first->second;
    }

    const Bitmap& BitmapOf(Entry& entry, GlyphMode mode) const
    {
        Bitmap& bitmap = mode == GlyphMode::kMono ? entry.mono : entry.gray;
        // The first request for a mode renders it; later ones reuse it.
        if (!bitmap.done) {
            bitmap.done = true;
            if (!Render(entry.face, entry.index, mode, bitmap))
                bitmap = Bitmap{true, 0, 0, 0, 0, {}};
            cacheBytes += bitmap.coverage.size();
        }
        return bitmap;
    }
};

namespace {

// The character at text[i] and the number of units it takes (a surrogate pair takes two).
std::pair<char32_t, std::size_t> CharAt(std::u16string_view text, std::size_t i)
{
    const char16_t u = text[i];
    // Combines a valid surrogate pair; e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600. A lone surrogate is returned as its own unit.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        return {0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2};
    return {u, 1};
}

}  // namespace

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const FontRequest& request)
{
    // Bounds both cell heights and em heights.
    if (request.height > kMaxPixelHeight || request.height < -kMaxPixelHeight)
        return nullptr;
    const bool bold = request.style & 1;
    const bool italic = request.style & 2;
    auto choice = ChooseFontFile(request.faces, request.charset, request.pitch, request.family, bold, italic);
    if (!choice)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    // Each font gets its own FreeType library; on failure the Impl is dropped and nothing stays
    // open.
    if (FT_Init_FreeType(&impl->owner.library) != 0)
        return nullptr;
    // A chosen file that FreeType cannot use (damaged, or not scalable) gives way to the fallbacks.
    std::vector<FontChoice> tries{*choice};
    // The fallbacks are tried as closest matches, with the chosen face's cell and ascent ratios so
    // sizes agree.
    for (const FontFile& file : FallbackFontFiles())
        tries.push_back(FontChoice{file, FontChoice::How::kClosest, choice->cellPerEm, choice->ascentPerEm});
    FT_Face face = nullptr;
    for (const FontChoice& attempt : tries) {
        if (FT_New_Face(impl->owner.library, attempt.file.path.c_str(), attempt.file.index, &face) != 0) {
            face = nullptr;
            continue;
        }
        // Metrics depend on the face's units, so they are computed per attempt; OpenFace later
        // uses this em for the fallbacks.
        impl->metrics = MetricsFor(UnitsOf(face), request.height, attempt.cellPerEm, attempt.ascentPerEm);
        const auto em = static_cast<FT_F26Dot6>(std::lround(impl->metrics.emPixels * 64));
        if (FT_IS_SCALABLE(face) && FT_Set_Char_Size(face, 0, em, 72, 72) == 0) {
            // The face that worked becomes the choice, so the family, substitution flag and
            // synthesis below describe it.
            choice = attempt;
            break;
        }
        FT_Done_Face(face);
        face = nullptr;
    }
    if (!face)
        return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    impl->primary = face;
    impl->family = choice->file.family;
    // Any face other than an installed match, including a fallback, counts as substituted.
    impl->substituted = choice->how != FontChoice::How::kInstalled;
    // Quality 3 asks for hard-edged glyphs; every other value gets grey anti-aliasing.
    impl->nativeMode = request.quality == 3 ? GlyphMode::kMono : GlyphMode::kGray;
    // Bold and italic are synthesised only when the opened file lacks them.
    impl->synthBold = bold && !choice->file.bold;
    impl->synthItalic = italic && !choice->file.italic;
    impl->underline = request.style & 4;
    impl->strikeOut = request.style & 8;
    impl->lang = std::string(FontLangForCharset(request.charset));
    // The primary file is left out of the fallbacks so it is not searched twice.
    for (const FontFile& file : FallbackFontFiles()) {
        if (file.path != choice->file.path || file.index != choice->file.index)
            impl->fallbacks.push_back(Impl::Fallback{file, nullptr, false});
    }
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const FontMetrics& Font::Metrics() const { return impl_->metrics; }
const std::string& Font::Family() const { return impl_->family; }
bool Font::Substituted() const { return impl_->substituted; }
GlyphMode Font::NativeMode() const { return impl_->nativeMode; }
bool Font::Underline() const { return impl_->underline; }
bool Font::StrikeOut() const { return impl_->strikeOut; }

void Font::Advances(std::u16string_view text, int32_t* out) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->TrimCache();
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, units] = CharAt(text, i);
        // out must hold text.size() values; a lone surrogate is looked up as its own unit.
        out[i] = impl_->Lookup(c).advance;
        // The second unit of a pair gets 0 so the sum of advances matches the glyphs drawn.
        if (units == 2)
            out[i + 1] = 0;
        i += units;
    }
}

int32_t Font::Advance(char32_t c) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->TrimCache();
    return impl_->Lookup(c).advance;
}

void Font::VisitGlyphs(std::u16string_view text, GlyphMode mode,
                       const std::function<void(std::size_t, const Glyph&)>& visit) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->TrimCache();
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, units] = CharAt(text, i);
        Entry& entry = impl_->Lookup(c);
        const Bitmap& b = impl_->BitmapOf(entry, mode);
        // The coverage pointer refers into the cache and stays valid only while visit runs.
        visit(i, Glyph{entry.advance, b.left, b.top, b.width, b.height, b.coverage.data()});
        i += units;
    }
}

bool Font::RenderUncached(char32_t c, GlyphMode mode, std::vector<uint8_t>& scratch, Glyph* out) const
{
    std::lock_guard lock(impl_->mutex);
    // Uses the cache only to find the face and glyph index; the pixels are rendered again each
    // time.
    const Entry& entry = impl_->Lookup(c);
    Bitmap bitmap;
    // The caller's buffer is moved in so the render reuses its capacity, and moved back even on
    // failure.
    bitmap.coverage = std::move(scratch);
    const bool ok = impl_->Render(entry.face, entry.index, mode, bitmap);
    scratch = std::move(bitmap.coverage);
    if (!ok)
        return false;
    *out = Glyph{entry.advance, bitmap.left, bitmap.top, bitmap.width, bitmap.height, scratch.data()};
    return true;
}

void Font::ClearGlyphCache() const
{
    std::lock_guard lock(impl_->mutex);
    // Needs the lock, so no other call holds pointers into the cache while it is cleared.
    impl_->cache.clear();
    impl_->cacheBytes = 0;
}

std::size_t Font::GlyphCacheBytes() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->cacheBytes;
}

}  // namespace os
