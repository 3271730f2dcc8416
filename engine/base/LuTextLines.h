// Engine foundation: a text held as one buffer plus a table of line starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/LuStr.h"

class LuStream;

// Every stored line ends in one "\n"; lineStarts holds the byte offset of each line.
class LuTextLines {
public:
    // Reads from the stream's position to its end in one Read and splits the bytes at "\r\n",
    // "\r" or "\n"; empty lines are kept. Nothing is read when the position is at the end, and
    // nothing is kept when the read comes up short. Appends to what is held.
    void LoadFromStream(LuStream& stream);
    // The same, dropping a UTF-8 byte-order mark first.
    void LoadFromStreamUtf8(LuStream& stream);
    // Splits bytes as LoadFromStream does.
    void LoadFromBytes(std::string_view bytes);

    int32_t Count() const { return static_cast<int32_t>(lineStarts_.size()); }
    // The line without its "\n"; an index outside the table gives an empty text.
    LuStrA GetLine(int32_t index) const;
    std::string_view LineView(int32_t index) const;

    void Add(std::string_view text);
    void Insert(int32_t index, std::string_view text);
    // Replaces line index (a no-op outside the table) by text, which should hold no line break.
    void SetLine(int32_t index, std::string_view text);
    void Clear();

    // Hands each line followed by "\r\n" to writer; stops and answers false when writer does.
    bool SaveTo(const std::function<bool(std::string_view)>& writer) const;

    const std::string& Text() const { return text_; }

private:
    void AppendSplit(std::string_view bytes);
    void RebuildLineStarts();

    std::string text_;
    std::vector<int32_t> lineStarts_;
};
