/*
 * Turns a story text into atoms and then into display lines for the message window. TextParser
 * walks the raw UTF-8 once, turning escapes, {value} references, ASCII and multibyte characters
 * into atoms carrying an estimated width, a byte count and the text to emit, and reports problems
 * through the error callback with a byte offset. LineBreaker packs those atoms into lines within
 * both the width and the byte limit, keeping words whole, breaking CJK text between characters and
 * not starting a line with closing punctuation.
 */
#include "script/ScriptLayout.h"

namespace script {

namespace {

// Widths are in font advance units, 28 for a full-width character. A {value} atom reserves room
// for its longest output: six characters of width 15 (90 units, 6 bytes) for a number, or eight
// full-width characters (224 units, 24 bytes) for a string.
constexpr int kFullWidth = 28;
constexpr int kSpaceWidth = 8;
constexpr int kNumberWidth = 6 * 15;
constexpr int kNumberBytes = 6;
constexpr int kStringWidth = 8 * kFullWidth;
constexpr int kStringBytes = 8 * 3;

// Advances of printable ASCII for the message font, rounded up so that the estimate never falls short.
int AsciiWidth(char c)
{
    // Tests run in order, so 'I' gets its slim width 10 before the upper-case 18 applies, and 'M'
    // gets 24 rather than 18.
    static const std::string kNarrow = "il.,:;'!|`";
    static const std::string kSlim = "fjrtI()[]{}\"-/\\";
    if (c == ' ')
        return kSpaceWidth;
    if (kNarrow.find(c) != std::string::npos)
        return 8;
    if (kSlim.find(c) != std::string::npos)
        return 10;
    if (c == 'm' || c == 'w')
        return 22;
    if (c == 'M' || c == 'W' || c == '@' || c == '%')
        return 24;
    if (c >= 'A' && c <= 'Z')
        return 18;
    return 15;
}

// Characters in these ranges become units of their own in LineBreaker, so a line may break before
// or after any one of them.
bool IsCjk(unsigned cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

bool IsClosing(unsigned cp)
{
    static const unsigned kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0x300D,
                                        0x300F, 0xFF09, 0x3011, 0x3009, 0x300B, 0x30FC, 0x3015, 0xFF3D};
    for (unsigned c : kClosing) {
        if (c == cp)
            return true;
    }
    return false;
}

// A space becomes a Space atom, which LineBreaker never places at the start of a line.
TextAtom Ascii(char c, TextMode mode)
{
    TextAtom a;
    a.kind = c == ' ' ? TextAtom::Space : TextAtom::Char;
    a.width = AsciiWidth(c);
    a.bytes = 1;
    a.out = std::string(1, c);
    // The engine drops a lone % and treats a backslash as an escape; both are escaped to show as written.
    if (mode == TextMode::Message && (c == '%' || c == '\\'))
        a.out = std::string("\\") + c;
    return a;
}

class TextParser {
public:
    TextParser(const std::string& raw, TextMode mode, const ValueResolver& values, const TextError& error)
        : raw_(raw), mode_(mode), values_(values), error_(error)
    {
    }

    // Each handler advances at_ past what it consumed: one byte for plain ASCII, two for an
    // escape, through the '}' for a value, and the sequence length for UTF-8.
    std::vector<TextAtom> Run()
    {
        while (at_ < raw_.size()) {
            const unsigned char c = static_cast<unsigned char>(raw_[at_]);
            if (c == '\\')
                Escape();
            else if (c == '{')
                Value();
            else if (c < 0x80)
                Plain(c);
            else
                Multibyte();
        }
        return atoms_;
    }

private:
    void Fail(const std::string& message) { error_(static_cast<int>(at_), message); }

    void Plain(unsigned char c)
    {
        if (c == '\t')
            c = ' ';
        if (c < 0x20 || c == 0x7F)
            Fail("control characters cannot be shown");
        atoms_.push_back(Ascii(static_cast<char>(c), mode_));
        ++at_;
    }

