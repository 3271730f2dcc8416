/*
 * Implements LuStrA, a narrow byte string whose text lives in a shared body. Copies share one
 * std::string, and an empty value holds no body at all. In-place edits go through Writable, which
 * copies a shared body before changing it. Delete, Insert, Trim and the substring methods work on
 * raw bytes. The case changes, Pos, LastDelimiter, ByteType and LastChar step over double-byte
 * characters with DbcsStep. CharCount, CharBoundary and Utf8ToWide measure the same bytes as
 * UTF-8, and conversions to and from LuStrW go through the LuTextConv functions.
 */
#include "engine/base/LuStr.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

// Size of the formatting buffer including its terminator, so formatted text is cut to at most 1023
// bytes.
constexpr int32_t kFormatBuffer = 1024;

// Makes a fresh body holding a copy of bytes. Allocation and length failures are both rethrown as
// one runtime_error, so callers see a single error type.
std::shared_ptr<std::string> NewNarrowBody(std::string_view bytes)
{
    try {
        return std::make_shared<std::string>(bytes);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("_StrCreateA create error");
    } catch (const std::length_error&) {
        throw std::runtime_error("_StrCreateA create error");
    }
}

// The whitespace Trim strips: space, tab, newline and carriage return. Other control bytes stay.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of the character starting at i under the double-byte rule: a lead byte counts two
// only when a trail byte follows it inside the text.
size_t DbcsStep(std::string_view text, size_t i)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    // A lead byte that is last, or that is followed by a NUL, counts as one byte, so a walk never
    // steps past the end.
    if (LuIsLeadByte(b) && i + 1 < text.size() && text[i + 1] != '\0')
        return 2;
    return 1;
}

// Clamps (start, count) like SubString: a negative start eats into the count.
void ClampRange(int32_t length, int32_t& start, int32_t& count)
{
    // Widened to 64 bits so that start + count and length - start cannot overflow. With length 10:
    // (-3, 5) becomes (0, 2), (8, 5) becomes (8, 2), and (12, 1) becomes (10, 0).
    int64_t s = start;
    int64_t c = count;
    if (s < 0) {
        c += s;
        s = 0;
    }
    if (s > length)
        s = length;
    if (c < 0)
        c = 0;
    if (c > length - s)
        c = length - s;
    start = static_cast<int32_t>(s);
    count = static_cast<int32_t>(c);
}

// Bytes of a UTF-8 character by its lead byte, as the measuring operations count them.
int32_t Utf8LeadLength(unsigned char b)
{
    // ASCII, continuation bytes (0x80 to 0xBF) and 0xFE or 0xFF count as one byte, so a stray byte
    // is consumed alone instead of stalling a walk. Example: 0xE3 gives 3.
    if (b < 0xC0 || b >= 0xFE)
        return 1;
    if (b < 0xE0)
        return 2;
    if (b < 0xF0)
        return 3;
    if (b < 0xF8)
        return 4;
    if (b < 0xFC)
        return 5;
    return 6;
}

} // namespace

// A null pointer is treated like empty text and leaves no body.
LuStrA::LuStrA(const char* text)
{
    AssignBytes(text != nullptr ? std::string_view(text) : std::string_view());
}

// A null pointer or a zero or negative count leaves the string empty. Otherwise the bytes are
// taken as given, NULs included.
LuStrA::LuStrA(const char* bytes, int32_t count)
{
    if (bytes != nullptr && count > 0)
        AssignBytes(std::string_view(bytes, static_cast<size_t>(count)));
}

LuStrA::LuStrA(std::string_view bytes)
{
    AssignBytes(bytes);
}

LuStrA& LuStrA::operator=(const char* text)
{
    AssignBytes(text != nullptr ? std::string_view(text) : std::string_view());
    return *this;
}

// Empty input drops the body instead of storing an empty one, so an empty value holds no body.
void LuStrA::AssignBytes(std::string_view bytes)
{
    if (bytes.empty())
        body_.reset();
    else
        body_ = NewNarrowBody(bytes);
}

// Called after erasing, to keep the rule that an empty value holds no body.
void LuStrA::DropIfEmpty()
{
    if (body_ != nullptr && body_->empty())
        body_.reset();
}

// Copy-on-write. The body is changed in place only when this handle is its sole owner. A shared
// body is copied first, so other handles never see the change, and a missing body is replaced by a
// fresh empty one, so the returned reference is always valid.
std::string& LuStrA::Writable()
{
    if (body_ != nullptr && body_.use_count() == 1) {
        // Pairs with the release of the last other handle, whose reads must finish first.
        std::atomic_thread_fence(std::memory_order_acquire);
        return *body_;
    }
    body_ = NewNarrowBody(body_ != nullptr ? std::string_view(*body_) : std::string_view());
    return *body_;
}

