// Feeds arbitrary bytes to the foundation's text handling: string operations that step over
// double-byte and UTF-8 characters, code-page conversions, line splitting, profiles and the
// wildcard match. None may read outside its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/LuIniFile.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/base/LuStr.h"
#include "engine/base/LuTextLines.h"
#include "engine/base/LuWildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    LuStrA text(bytes);
    int32_t byteCount = 0;
    text.CharCount(&byteCount);
    text.CharBoundary(static_cast<int32_t>(size / 2));
    text.Utf8ToWide().ToAnsi();
    text.Utf8ToAnsi();
    text.ToWide().ToAnsi(kLuCodePageShiftJis);
    text.ToWide(kLuCodePageShiftJis);
    text.Pos("\x81");
    text.LastDelimiter("\\:");
    for (int32_t i = 0; i < text.Length(); i += 7)
        text.ByteType(i);
    if (!text.IsEmpty())
        text.LastChar();
    LuStrA upper = text;
    upper.ToUpper().ToLower().Trim();
    text.ToIntDef(0);

    size_t split = size / 3;
    LuWildcardMatch(bytes.substr(0, split), bytes.substr(split));

    LuMemoryStream stream;
    stream.Write(data, static_cast<int32_t>(size));
    stream.Rewind();
    LuTextLines lines;
    lines.LoadFromStreamUtf8(stream);
    stream.Rewind();
    LuIniFile ini;
    ini.LoadFromStream(stream);
    ini.GetString("Game", "Key", "d");
    ini.SetString("Game", "Key", "v");
    ini.SaveTo([](std::string_view) { return true; });
    return 0;
}