    void Escape()
    {
        if (at_ + 1 >= raw_.size())
            Fail("a backslash at the end of the text");
        const char next = raw_[at_ + 1];
        // Line and page breaks become atoms with no text or width; the four escaped characters go
        // through Ascii, so in Message mode an escaped backslash is emitted escaped again.
        if (next == 'n' || next == 'p') {
            if (mode_ == TextMode::Raw)
                Fail("line and page breaks are not allowed here");
            TextAtom a;
            a.kind = next == 'n' ? TextAtom::Line : TextAtom::Page;
            atoms_.push_back(a);
        } else if (next == '"' || next == '\\' || next == '{' || next == '}') {
            atoms_.push_back(Ascii(next, mode_));
        } else {
            Fail(std::string("unknown escape '\\") + next + "' (use \\n, \\p, \\\", \\\\, \\{ or \\})");
        }
        at_ += 2;
    }

    void Value()
    {
        // The first '}' after the brace closes the reference: "{score}" gives the name "score" and
        // moves at_ past the '}'. The resolver supplies the emitted code and whether the value is
        // a string, which picks the reserved size.
        const size_t close = raw_.find('}', at_);
        if (close == std::string::npos)
            Fail("'{' without its '}' (write \\{ for the character)");
        if (mode_ == TextMode::Raw)
            Fail("values cannot be stored in a string variable");
        const std::string name = raw_.substr(at_ + 1, close - at_ - 1);
        const TextValue value = values_(name, static_cast<int>(at_));
        TextAtom a;
        a.kind = TextAtom::Value;
        a.out = value.code;
        a.width = value.isString ? kStringWidth : kNumberWidth;
        a.bytes = value.isString ? kStringBytes : kNumberBytes;
        atoms_.push_back(a);
        at_ = close + 1;
    }

    void Multibyte()
    {
        const unsigned char lead = static_cast<unsigned char>(raw_[at_]);
        // C2..DF start two-byte, E0..EF three-byte and F0..F4 four-byte sequences; continuation
        // bytes, C0, C1 and F5 up give length 0 and are reported.
        const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at_ + length > raw_.size())
            Fail("the text is not valid UTF-8");
        // The mask keeps the lead's payload bits, 0x1F for two bytes and 0x0F for three: E3 80 80
        // gives 3, then 0xC0, then 0x3000, which becomes a Space atom.
        unsigned cp = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(raw_[at_ + k]);
            if ((b & 0xC0) != 0x80)
                Fail("the text is not valid UTF-8");
            cp = cp << 6 | (b & 0x3F);
        }
        if (length == 4)
            Fail("characters outside the Basic Multilingual Plane (such as emoji) cannot be shown");
        // Two-byte overlong forms are already excluded by the C2 lower bound; this rejects
        // three-byte forms below 0x800 and surrogate code points.
        if ((length == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF))
            Fail("the text is not valid UTF-8");
        TextAtom a;
        a.out = raw_.substr(at_, length);
        a.bytes = length;
        a.width = length == 2 ? 16 : kFullWidth;
        a.breakable = IsCjk(cp);
        a.noLineStart = IsClosing(cp);
        if (cp == 0x3000)
            a.kind = TextAtom::Space;
        atoms_.push_back(a);
        at_ += length;
    }

    const std::string& raw_;
    TextMode mode_;
    const ValueResolver& values_;
    const TextError& error_;
    size_t at_ = 0;
    std::vector<TextAtom> atoms_;
};

