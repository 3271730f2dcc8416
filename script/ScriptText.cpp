/*
 * Works on message text bytes. Utf8Length classifies lead bytes, and Utf8Cut and Utf8Truncate
 * shorten text without splitting a character. ExpandText walks a script text, passing % marks to
 * ExpandPercent, which reads indexes through ReadIndex. The size cap is checked only before each
 * step, so one expansion can push the output past kExpandLimit.
 */
#include "script/ScriptText.h"

#include <cstring>

namespace {

// Expansion stops growing the text here; every user of the result keeps far fewer bytes.
constexpr size_t kExpandLimit = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits from text[at]; the index is -1 when it does not fit (out of range for every table).
int64_t ReadIndex(const std::string& text, size_t& at)
{
    int64_t value = 0;
    bool overflow = false;
    while (at < text.size() && IsDigit(text[at])) {
        if (!overflow) {
            value = value * 10 + (text[at] - '0');
            // Once the value passes 0x7FFFFFFF it stops growing, but the digits are still
            // consumed; "%v99999999999" is skipped whole and prints 0.
            overflow = value > 0x7FFFFFFF;
        }
        ++at;
    }
    return overflow ? -1 : value;
}

void ExpandPercent(const std::string& text, size_t& i, std::string& out, const TGameState& state)
{
    const size_t n = text.size();
    if (i + 1 >= n) {  // a percent sign as the last byte is removed
        ++i;
        return;
    }
    const char kind = text[i + 1];
    if (kind == 'r') {
        out += std::to_string(state.result);
        i += 2;
        return;
    }
    // A %v or %s at the very end falls through to the last step: only the percent sign goes and
    // the letter is kept as text.
    if ((kind == 'v' || kind == 's') && i + 2 < n) {
        size_t at = i + 2;
        const bool hasDigits = IsDigit(text[at]);
        const int64_t index = ReadIndex(text, at);
        i = at;
        // A mark without digits, such as "%vx", consumes "%v" and emits nothing.
        if (!hasDigits)
            return;
        if (kind == 'v') {
            // An out-of-range %v index prints 0; an out-of-range %s prints nothing.
            out += std::to_string(index >= 0 && index < TGameState::kVars ? state.sceneVars[index] : 0);
        } else if (index >= 0 && index < TGameState::kStrVars) {
            // strnlen bounds the copy to kStrLen, so a string slot with no terminator is still
            // read safely.
            out.append(state.strVars[index], strnlen(state.strVars[index], TGameState::kStrLen));
        }
        return;
    }
    ++i;  // only the percent sign goes
}

} // namespace

int Utf8Length(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 1;
}

size_t Utf8Cut(const char* text, size_t length, size_t maxBytes)
{
    size_t at = 0;
    while (at < length) {
        // Continuation and ASCII bytes count as one byte each.
        size_t step = static_cast<size_t>(Utf8Length(static_cast<unsigned char>(text[at])));
        // A character cut by the end of the text counts as whole: "a\xE3\x81" with maxBytes 3
        // keeps all 3 bytes.
        if (step > length - at)
            step = length - at;
        // A character that would cross the limit is left out whole: "a" plus a 3-byte character
        // with maxBytes 3 keeps 1 byte.
        if (at + step > maxBytes)
            break;
        at += step;
    }
    return at;
}

std::string Utf8Truncate(const std::string& text, size_t maxBytes)
{
    return text.substr(0, Utf8Cut(text.data(), text.size(), maxBytes));
}

std::string ExpandText(const std::string& text, const TGameState& state)
{
    std::string out;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && out.size() < kExpandLimit) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            ExpandPercent(text, i, out, state);
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n) {
                ++i;
                continue;
            }
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            // A backslash before a printable byte other than n or p gives that byte alone.
            // Otherwise the backslash is kept and the next byte goes through the ordinary path, so
            // \n and \p survive as two bytes, while a control byte after a backslash is kept or
            // dropped by the rules below.
            if (next != 'n' && next != 'p' && next >= 0x20 && next != 0x7F) {
                out += static_cast<char>(next);
                i += 2;
                continue;
            }
            out += '\\';
            ++i;
            continue;
        }
        const size_t length = static_cast<size_t>(Utf8Length(c));
        // The step is clipped so a character cut by the end of the text never reads past it.
        const size_t step = length < n - i ? length : n - i;
        // 2- and 3-byte characters are copied, 4- to 6-byte ones are skipped whole, and single
        // bytes other than TAB, LF and CR are copied.
        if (length == 2 || length == 3)
            out.append(text, i, step);
        else if (length == 1 && c != 0x09 && c != 0x0A && c != 0x0D)
            out += static_cast<char>(c);
        i += step;
    }
    return out;
}
