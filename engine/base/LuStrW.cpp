/*
 * Implements LuStrW, the UTF-16 counterpart of LuStrA. Copies share one std::u16string body, an
 * empty value holds no body, and in-place edits go through Writable, which copies a shared body
 * before changing it. Positions and lengths count code units. LastDelimiter and LastChar treat a
 * high surrogate followed by a low one as a single character. Formatting goes through LuFormatWide
 * with a 1023-unit cap, and conversions to UTF-8 or a code page go through the LuTextConv
 * functions.
 */
#include "engine/base/LuStr.h"

#include <algorithm>
#include <cstdarg>
#include <atomic>
#include <new>
#include <stdexcept>

namespace {

// Copies units into a fresh body. Allocation and length failures become one runtime_error.
std::shared_ptr<std::u16string> NewWideBody(std::u16string_view units)
{
    try {
        return std::make_shared<std::u16string>(units);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("_StrCreateW create error");
    } catch (const std::length_error&) {
        throw std::runtime_error("_StrCreateW create error");
    }
}

void ClampRange(int32_t length, int32_t& start, int32_t& count)
{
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

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Answers two units for a well-formed surrogate pair and one otherwise, so a lone surrogate steps
// alone.
size_t SurrogateStep(std::u16string_view text, size_t i)
{
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

} // namespace

// Defined in LuStrFormatW.cpp.
std::u16string LuFormatWide(const char16_t* format, va_list args, size_t maxUnits);

LuStrW::LuStrW(const char16_t* text)
{
    AssignUnits(text != nullptr ? std::u16string_view(text) : std::u16string_view());
}

LuStrW::LuStrW(const char16_t* units, int32_t count)
{
    if (units != nullptr && count > 0)
        AssignUnits(std::u16string_view(units, static_cast<size_t>(count)));
}

LuStrW::LuStrW(std::u16string_view units)
{
    AssignUnits(units);
}

LuStrW& LuStrW::operator=(const char16_t* text)
{
    AssignUnits(text != nullptr ? std::u16string_view(text) : std::u16string_view());
    return *this;
}

// Decoding is strict: any malformed UTF-8 gives an empty string instead of partial text.
LuStrW LuStrW::FromUtf8(std::string_view utf8)
{
    std::u16string wide;
    if (!LuUtf8ToUtf16(utf8, wide))
        return LuStrW();
    return LuStrW(std::u16string_view(wide));
}

std::string LuStrW::ToUtf8() const
{
    return LuUtf16ToUtf8(View());
}

void LuStrW::AssignUnits(std::u16string_view units)
{
    if (units.empty())
        body_.reset();
    else
        body_ = NewWideBody(units);
}

void LuStrW::DropIfEmpty()
{
    if (body_ != nullptr && body_->empty())
        body_.reset();
}

// Reuses the body only when this handle solely owns it, and otherwise copies it. With no body, a
// fresh empty one is made, so the returned reference is always valid.
std::u16string& LuStrW::Writable()
{
    if (body_ != nullptr && body_.use_count() == 1) {
        // Pairs with the release of the last other handle, whose reads must finish first.
        std::atomic_thread_fence(std::memory_order_acquire);
        return *body_;
    }
    body_ = NewWideBody(body_ != nullptr ? std::u16string_view(*body_) : std::u16string_view());
    return *body_;
}

const char16_t* LuStrW::c_str() const noexcept
{
    return body_ != nullptr ? body_->c_str() : u"";
}

std::u16string_view LuStrW::View() const noexcept
{
    return body_ != nullptr ? std::u16string_view(*body_) : std::u16string_view();
}

int32_t LuStrW::Length() const noexcept
{
    return body_ != nullptr ? static_cast<int32_t>(body_->size()) : 0;
}

LuStrW& LuStrW::Append(std::u16string_view units)
{
    if (units.empty())
        return *this;
    if (body_ == nullptr) {
        AssignUnits(units);
        return *this;
    }
    // Copied first because units may view this string's own body, which append could reallocate.
    std::u16string copy(units);
    Writable().append(copy);
    return *this;
}

LuStrW operator+(const LuStrW& a, const LuStrW& b)
{
    LuStrW result(a);
    result.Append(b.View());
    return result;
}

LuStrW operator+(const LuStrW& a, const char16_t* b)
{
    LuStrW result(a);
    result.Append(b);
    return result;
}

LuStrW& LuStrW::Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The formatted output is capped at 1023 code units.
    std::u16string text = LuFormatWide(format, args, 1023);
    va_end(args);
    AssignUnits(text);
    return *this;
}

char16_t LuStrW::At(int32_t index) const
{
    if (index < 0 || index >= Length())
        throw std::out_of_range("Index is out of range");
    return (*body_)[static_cast<size_t>(index)];
}

char16_t& LuStrW::At(int32_t index)
{
    if (index < 0 || index >= Length())
        throw std::out_of_range("Index is out of range");
    return Writable()[static_cast<size_t>(index)];
}

LuStrW LuStrW::SubString(int32_t start, int32_t count) const
{
    ClampRange(Length(), start, count);
    if (count == 0)
        return LuStrW();
    // The whole text shares the existing body instead of copying it.
    if (start == 0 && count == Length())
        return *this;
    return LuStrW(View().substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

int32_t LuStrW::Delete(int32_t start, int32_t count)
{
    ClampRange(Length(), start, count);
    if (count > 0) {
        Writable().erase(static_cast<size_t>(start), static_cast<size_t>(count));
        DropIfEmpty();
    }
    return Length();
}

int32_t LuStrW::Insert(int32_t position, std::u16string_view units)
{
    if (units.empty())
        return Length();
    // The position is clamped into 0..Length, so an out-of-range position inserts at the nearer
    // end.
    position = std::clamp(position, 0, Length());
    std::u16string copy(units);
    Writable().insert(static_cast<size_t>(position), copy);
    return Length();
}

// Unlike LuStrA::Pos, a match may start at any unit, including the low half of a surrogate pair.
// An empty needle answers -1.
int32_t LuStrW::Pos(std::u16string_view needle) const
{
    std::u16string_view text = View();
    if (needle.empty())
        return -1;
    size_t found = text.find(needle);
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

// Answers the offset of the last backslash, slash or colon outside a surrogate pair, or 0 when
// there is none.
int32_t LuStrW::LastDelimiter() const
{
    std::u16string_view text = View();
    int32_t found = 0;
    for (size_t i = 0; i < text.size();) {
        size_t step = SurrogateStep(text, i);
        char16_t c = text[i];
        if (step == 1 && (c == u'\\' || c == u'/' || c == u':'))
            found = static_cast<int32_t>(i);
        i += step;
    }
    return found;
}

// Answers 1 for a high surrogate, 2 for a low surrogate, and 0 otherwise or out of range. It does
// not check whether the surrogates form a pair.
int32_t LuStrW::ByteType(int32_t index) const
{
    if (index < 0 || index >= Length())
        return 0;
    char16_t c = (*body_)[static_cast<size_t>(index)];
    if (IsHighSurrogate(c))
        return 1;
    if (IsLowSurrogate(c))
        return 2;
    return 0;
}

const char16_t* LuStrW::LastChar() const
{
    int32_t length = Length();
    if (length == 0)
        throw std::out_of_range("LastCharM error");
    int32_t last = length - 1;
    // A final low surrogate moves the pointer back only when it completes a pair.
    if (last > 0 && IsLowSurrogate((*body_)[last]) && IsHighSurrogate((*body_)[last - 1]))
        --last;
    return body_->c_str() + last;
}

// Any failure, including malformed UTF-16 or a character with no mapping, gives an empty LuStrA.
LuStrA LuStrW::ToAnsi(int32_t codePage) const
{
    std::string narrow;
    if (!LuWideToNarrow(codePage, View(), narrow))
        return LuStrA();
    return LuStrA(std::string_view(narrow));
}
