// printf rules over UTF-16 format strings: numbers go through the C library one conversion at
// a time, strings and characters are copied as code units.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/LuTextConv.h"

namespace {

// One parsed conversion. It holds the flags, the width and precision (-1 when absent), the
// length-modifier letters and the conversion letter. NarrowSpec later rebuilds it as a narrow
// printf spec.
struct FormatField {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = 0;
};

bool IsFlag(char16_t c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

// Reads decimal digits and moves p past all of them. Accumulation stops once the value passes
// 99999, so a long run of digits cannot overflow int.
int ReadNumber(const char16_t*& p)
{
    int value = 0;
    while (*p >= u'0' && *p <= u'9') {
        if (value < 100000)
            value = value * 10 + (*p - u'0');
        ++p;
    }
    return value;
}

// Parses the conversion after "%"; p is left after it. False for a malformed or unknown one.
bool ParseField(const char16_t*& p, va_list& args, FormatField& field)
{
    while (IsFlag(*p))
        field.flags.push_back(static_cast<char>(*p++));
    if (*p == u'*') {
        ++p;
        // A '*' width is read from the arguments in order. A negative width means left alignment,
        // as in printf, and INT32_MIN becomes 0 because it cannot be negated.
        field.width = va_arg(args, int);
        if (field.width < 0) {
            field.flags.push_back('-');
            field.width = field.width == INT32_MIN ? 0 : -field.width;
        }
    } else if (*p >= u'0' && *p <= u'9') {
        field.width = ReadNumber(p);
    }
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            ++p;
            // A '*' precision may come out negative, and the later checks treat that as no
            // precision.
            field.precision = va_arg(args, int);
        } else {
            field.precision = ReadNumber(p);
        }
    }
    while (*p == u'h' || *p == u'l' || *p == u'z' || *p == u'j' || *p == u't' || *p == u'L')
        field.length.push_back(static_cast<char>(*p++));
    // Fails at the end of the format, on a conversion unit above ASCII, or on more than two length
    // letters. The caller then stops producing output.
    if (*p == 0 || *p > 0x7F || field.length.size() > 2)
        return false;
    field.conversion = static_cast<char>(*p++);
    return true;
}

// Rebuilds the field as a narrow printf spec with the given length modifier. Flags "-0", width 8,
// precision 2, length "l" and 'd' give "%-08.2ld".
std::string NarrowSpec(const FormatField& field, const char* length)
{
    std::string out("%");
    out.append(field.flags);
    if (field.width >= 0)
        out.append(std::to_string(field.width));
    if (field.precision >= 0) {
        out.push_back('.');
        out.append(std::to_string(field.precision));
    }
    out += length;
    out.push_back(field.conversion);
    return out;
}

void AppendAscii(std::u16string& out, const char* text)
{
    for (; *text != 0; ++text)
        out.push_back(static_cast<unsigned char>(*text));
}

template <class T>
void AppendNumber(std::u16string& out, const FormatField& field, const char* length, T value)
{
    char buffer[512];
    std::string format = NarrowSpec(field, length);
    // The C library formats the number into a 512-byte buffer, so the output of one conversion is
    // cut to 511 characters. The ASCII result is then widened unit by unit.
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    AppendAscii(out, buffer);
}

// Strings and characters are padded here instead of by snprintf. Precision cuts the text to that
// many code units, then spaces fill it out to the width, on the right when the '-' flag is set.
// Example: width 5, precision 2 and "abc" give "   ab".
void AppendPadded(std::u16string& out, const FormatField& field, std::u16string_view text)
{
    if (field.precision >= 0 && text.size() > static_cast<size_t>(field.precision))
        text = text.substr(0, static_cast<size_t>(field.precision));
    size_t pad = field.width > 0 && static_cast<size_t>(field.width) > text.size()
                     ? static_cast<size_t>(field.width) - text.size()
                     : 0;
    bool left = field.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, u' ');
    out.append(text);
    if (left)
        out.append(pad, u' ');
}

// Picks the va_arg type from the length modifier. "ll" and "j" read long long; "l", "z" and "t"
// read long; everything else reads int, because "hh" and "h" arguments arrive promoted to int.
void AppendInteger(std::u16string& out, const FormatField& field, va_list& args)
{
    bool isSigned = field.conversion == 'd' || field.conversion == 'i';
    const std::string& len = field.length;
    if (len == "ll" || len == "j") {
        if (isSigned)
            AppendNumber(out, field, "ll", va_arg(args, long long));
        else
            AppendNumber(out, field, "ll", va_arg(args, unsigned long long));
    } else if (len == "l" || len == "z" || len == "t") {
        if (isSigned)
            AppendNumber(out, field, "l", va_arg(args, long));
        else
            AppendNumber(out, field, "l", va_arg(args, unsigned long));
    } else {
        const char* narrowLength = len == "hh" ? "hh" : len == "h" ? "h" : "";
        if (isSigned)
            AppendNumber(out, field, narrowLength, va_arg(args, int));
        else
            AppendNumber(out, field, narrowLength, va_arg(args, unsigned int));
    }
}

void AppendString(std::u16string& out, const FormatField& field, va_list& args)
{
    // With "h" the argument is a narrow string converted from kLuCodePageAnsi, and a failed
    // conversion prints as empty text. A null pointer of either kind prints "(null)".
    if (field.length == "h") {
        const char* narrow = va_arg(args, const char*);
        std::u16string wide;
        if (narrow != nullptr && !LuNarrowToWide(kLuCodePageAnsi, narrow, wide))
            wide.clear();
        AppendPadded(out, field, narrow != nullptr ? std::u16string_view(wide) : u"(null)");
        return;
    }
    const char16_t* wide = va_arg(args, const char16_t*);
    AppendPadded(out, field, wide != nullptr ? std::u16string_view(wide) : u"(null)");
}

} // namespace

// Works on a copy of args, so the caller's own list is not consumed and the caller still ends it.
std::u16string LuFormatWide(const char16_t* format, va_list args, size_t maxUnits)
{
    std::u16string out;
    va_list ap;
    va_copy(ap, args);
    // The output is checked against maxUnits only between fields, so one field can overshoot the
    // limit. The result is cut back to maxUnits at the end.
    for (const char16_t* p = format != nullptr ? format : u""; *p != 0 && out.size() < maxUnits;) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        // "%%" yields a literal percent sign without reading an argument.
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        FormatField field;
        // A malformed field stops the output, and the text produced so far is kept.
        if (!ParseField(p, ap, field))
            break;
        switch (field.conversion) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
            AppendInteger(out, field, ap);
            break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            if (field.length == "L")
                AppendNumber(out, field, "L", va_arg(ap, long double));
            else
                AppendNumber(out, field, "", va_arg(ap, double));
            break;
        case 'c': {
            // The int argument is truncated to a single UTF-16 code unit.
            char16_t c = static_cast<char16_t>(va_arg(ap, int));
            AppendPadded(out, field, std::u16string_view(&c, 1));
            break;
        }
        case 's':
            AppendString(out, field, ap);
            break;
        case 'p':
            AppendNumber(out, field, "", va_arg(ap, void*));
            break;
        default:
            // Unknown conversions (including %n) end the output: their argument types are unknown.
            va_end(ap);
            return out.substr(0, std::min(out.size(), maxUnits));
        }
    }
    va_end(ap);
    if (out.size() > maxUnits)
        out.resize(maxUnits);
    return out;
}
