/*
 * Converts between UTF-16 and narrow encodings. UTF-8 goes through hand-written coders, and the
 * other code pages go through iconv descriptors that each thread opens once and then reuses.
 * LuNarrowToWide and LuWideToNarrow choose the path by code page. The iconv path runs RunIconv
 * into a byte buffer; in the wide direction that buffer holds native-order UTF-16, which is then
 * assembled into char16_t units. Malformed UTF-8, ill-formed UTF-16 and unmappable characters fail
 * the conversion, and every failure leaves the output empty.
 */
#include "engine/base/LuTextConv.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <map>
#include <utility>

namespace {

// Maps the engine's code page constants to iconv encoding names. Any other code page answers
// nullptr, which makes the conversion fail.
const char* IconvName(int32_t codePage)
{
    switch (codePage) {
    case kLuCodePageAnsi: return "CP936";
    case kLuCodePageShiftJis: return "CP932";
    case kLuCodePageBig5: return "CP950";
    case kLuCodePageLatin1: return "CP1252";
    default: return nullptr;
    }
}

// Uses native byte order, so the UTF-16 bytes that iconv reads or writes match char16_t in memory.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// iconv descriptors are not safe to share between threads, so each thread opens its own and
// keeps them for later conversions.
class ThreadConverters {
public:
    ThreadConverters() = default;
    ThreadConverters(const ThreadConverters&) = delete;
    ThreadConverters& operator=(const ThreadConverters&) = delete;
    ~ThreadConverters()
    {
        // The descriptors are closed when the thread's instance is destroyed at thread exit.
        for (auto& entry : open_)
            iconv_close(entry.second);
    }

    // A descriptor reset to its initial state, or (iconv_t)-1.
    iconv_t Get(int32_t codePage, bool toWide)
    {
        const char* name = IconvName(codePage);
        if (name == nullptr)
            return reinterpret_cast<iconv_t>(-1);
        // Keyed by code page and direction, because one descriptor converts in one direction only.
        auto key = std::make_pair(codePage, toWide);
        auto found = open_.find(key);
        if (found == open_.end()) {
            iconv_t cd = toWide ? iconv_open(kUtf16, name) : iconv_open(name, kUtf16);
            // A failed open is not cached, so the next call tries to open again.
            if (cd == reinterpret_cast<iconv_t>(-1))
                return cd;
            found = open_.emplace(key, cd).first;
        }
        // Clears any shift state left by the previous conversion on this descriptor.
        iconv(found->second, nullptr, nullptr, nullptr, nullptr);
        return found->second;
    }

private:
    std::map<std::pair<int32_t, bool>, iconv_t> open_;
};

ThreadConverters& Converters()
{
    thread_local ThreadConverters converters;
    return converters;
}

// Runs the whole input through cd; false on any invalid or incomplete input.
bool RunIconv(iconv_t cd, const char* in, size_t inBytes, std::string& out)
{
    out.clear();
    if (inBytes == 0)
        return true;
    // Starts with room for twice the input plus some slack. On E2BIG the buffer doubles, and the
    // loop resumes where iconv stopped, because inPtr and inLeft carry over between passes.
    out.resize(inBytes * 2 + 16);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inBytes;
    size_t produced = 0;
    for (;;) {
        char* outPtr = out.data() + produced;
        size_t outLeft = out.size() - produced;
        size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        produced = out.size() - outLeft;
        if (result != static_cast<size_t>(-1)) {
            // Flush any shift state.
            outLeft = out.size() - produced;
            outPtr = out.data() + produced;
            if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
                out.clear();
                return false;
            }
            produced = out.size() - outLeft;
            // A character with no mapping may be converted irreversibly (counted in result):
            // that is the default-character case, and counts as failure.
            if (result > 0) {
                out.clear();
                return false;
            }
            out.resize(produced);
            return true;
        }
        // Any other error, such as an invalid or incomplete sequence, fails the whole conversion.
        if (errno != E2BIG) {
            out.clear();
            return false;
        }
        out.resize(out.size() * 2);
    }
}

// Rejects lead bytes outside the 2- to 4-byte forms, truncated sequences, bad continuation bytes,
// overlong forms, surrogate code points and values past 0x10FFFF. Example: F0 9F 98 80 decodes to
// 0x1F600, which is stored as D83D DE00.
bool DecodeUtf8Strict(std::string_view bytes, std::u16string& out)
{
    out.clear();
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length;
        uint32_t cp;
        uint32_t minimum;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i < static_cast<size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

// Encodes one code point in 1 to 4 bytes. Callers pass values up to 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// True when every high surrogate is followed by a low one and no low surrogate stands alone. Empty
// text is well formed.
bool IsWellFormedUtf16(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

// Never fails: surrogate pairs are combined, and lone surrogates become U+FFFD. Example: D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string LuUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool LuUtf8ToUtf16(std::string_view bytes, std::u16string& out)
{
    if (DecodeUtf8Strict(bytes, out))
        return true;
    // Clears any partial output, so a failure always leaves out empty.
    out.clear();
    return false;
}

bool LuNarrowToWide(int32_t codePage, std::string_view bytes, std::u16string& out)
{
    out.clear();
    if (codePage == kLuCodePageUtf8)
        return LuUtf8ToUtf16(bytes, out);
    iconv_t cd = Converters().Get(codePage, true);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string raw;
    if (!RunIconv(cd, bytes.data(), bytes.size(), raw))
        return false;
    // The bytes come back in native order, so each pair is assembled to match kUtf16. An odd
    // trailing byte is dropped by the division.
    out.resize(raw.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char b0 = static_cast<unsigned char>(raw[2 * i]);
        unsigned char b1 = static_cast<unsigned char>(raw[2 * i + 1]);
        out[i] = std::endian::native == std::endian::little ? static_cast<char16_t>(b0 | (b1 << 8))
                                                            : static_cast<char16_t>((b0 << 8) | b1);
    }
    return true;
}

bool LuWideToNarrow(int32_t codePage, std::u16string_view text, std::string& out)
{
    out.clear();
    if (!IsWellFormedUtf16(text))
        return false;
    if (codePage == kLuCodePageUtf8) {
        out = LuUtf16ToUtf8(text);
        return true;
    }
    iconv_t cd = Converters().Get(codePage, false);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // The UTF-16 units are passed as raw bytes, which is why kUtf16 names the native byte order.
    return RunIconv(cd, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t), out);
}
