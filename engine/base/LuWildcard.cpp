#include "engine/base/LuWildcard.h"

#include "engine/base/LuStr.h"

namespace {

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Length of the unit starting at i: two for a lead byte with its trail byte, else one.
size_t UnitLength(std::string_view s, size_t i)
{
    return LuIsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != '\0' ? 2 : 1;
}

bool UnitsEqual(std::string_view pattern, size_t p, size_t pLen, std::string_view name, size_t n, size_t nLen)
{
    if (pLen != nLen)
        return false;
    if (pLen == 2)
        return pattern[p] == name[n] && pattern[p + 1] == name[n + 1];
    return AsciiUpper(pattern[p]) == AsciiUpper(name[n]);
}

// Matches one pattern unit (not "*") against the name unit at n.
bool UnitMatches(std::string_view pattern, size_t p, std::string_view name, size_t n)
{
    if (pattern[p] == '?')
        return name[n] != '.';
    return UnitsEqual(pattern, p, UnitLength(pattern, p), name, n, UnitLength(name, n));
}

size_t PatternUnitLength(std::string_view pattern, size_t p)
{
    return pattern[p] == '?' ? 1 : UnitLength(pattern, p);
}

} // namespace

// Every pattern unit other than "*" takes exactly one name unit, so only the last "*" ever
// needs to take more: on a mismatch it swallows one more unit and the match resumes after it.
// That gives the same answer as trying every position, in time proportional to the product of
// the lengths.
bool LuWildcardMatch(std::string_view pattern, std::string_view name)
{
    constexpr size_t kNone = std::string_view::npos;
    size_t p = 0;
    size_t n = 0;
    size_t starP = kNone;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            starP = p;
            starN = n;
            continue;
        }
        if (p < pattern.size() && UnitMatches(pattern, p, name, n)) {
            p += PatternUnitLength(pattern, p);
            n += UnitLength(name, n);
            continue;
        }
        if (starP == kNone)
            return false;
        starN += UnitLength(name, starN);
        n = starN;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
