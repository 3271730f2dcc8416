// Entry names against paths on disk, and archive times against POSIX times.
#include <cstdio>
#include <string>

#include "engine/base/LuTextConv.h"
#include "tools/pack/PackTool.h"

namespace {
constexpr int64_t kUnixEpochInFileTime = 116444736000000000; // 1970-01-01 in 100 ns ticks since 1601
constexpr int64_t kTicksPerSecond = 10000000;
} // namespace

// Converts UTF-8 to UTF-16, turns "/" into "\", then narrows to the ANSI code page, failing if any
// character has no mapping; "img/a.png" becomes "img\a.png".
bool PackEntryNameFromPath(std::string_view relativeUtf8, std::string& entryName)
{
    std::u16string wide;
    if (!LuUtf8ToUtf16(relativeUtf8, wide))
        return false;
    for (char16_t& c : wide) {
        if (c == u'/')
            c = u'\\';
    }
    return LuWideToNarrow(kLuCodePageAnsi, wide, entryName);
}

bool PackPathFromEntryName(std::string_view entryName, std::string& relativeUtf8)
{
    std::u16string wide;
    // Empty names and names that do not decode are rejected.
    if (entryName.empty() || !LuNarrowToWide(kLuCodePageAnsi, entryName, wide))
        return false;
    // Split on the wide form: a trail byte of a double-byte character may equal "\".
    relativeUtf8.clear();
    std::u16string part;
    auto takePart = [&]() {
        // Empty, "." and ".." segments make the whole name fail, so "a\..\b", "a\\b" and a
        // trailing "\" are all rejected.
        if (part.empty() || part == u"." || part == u"..")
            return false;
        if (!relativeUtf8.empty())
            relativeUtf8 += '/';
        relativeUtf8 += LuUtf16ToUtf8(part);
        part.clear();
        return true;
    };
    for (char16_t c : wide) {
        // "/" and NUL are refused inside a name because "/" is the separator of the result.
        if (c == u'/' || c == u'\0')
            return false;
        if (c == u'\\') {
            if (!takePart())
                return false;
        } else {
            part += c;
        }
    }
    return takePart();
}

std::string PackDisplayName(std::string_view entryName)
{
    std::u16string wide;
    // A name that decodes is shown as UTF-8; otherwise printable ASCII is kept and every other
    // byte is shown as \xNN, so 0x81 prints as "\x81".
    if (LuNarrowToWide(kLuCodePageAnsi, entryName, wide))
        return LuUtf16ToUtf8(wide);
    std::string shown;
    for (unsigned char c : entryName) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            // Five bytes hold the four characters of "\xNN" plus the terminator.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

uint64_t PackFileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    // One second and 500 ns give 10,000,000 + 5 ticks after the 1970 offset. Times before 1601
    // would be negative and clamp to 0.
    const int64_t ticks = seconds * kTicksPerSecond + nanoseconds / 100 + kUnixEpochInFileTime;
    return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

bool PackUnixFromFileTime(uint64_t fileTime, int64_t& seconds, int64_t& nanoseconds)
{
    // Times before 1970, or above INT64_MAX, cannot be represented and return false.
    if (fileTime < static_cast<uint64_t>(kUnixEpochInFileTime) || fileTime > static_cast<uint64_t>(INT64_MAX))
        return false;
    const int64_t ticks = static_cast<int64_t>(fileTime) - kUnixEpochInFileTime;
    seconds = ticks / kTicksPerSecond;
    // The remainder gives the sub-second part; 15 ticks past the epoch gives 0 seconds and 1500
    // ns.
    nanoseconds = (ticks % kTicksPerSecond) * 100;
    return true;
}