// Never returns null: an empty value answers a static empty literal.
const char* LuStrA::c_str() const noexcept
{
    return body_ != nullptr ? body_->c_str() : "";
}

std::string_view LuStrA::View() const noexcept
{
    return body_ != nullptr ? std::string_view(*body_) : std::string_view();
}

int32_t LuStrA::Length() const noexcept
{
    return body_ != nullptr ? static_cast<int32_t>(body_->size()) : 0;
}

LuStrA& LuStrA::Append(std::string_view bytes)
{
    if (bytes.empty())
        return *this;
    if (body_ == nullptr) {
        AssignBytes(bytes);
        return *this;
    }
    std::string copy(bytes); // bytes may point into this very text
    Writable().append(copy);
    return *this;
}

// The result starts out sharing a's body. Append copies it before writing, so a is unchanged.
LuStrA operator+(const LuStrA& a, const LuStrA& b)
{
    LuStrA result(a);
    result.Append(b.View());
    return result;
}

LuStrA operator+(const LuStrA& a, const char* b)
{
    LuStrA result(a);
    result.Append(b);
    return result;
}

namespace {
std::string FormatNarrow(const char* format, va_list args)
{
    char buffer[kFormatBuffer];
    // vsnprintf answers the length the full output would need, which can exceed the buffer, so the
    // text is cut to what was actually written. Example: a result of 1500 keeps 1023 bytes. A zero
    // or negative result gives an empty string.
    int written = std::vsnprintf(buffer, sizeof buffer, format != nullptr ? format : "", args);
    if (written <= 0)
        return {};
    size_t length = written < kFormatBuffer ? static_cast<size_t>(written) : kFormatBuffer - 1;
    return std::string(buffer, length);
}
} // namespace

// Replaces the whole content, including when the formatted text comes out empty.
LuStrA& LuStrA::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatNarrow(format, args);
    va_end(args);
    AssignBytes(text);
    return *this;
}

LuStrA LuStrA::Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatNarrow(format, args);
    va_end(args);
    return LuStrA(std::string_view(text));
}

LuStrA LuStrA::FromInt(int32_t value)
{
    return Formatted("%i", value);
}

namespace {
// Parses an optional "-" and decimal digits into an int32; false on anything else or overflow.
bool ParseInt32(std::string_view text, int32_t& value)
{
    // Empty text fails. A leading '+' or any surrounding space also fails, since only digits may
    // follow the optional minus.
    if (text.empty())
        return false;
    bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    int64_t magnitude = 0;
    // The limit is one larger for negatives so that INT32_MIN parses: "-2147483648" reaches a
    // magnitude of 2147483648, which equals the limit, and negates to INT32_MIN.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the magnitude stays well inside int64 and an overflowing
        // value fails instead of wrapping.
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}
} // namespace

// Throws invalid_argument in the cases where ToIntDef would answer its default.
int32_t LuStrA::ToInt() const
{
    int32_t value = 0;
    if (!ParseInt32(View(), value))
        throw std::invalid_argument("ToInt error");
    return value;
}

int32_t LuStrA::ToIntDef(int32_t defaultValue) const noexcept
{
    int32_t value = 0;
    return ParseInt32(View(), value) ? value : defaultValue;
}

char LuStrA::At(int32_t index) const
{
    if (index < 0 || index >= Length())
        throw std::out_of_range("Index is out of range");
    return (*body_)[static_cast<size_t>(index)];
}

// Returns a reference into a private body, because Writable copies a shared one first, so writing
// through it leaves other copies alone. The reference lasts only until something replaces the
// body.
char& LuStrA::At(int32_t index)
{
    if (index < 0 || index >= Length())
        throw std::out_of_range("Index is out of range");
    return Writable()[static_cast<size_t>(index)];
}

