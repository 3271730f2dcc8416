/*
 * Small parsing rules for song text: seconds to milliseconds, bracket patterns to name lists,
 * keyboard characters to key indexes and their folding, the SONG.ID version line, tag checks, and
 * the trimming, splitting and comment stripping of lines. Each function is pure and stands alone;
 * TrimField is shared by SplitFields and StripComment.
 */
#include "music/SongText.h"

#include "engine/base/LuStr.h"

#include <limits>

int32_t ParseSeconds(std::string_view text)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    bool fraction = false;
    int32_t fractionDigits = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 'T')
            continue;
        // A byte that LuIsLeadByte accepts stops the number before any multibyte character.
        if (LuIsLeadByte(c))
            break;
        if (c == '.') {
            if (fraction)
                break;
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        // Clamping at every step keeps value within int32, so a long run of digits saturates at
        // 2,147,483,647.
        value = std::min<int64_t>(value * 10 + (c - '0'), kMax);
        // Example: "1.5" reaches 15 with one fraction digit, and the padding loop below makes it
        // 1500. "0.0125" returns 12 as soon as its third fraction digit arrives, dropping the 5.
        if (fraction && ++fractionDigits == 3)
            return static_cast<int32_t>(value);
    }
    for (int32_t i = fractionDigits; i < 3; ++i)
        value = std::min<int64_t>(value * 10, kMax);
    return static_cast<int32_t>(value);
}

std::vector<std::string> ExpandPattern(std::string_view text, size_t limit)
{
    std::vector<std::string> names;
    const size_t open = text.find('[');
    const size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
    // Without a bracket pair, or with an empty "[]", the whole text is the one name, or no name at
    // all when limit is 0.
    if (open == std::string_view::npos || close == std::string_view::npos || close == open + 1) {
        if (limit > 0)
            names.emplace_back(text);
        return names;
    }
    const std::string_view prefix = text.substr(0, open);
    const std::string_view suffix = text.substr(close + 1);
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    auto add = [&](unsigned char c) {
        if (names.size() >= limit)
            return false;
        std::string name(prefix);
        name.push_back(static_cast<char>(c));
        name.append(suffix);
        names.push_back(std::move(name));
        return true;
    };
    for (size_t i = 0; i < inner.size(); ++i) {
        const auto first = static_cast<unsigned char>(inner[i]);
        // A dash between two characters makes a range, and a dash first or last inside the
        // brackets is taken as itself. Example: "k[1-3x]" gives k1, k2, k3 and kx.
        if (i + 2 < inner.size() && inner[i + 1] == '-') {
            const auto last = static_cast<unsigned char>(inner[i + 2]);
            // Counted in int so that a range ending at 0xFF stops; a reversed range gives nothing.
            for (int c = first; c <= last; ++c)
                if (!add(static_cast<unsigned char>(c)))
                    return names;
            i += 2;
        } else if (!add(first)) {
            return names;
        }
    }
    return names;
}

int32_t KeyIndexOfChar(char c)
{
    static constexpr std::string_view kKeys[30] = {
        "Aa", "Ss", "Dd", "Ff", "Jj", "Kk", "Ll", ";+", "Gg", "Hh",
        "Qq", "Ww", "Ee", "Rr", "Uu", "Ii", "Oo", "Pp", "Tt", "Yy",
        "Zz", "Xx", "Cc", "Vv", "Mm", ",<", ".>", "/?", "Bb", "Nn"};
    // Example: 'a' and 'A' give 0, '+' gives 7, and 'n' gives 29.
    for (int32_t i = 0; i < 30; ++i)
        if (c != 0 && kKeys[i].find(c) != std::string_view::npos)
            return i;
    return -1;
}

int32_t FoldKey(int32_t key, int32_t rankMode)
{
    // Rank mode 1 and -1 pass through unchanged. Other modes fold the three rows of ten onto one
    // row, then send positions 8 and 9 to 3 and 4. Example: 18 ('T') becomes 8, then 3; 25 (',')
    // becomes 5.
    if (key < 0 || rankMode == 1)
        return key;
    key %= 10;
    if (key == 8)
        return 3;
    if (key == 9)
        return 4;
    return key;
}

int32_t SongIdVersion(std::string_view line)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Only the length and the digits at positions 3, 5 and 6 are checked; the other characters may
    // be anything.
    if (line.size() != 7 || !digit(line[3]) || !digit(line[5]) || !digit(line[6]))
        return 0;
    return (line[3] - '0') * 100 + (line[5] - '0') * 10 + (line[6] - '0');
}

bool IsSafeSongTag(std::string_view tag)
{
    if (tag.size() != 4)
        return false;
    for (char c : tag) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                        c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string UpperTag(std::string_view tag)
{
    // Only ASCII a-z changes, so the digits, '_' and '-' of a safe tag stay as they are.
    std::string out(tag);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view TrimField(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        // Example: "a, b,,c," gives "a", "b", "", "c" and a last empty field. An empty line gives
        // one empty field.
        fields.push_back(TrimField(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

std::string_view StripComment(std::string_view line)
{
    const size_t comment = line.find("//");
    // A comment at the very start returns empty without trimming. Elsewhere, "//" cuts the line
    // and the blanks before it are trimmed away.
    if (comment == 0)
        return {};
    if (comment != std::string_view::npos)
        line = line.substr(0, comment);
    return TrimField(line);
}
