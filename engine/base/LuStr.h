// Engine foundation: the engine's narrow (code page) and wide (UTF-16) string handles.
//
// A handle shares its text with the handles it was copied from and copies it on the first
// change (copy on write). Reference counts are atomic, so handles sharing one text may be copied
// and released on different threads; one handle itself belongs to one thread at a time.
// An empty text is always held as no body at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/LuTextConv.h"

class LuStrW;

// A lead byte of a double-byte character by the engine's rule (0x81-0x9F, 0xE0-0xFC).
constexpr bool LuIsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Narrow text: bytes, by default in code page 936. Positions and counts are byte offsets.
class LuStrA {
public:
    LuStrA() noexcept = default;
    LuStrA(const char* text);
    LuStrA(const char* bytes, int32_t count);
    LuStrA(std::string_view bytes);
    LuStrA(const std::string& bytes) : LuStrA(std::string_view(bytes)) {}
    LuStrA(const LuStrA&) = default;
    LuStrA(LuStrA&&) noexcept = default;
    LuStrA& operator=(const LuStrA&) = default;
    LuStrA& operator=(LuStrA&&) noexcept = default;
    LuStrA& operator=(const char* text);
    ~LuStrA() = default;

    const char* c_str() const noexcept;
    std::string_view View() const noexcept;
    std::string Str() const { return std::string(View()); }
    int32_t Length() const noexcept;
    bool IsEmpty() const noexcept { return body_ == nullptr; }
    // True when this handle and other share one text body (for tests of the sharing rules).
    bool SharesBodyWith(const LuStrA& other) const noexcept { return body_ == other.body_; }

    LuStrA& Append(std::string_view bytes);
    LuStrA& Append(const LuStrA& other) { return Append(other.View()); }
    LuStrA& Append(const char* text) { return Append(std::string_view(text ? text : "")); }
    LuStrA& operator+=(std::string_view bytes) { return Append(bytes); }
    LuStrA& operator+=(const LuStrA& other) { return Append(other.View()); }
    LuStrA& operator+=(const char* text) { return Append(text); }
    friend LuStrA operator+(const LuStrA& a, const LuStrA& b);
    friend LuStrA operator+(const LuStrA& a, const char* b);

    // printf rules into a buffer of 1024 bytes; longer output is cut to fit. Use constant formats.
    LuStrA& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static LuStrA Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static LuStrA FromInt(int32_t value);

    // An optional "-" and decimal digits only; anything else, the empty text or a value that does
    // not fit int32 throws std::invalid_argument("ToInt error"). "-" alone is 0.
    int32_t ToInt() const;
    int32_t ToIntDef(int32_t defaultValue) const noexcept;

    // Index outside [0, length) throws std::out_of_range("Index is out of range").
    char At(int32_t index) const;
    char& At(int32_t index);

    LuStrA SubString(int32_t start, int32_t count) const;
    LuStrA UpTo(int32_t index) const;
    LuStrA Mid(int32_t start) const;
    int32_t Delete(int32_t start, int32_t count);
    int32_t Insert(int32_t position, std::string_view bytes);
    LuStrA& Trim();
    LuStrA& ToLower();
    LuStrA& ToUpper();

    int32_t Pos(std::string_view text) const;
    int32_t LastDelimiter(std::string_view chars) const;
    int32_t ByteType(int32_t index) const;
    const char* LastChar() const;

    bool Equals(std::string_view bytes) const noexcept { return View() == bytes; }
    bool Equals(const char* text) const noexcept { return View() == std::string_view(text ? text : ""); }
    bool Equals(const LuStrA& other) const noexcept { return View() == other.View(); }
    friend bool operator==(const LuStrA& a, const LuStrA& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const LuStrA& a, const char* b) noexcept { return a.Equals(b); }
    friend bool operator<(const LuStrA& a, const LuStrA& b) noexcept { return a.View() < b.View(); }

    // Code-page text to UTF-16; empty when the bytes are not valid in the code page.
    LuStrW ToWide(int32_t codePage = kLuCodePageAnsi) const;
    // Lenient UTF-8 decoding: a byte-order mark is skipped, 4- to 6-byte forms give U+FF1F,
    // continuation bytes are not checked, a cut sequence ends the text; a stray continuation
    // byte or 0xFE/0xFF as a lead byte makes the whole result empty.
    LuStrW Utf8ToWide() const;
    // The UTF-8 text decoded as above and converted to code page 932.
    LuStrA Utf8ToAnsi() const;
    // Replaces this text by the UTF-8 form of wide.
    LuStrA& FromWideUtf8(const LuStrW& wide);