class LineBreaker {
public:
    // Line and page atoms always close the current line, even an empty one, so "\n\n" yields an
    // empty line; a page atom marks the next emitted line with pageBreakBefore.
    std::vector<LayoutLine> Run(const std::vector<TextAtom>& atoms)
    {
        size_t i = 0;
        while (i < atoms.size()) {
            const TextAtom& a = atoms[i];
            if (a.kind == TextAtom::Line || a.kind == TextAtom::Page) {
                Flush(true);
                if (a.kind == TextAtom::Page)
                    pageNext_ = true;
                pendingSpace_ = false;
                ++i;
                continue;
            }
            if (a.kind == TextAtom::Space) {
                // Runs of spaces collapse into one pending space, the last one seen, and a space
                // at the start of a line is dropped.
                pendingSpace_ = !line_.empty();
                space_ = a;
                ++i;
                continue;
            }
            // A unit: one CJK character, or a run of word characters.
            size_t end = i + 1;
            // A non-breakable atom gathers the following non-breakable Char and Value atoms into
            // one word, stopping at a space, a break or a CJK character.
            if (!a.breakable) {
                while (end < atoms.size() && (atoms[end].kind == TextAtom::Char || atoms[end].kind == TextAtom::Value) &&
                       !atoms[end].breakable)
                    ++end;
            }
            Place(std::vector<TextAtom>(atoms.begin() + i, atoms.begin() + end));
            i = end;
        }
        // This also gives empty input one empty line and turns a trailing \p into an empty line
        // that carries the page break.
        if (!line_.empty() || lines_.empty() || pageNext_)
            Flush(true);
        return lines_;
    }

private:
    bool Fits(const std::vector<TextAtom>& unit, bool withSpace) const
    {
        const int extraW = withSpace ? space_.width : 0;
        const int extraB = withSpace ? space_.bytes : 0;
        // Both limits apply, counting the pending space, so a unit within the width but over the
        // byte limit still wraps.
        return TextWidth(line_) + extraW + TextWidth(unit) <= kLineWidth &&
               TextBytes(line_) + extraB + TextBytes(unit) <= kLineBytes;
    }

    void Place(const std::vector<TextAtom>& unit)
    {
        // The pending space is written only between two units on the same line; when the unit
        // wraps, the space is dropped.
        const bool withSpace = pendingSpace_ && !line_.empty();
        pendingSpace_ = false;
        if (Fits(unit, withSpace)) {
            if (withSpace)
                line_.push_back(space_);
            line_.insert(line_.end(), unit.begin(), unit.end());
            return;
        }
        // Closing punctuation does not start a line: the character before it moves down with it.
        std::vector<TextAtom> carried;
        // The size check keeps the previous line from being left empty when its only character
        // would be carried down.
        if (unit.front().noLineStart && !withSpace && line_.size() > 1 && line_.back().breakable) {
            carried.push_back(line_.back());
            line_.pop_back();
        }
        Flush(false);
        carried.insert(carried.end(), unit.begin(), unit.end());
        if (Fits(carried, false)) {
            line_ = carried;
            return;
        }
        // Longer than a whole line: broken between any two characters.
        for (const TextAtom& a : carried) {
            // Flush(false) skips an empty line, so an atom wider than a whole line stands alone
            // instead of producing blank lines.
            if (!Fits({a}, false))
                Flush(false);
            line_.push_back(a);
        }
    }

    void Flush(bool forced)
    {
        if (line_.empty() && !forced)
            return;
        LayoutLine out;
        out.out = TextOut(line_);
        out.bytes = TextBytes(line_);
        out.pageBreakBefore = pageNext_;
        pageNext_ = false;
        lines_.push_back(out);
        line_.clear();
    }

    std::vector<LayoutLine> lines_;
    std::vector<TextAtom> line_;
    TextAtom space_;
    bool pendingSpace_ = false;
    bool pageNext_ = false;
};

} // namespace

std::vector<TextAtom> ParseText(const std::string& raw, TextMode mode, const ValueResolver& values,
                                const TextError& error)
{
    return TextParser(raw, mode, values, error).Run();
}

// A fresh breaker per call, so no pending space or page break carries from one text to the next.
std::vector<LayoutLine> LayoutText(const std::vector<TextAtom>& atoms) { return LineBreaker().Run(atoms); }

int TextWidth(const std::vector<TextAtom>& atoms)
{
    int w = 0;
    for (const TextAtom& a : atoms)
        w += a.width;
    return w;
}

int TextBytes(const std::vector<TextAtom>& atoms)
{
    int b = 0;
    for (const TextAtom& a : atoms)
        b += a.bytes;
    return b;
}

std::string TextOut(const std::vector<TextAtom>& atoms)
{
    std::string out;
    for (const TextAtom& a : atoms)
        out += a.out;
    return out;
}

} // namespace script
