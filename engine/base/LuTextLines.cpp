/*
 * Keeps a text as one byte buffer in which every line ends in a single "\n", plus a table of the
 * byte offset where each line starts. Loading normalises "\r\n" and lone "\r" to "\n" and appends
 * to the buffer. Every edit except a single-line Add rebuilds the whole table, so the table always
 * matches the buffer. Saving writes each line back ending in "\r\n".
 */
#include "engine/base/LuTextLines.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/LuStream.h"

namespace {

// The bytes from the stream's position to its end, read with one Read; empty when the read
// comes up short.
std::string ReadRest(LuStream& stream)
{
    // A negative position, or one at or past the end, gives no bytes.
    int64_t size = stream.GetSize();
    int64_t position = stream.GetPosition();
    if (position < 0 || size <= position)
        return {};
    int64_t rest = size - position;
    // Read takes an int32_t count, so a larger remainder is refused rather than cut short.
    if (rest > INT32_MAX)
        return {};
    std::string bytes(static_cast<size_t>(rest), '\0');
    if (stream.Read(bytes.data(), static_cast<int32_t>(rest)) != rest)
        return {};
    return bytes;
}

} // namespace

void LuTextLines::LoadFromStream(LuStream& stream)
{
    AppendSplit(ReadRest(stream));
}

void LuTextLines::LoadFromStreamUtf8(LuStream& stream)
{
    std::string bytes = ReadRest(stream);
    std::string_view view(bytes);
    // Only a mark at the very start is dropped; a text shorter than three bytes is compared as it
    // is and kept.
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    AppendSplit(view);
}

void LuTextLines::LoadFromBytes(std::string_view bytes)
{
    AppendSplit(bytes);
}

void LuTextLines::AppendSplit(std::string_view bytes)
{
    // No bytes append nothing, so an empty load adds no empty line.
    if (bytes.empty())
        return;
    std::string lines;
    lines.reserve(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        // For example "a\r\nb\rc" becomes "a\nb\nc\n": the pair and the lone "\r" each end one
        // line, and the last line gets its "\n" below.
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            lines.push_back('\n');
        } else {
            lines.push_back(c);
        }
    }
    if (lines.back() != '\n')
        lines.push_back('\n');
    // The held text already ends in "\n", so the new lines start at a line boundary.
    text_ += lines;
    RebuildLineStarts();
}

void LuTextLines::RebuildLineStarts()
{
    lineStarts_.clear();
    if (text_.empty())
        return;
    lineStarts_.push_back(0);
    // Stopping before the last byte keeps the final "\n" from opening an empty line: "a\n\nb\n"
    // gives starts 0, 2 and 3, three lines.
    for (size_t i = 0; i + 1 < text_.size(); ++i) {
        if (text_[i] == '\n')
            lineStarts_.push_back(static_cast<int32_t>(i + 1));
    }
}

std::string_view LuTextLines::LineView(int32_t index) const
{
    if (index < 0 || index >= Count())
        return {};
    size_t start = static_cast<size_t>(lineStarts_[static_cast<size_t>(index)]);
    size_t end = text_.find('\n', start);
    if (end == std::string::npos)
        end = text_.size();
    return std::string_view(text_).substr(start, end - start);
}

LuStrA LuTextLines::GetLine(int32_t index) const
{
    return LuStrA(LineView(index));
}

void LuTextLines::Add(std::string_view text)
{
    // One line at the end only extends the table, so reading a file line by line stays linear.
    size_t lineBreak = text.find('\n');
    // Text with a break before its end holds several lines; Insert at the end stores them and
    // rebuilds the table so each gets its own start.
    if (lineBreak != std::string_view::npos && lineBreak + 1 != text.size()) {
        Insert(Count(), text);
        return;
    }
    // Offsets are int32_t, so text that would grow the buffer past INT32_MAX is dropped.
    if (text_.size() > static_cast<size_t>(INT32_MAX) - text.size() - 1)
        return;
    lineStarts_.push_back(static_cast<int32_t>(text_.size()));
    text_.append(text);
    if (text.empty() || text_.back() != '\n')
        text_.push_back('\n');
}

void LuTextLines::Insert(int32_t index, std::string_view text)
{
    index = std::clamp(index, 0, Count());
    std::string line(text);
    if (line.empty() || line.back() != '\n')
        line.push_back('\n');
    // The new text goes at line index's start offset, or at the end of the buffer when index is
    // Count().
    size_t at = index < Count() ? static_cast<size_t>(lineStarts_[static_cast<size_t>(index)]) : text_.size();
    text_.insert(at, line);
    RebuildLineStarts();
}

void LuTextLines::SetLine(int32_t index, std::string_view text)
{
    if (index < 0 || index >= Count())
        return;
    size_t start = static_cast<size_t>(lineStarts_[static_cast<size_t>(index)]);
    // Only the line's bytes are replaced; its "\n" stays.
    size_t length = LineView(index).size();
    text_.replace(start, length, text);
    RebuildLineStarts();
}

void LuTextLines::Clear()
{
    text_.clear();
    lineStarts_.clear();
}

bool LuTextLines::SaveTo(const std::function<bool(std::string_view)>& writer) const
{
    // One buffer is reused for every line.
    std::string line;
    for (int32_t i = 0; i < Count(); ++i) {
        line.assign(LineView(i));
        line += "\r\n";
        if (!writer(line))
            return false;
    }
    return true;
}