    // UTF-8 measuring (the text is known to hold UTF-8): characters up to the first NUL by the
    // lead-byte length table; bytes gets the byte count when not null. A cut character counts
    // only the bytes that are there.
    int32_t CharCount(int32_t* bytes = nullptr) const noexcept;
    // The largest character boundary not above limit.
    int32_t CharBoundary(int32_t limit) const noexcept;
    bool IsBreakSpace(int32_t index) const noexcept;

private:
    using Body = std::string;
    std::string& Writable();
    void AssignBytes(std::string_view bytes);
    void DropIfEmpty();

    std::shared_ptr<Body> body_;
};

// Wide text: UTF-16 code units. Positions and counts are in code units.
class LuStrW {
public:
    LuStrW() noexcept = default;
    LuStrW(const char16_t* text);
    LuStrW(const char16_t* units, int32_t count);
    LuStrW(std::u16string_view units);
    LuStrW(const std::u16string& units) : LuStrW(std::u16string_view(units)) {}
    LuStrW(const LuStrW&) = default;
    LuStrW(LuStrW&&) noexcept = default;
    LuStrW& operator=(const LuStrW&) = default;
    LuStrW& operator=(LuStrW&&) noexcept = default;
    LuStrW& operator=(const char16_t* text);
    ~LuStrW() = default;

    // Strict UTF-8 (paths and texts from this platform); malformed input gives an empty text.
    static LuStrW FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    const char16_t* c_str() const noexcept;
    std::u16string_view View() const noexcept;
    int32_t Length() const noexcept;
    bool IsEmpty() const noexcept { return body_ == nullptr; }
    bool SharesBodyWith(const LuStrW& other) const noexcept { return body_ == other.body_; }

    LuStrW& Append(std::u16string_view units);
    LuStrW& Append(const LuStrW& other) { return Append(other.View()); }
    LuStrW& Append(const char16_t* text) { return Append(std::u16string_view(text ? text : u"")); }
    LuStrW& operator+=(std::u16string_view units) { return Append(units); }
    LuStrW& operator+=(const LuStrW& other) { return Append(other.View()); }
    LuStrW& operator+=(const char16_t* text) { return Append(text); }
    friend LuStrW operator+(const LuStrW& a, const LuStrW& b);
    friend LuStrW operator+(const LuStrW& a, const char16_t* b);

    // Wide printf rules into 1024 code units, longer output cut to fit: %s and %ls take a
    // const char16_t*, %hs a narrow const char* (code page 936 text), %c a char16_t;
    // numbers follow the C rules. Use constant formats.
    LuStrW& Format(const char16_t* format, ...);

    char16_t At(int32_t index) const;
    char16_t& At(int32_t index);
    LuStrW SubString(int32_t start, int32_t count) const;
    int32_t Delete(int32_t start, int32_t count);
    int32_t Insert(int32_t position, std::u16string_view units);
    int32_t Pos(std::u16string_view text) const;
    // Offset of the last "\", "/" or ":" (surrogate pairs stepped whole); 0 when none.
    int32_t LastDelimiter() const;
    int32_t ByteType(int32_t index) const;
    const char16_t* LastChar() const;

    bool Equals(std::u16string_view units) const noexcept { return View() == units; }
    bool Equals(const char16_t* text) const noexcept { return View() == std::u16string_view(text ? text : u""); }
    bool Equals(const LuStrW& other) const noexcept { return View() == other.View(); }
    friend bool operator==(const LuStrW& a, const LuStrW& b) noexcept { return a.View() == b.View(); }
    friend bool operator<(const LuStrW& a, const LuStrW& b) noexcept { return a.View() < b.View(); }

    // To code-page text; empty when a character has no mapping in the code page.
    LuStrA ToAnsi(int32_t codePage = kLuCodePageAnsi) const;

private:
    using Body = std::u16string;
    std::u16string& Writable();
    void AssignUnits(std::u16string_view units);
    void DropIfEmpty();

    std::shared_ptr<Body> body_;
};