LuStrA LuStrA::SubString(int32_t start, int32_t count) const
{
    ClampRange(Length(), start, count);
    if (count == 0)
        return LuStrA();
    // The whole text shares the existing body instead of copying it.
    if (start == 0 && count == Length())
        return *this;
    return LuStrA(View().substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

// Takes bytes 0 through index inclusive, clamping an index past the end to the last byte. On
// "abcdef", UpTo(2) gives "abc" and UpTo(99) gives the whole text.
LuStrA LuStrA::UpTo(int32_t index) const
{
    if (index < 0)
        return LuStrA();
    if (index > Length() - 1)
        index = Length() - 1;
    return SubString(0, index + 1);
}

// The count is the full length, which ClampRange cuts down to whatever remains after start.
LuStrA LuStrA::Mid(int32_t start) const
{
    if (start < 0)
        start = 0;
    return SubString(start, Length());
}

// Returns the new length. The range is clamped as in SubString, and an empty range changes
// nothing, so a shared body is not copied.
int32_t LuStrA::Delete(int32_t start, int32_t count)
{
    ClampRange(Length(), start, count);
    if (count > 0) {
        Writable().erase(static_cast<size_t>(start), static_cast<size_t>(count));
        DropIfEmpty();
    }
    return Length();
}

int32_t LuStrA::Insert(int32_t position, std::string_view bytes)
{
    if (bytes.empty())
        return Length();
    if (position < 0)
        position = 0;
    if (position > Length())
        position = Length();
    // Copied first because bytes may view this string's own body, which insert could reallocate.
    std::string copy(bytes);
    Writable().insert(static_cast<size_t>(position), copy);
    return Length();
}

LuStrA& LuStrA::Trim()
{
    std::string_view text = View();
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsTrimmed(text[first]))
        ++first;
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    // Reassigns only when something was stripped, so an untouched string keeps sharing its body.
    // Text made only of whitespace ends up with no body.
    if (first != 0 || last != text.size())
        AssignBytes(std::string(text.substr(first, last - first)));
    return *this;
}

namespace {
template <class Change>
void ChangeSingleBytes(std::string& text, Change change)
{
    // Only single-byte characters are passed to change. Both bytes of a double-byte character are
    // skipped, so a trail byte is never treated as a letter.
    for (size_t i = 0; i < text.size();) {
        size_t step = DbcsStep(text, i);
        if (step == 1)
            text[i] = change(text[i]);
        i += step;
    }
}
} // namespace

LuStrA& LuStrA::ToLower()
{
    // Changes ASCII letters only; c + 32 maps 'A' (65) to 'a' (97). The body check keeps an empty
    // value from gaining an empty body through Writable.
    if (body_ != nullptr)
        ChangeSingleBytes(Writable(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return *this;
}

LuStrA& LuStrA::ToUpper()
{
    if (body_ != nullptr)
        ChangeSingleBytes(Writable(), [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return *this;
}

int32_t LuStrA::Pos(std::string_view needle) const
{
    std::string_view text = View();
    if (needle.empty() || needle.size() > text.size())
        return -1;
    // Candidates advance by whole characters, so a match that would start on a trail byte is never
    // reported. Answers the byte offset of the match, or -1, which is also the answer for an empty
    // needle.
    for (size_t i = 0; i + needle.size() <= text.size(); i += DbcsStep(text, i)) {
        if (text.compare(i, needle.size(), needle) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t LuStrA::LastDelimiter(std::string_view chars) const
{
    std::string_view text = View();
    // Answers the byte offset of the last single-byte character found in chars. When there is none
    // it answers 0, the same as a match at offset 0.
    int32_t found = 0;
    for (size_t i = 0; i < text.size();) {
        size_t step = DbcsStep(text, i);
        if (step == 1 && chars.find(text[i]) != std::string_view::npos)
            found = static_cast<int32_t>(i);
        i += step;
    }
    return found;
}

// Answers 1 for a lead byte that starts a double-byte character and 2 for its trail byte. Answers
// 0 for a single-byte character or for an index outside the text.
int32_t LuStrA::ByteType(int32_t index) const
{
    std::string_view text = View();
    if (index < 0 || index >= static_cast<int32_t>(text.size()))
        return 0;
    // Bytes in the lead range right before index: an odd run makes index a trail byte, since
    // any byte outside the lead range always ends a character.
    int32_t run = 0;
    for (int32_t i = index - 1; i >= 0 && LuIsLeadByte(static_cast<unsigned char>(text[i])); --i)
        ++run;
    // Example: with two lead-range bytes just before index, the run is 2, those bytes pair with
    // each other, and index starts its own character.
    if (run % 2 == 1)
        return 2;
    return DbcsStep(text, static_cast<size_t>(index)) == 2 ? 1 : 0;
}

const char* LuStrA::LastChar() const
{
    int32_t length = Length();
    if (length == 0)
        throw std::out_of_range("LastCharM error");
    int32_t last = length - 1;
    // Steps back over a final double-byte character so the pointer lands on its lead byte. The
    // pointer points into the body and stays valid only until the string changes.
    if (ByteType(last) == 2)
        --last;
    return body_->c_str() + last;
}

// Any conversion failure answers an empty LuStrW instead of partial text.
LuStrW LuStrA::ToWide(int32_t codePage) const
{
    std::u16string wide;
    if (!LuNarrowToWide(codePage, View(), wide))
        return LuStrW();
    return LuStrW(std::u16string_view(wide));
}

LuStrW LuStrA::Utf8ToWide() const
{
    std::string_view text = View();
    // Only the text before the first NUL is decoded.
    size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    size_t i = 0;
    // A leading UTF-8 byte order mark is skipped.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    std::u16string out;
    out.reserve(text.size() - i);
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // A continuation byte where a character should start, or a byte of 0xFE or 0xFF, fails the
        // whole conversion with an empty result.
        if ((lead & 0xC0) == 0x80 || lead >= 0xFE)
            return LuStrW();
        int32_t length = Utf8LeadLength(lead);
        size_t available = std::min(static_cast<size_t>(length), text.size() - i);
        // Sequences of four to six bytes are not decoded: each one becomes a single U+FF1F unit,
        // and its bytes are skipped.
        if (length > 3) {
            out.push_back(u'\uFF1F');
        } else {
            // The mask keeps the payload bits of the lead byte for its length. E3 81 82 gives
            // 0x03, then (0x03 << 6) | 0x01 = 0xC1, then (0xC1 << 6) | 0x02 = 0x3042.
            static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F};
            uint32_t unit = lead & kLeadMask[length];
            // A sequence cut by the end reads its missing bytes as zero.
            for (int32_t k = 1; k < length; ++k) {
                uint32_t bits = static_cast<size_t>(k) < available ? (static_cast<unsigned char>(text[i + k]) & 0x3F) : 0;
                unit = (unit << 6) | bits;
            }
            out.push_back(static_cast<char16_t>(unit));
        }
        // Advances by the bytes actually present, so a truncated final sequence still ends the
        // loop.
        i += available;
    }
    return LuStrW(std::u16string_view(out));
}

// Goes through UTF-16 to code page kLuCodePageShiftJis. A failure at either step gives an empty
// result.
LuStrA LuStrA::Utf8ToAnsi() const
{
    return Utf8ToWide().ToAnsi(kLuCodePageShiftJis);
}

LuStrA& LuStrA::FromWideUtf8(const LuStrW& wide)
{
    // LuUtf16ToUtf8 turns lone surrogates into U+FFFD, so this conversion does not fail.
    AssignBytes(LuUtf16ToUtf8(wide.View()));
    return *this;
}

// Counts UTF-8 characters up to the first NUL. A sequence cut short by the end or by a NUL counts
// as one character made of the bytes present. If bytes is given, it receives the number of bytes
// counted. Example: "a" followed by E3 81 82 gives 2 characters and 4 bytes.
int32_t LuStrA::CharCount(int32_t* bytes) const noexcept
{
    std::string_view text = View();
    size_t i = 0;
    int32_t chars = 0;
    while (i < text.size() && text[i] != '\0') {
        size_t length = static_cast<size_t>(Utf8LeadLength(static_cast<unsigned char>(text[i])));
        size_t step = 1;
        while (step < length && i + step < text.size() && text[i + step] != '\0')
            ++step;
        i += step;
        ++chars;
    }
    if (bytes != nullptr)
        *bytes = static_cast<int32_t>(i);
    return chars;
}

// Answers the largest byte offset, not past limit, that ends a whole character, stopping at a NUL;
// a negative limit acts as 0. Example: "a" followed by E3 81 82 with limit 3 gives 1, because the
// second character would end at 4.
int32_t LuStrA::CharBoundary(int32_t limit) const noexcept
{
    std::string_view text = View();
    size_t i = 0;
    size_t boundary = 0;
    while (i < text.size() && text[i] != '\0') {
        size_t length = static_cast<size_t>(Utf8LeadLength(static_cast<unsigned char>(text[i])));
        size_t next = i + std::min(length, text.size() - i);
        if (next > static_cast<size_t>(limit < 0 ? 0 : limit))
            break;
        boundary = next;
        i = next;
    }
    return static_cast<int32_t>(boundary);
}

// True only for tab, newline or carriage return; a plain space answers false, as does an index out
// of range.
bool LuStrA::IsBreakSpace(int32_t index) const noexcept
{
    if (index < 0 || index >= Length())
        return false;
    char c = (*body_)[static_cast<size_t>(index)];
    return c == '\t' || c == '\n' || c == '\r';
}
