// The comma-separated table reader.
#include "engine/base/LuCsvTable.h"

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/base/LuStr.h"

#include <limits>

namespace {

// The first character of a field as written in the file, after an opening double quote.
char Lead(std::string_view raw)
{
    // Leading spaces and tabs, then one quote, are skipped: the field ' "#x' gives '#', and an
    // empty or all-blank field gives '\0'.
    size_t i = 0;
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
        ++i;
    if (i < raw.size() && raw[i] == '"')
        ++i;
    return i < raw.size() ? raw[i] : '\0';
}

std::string_view NextLine(std::string_view text, size_t& pos)
{
    const size_t start = pos;
    // The line excludes its terminator; pos moves past "\r\n", "\r" or "\n" taken as one break, so
    // "a\r\nb" yields "a" then "b".
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
        ++pos;
    std::string_view line = text.substr(start, pos - start);
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    return line;
}

}  // namespace

std::vector<std::string> LuCsvSplit(std::string_view line)
{
    // Starting with one empty field makes an empty line give one empty field and "a," give two.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Inside quotes a doubled quote is one literal quote: "x""y",z splits into x"y and z.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

void LuCsvTable::Clear()
{
    columns_.clear();
    rows_.clear();
}

void LuCsvTable::Parse(std::string_view text)
{
    Clear();
    size_t pos = 0;
    // A leading byte order mark is skipped; text that is only the mark gives an empty table.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    if (pos >= text.size())
        return;
    const std::vector<std::string> header = LuCsvSplit(NextLine(text, pos));
    for (size_t i = 0; i < header.size(); ++i) {
        // The split has already removed the quotes, so the field's own first character is tested.
        const char lead = header[i].empty() ? '\0' : header[i][0];
        if (lead == '!')
            break;
        if (lead == '#')
            columns_.push_back(static_cast<int32_t>(i));
    }
    while (pos < text.size()) {
        const std::string_view line = NextLine(text, pos);
        const char lead = Lead(line);
        if (lead == '!')
            break;
        if (lead != '#')
            continue;
        // The cap is checked before adding, so at most kMaxRows rows are kept.
        if (RowCount() >= kMaxRows)
            break;
        // Every field is kept; Text maps a data column to its field index through columns_.
        rows_.push_back(LuCsvSplit(line));
    }
}

bool LuCsvTable::Load(LuFileSystem& files, const LuStrA& name)
{
    Clear();
    std::unique_ptr<LuMemoryStream> stream = files.Load(name);
    if (!stream)
        return false;
    const auto* data = reinterpret_cast<const char*>(stream->Data());
    // A null data pointer is parsed as empty text, and Load still answers true.
    Parse(data ? std::string_view(data, static_cast<size_t>(stream->Size())) : std::string_view());
    files.CloseLoaded(stream);
    return true;
}

std::string_view LuCsvTable::Text(int32_t column, int32_t row) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return {};
    const std::vector<std::string>& fields = rows_[static_cast<size_t>(row)];
    const size_t field = static_cast<size_t>(columns_[static_cast<size_t>(column)]);
    // A row shorter than the header reads as empty in its missing columns.
    return field < fields.size() ? std::string_view(fields[field]) : std::string_view();
}

int32_t LuCsvTable::Int(int32_t column, int32_t row) const
{
    return ToInt(Text(column, row));
}

int32_t LuCsvTable::ToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The magnitude may reach 2147483648 so that "-2147483648" fits, and long digit strings
        // stop before int64 can overflow: "99999999999" gives 0.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return 0;
    }
    if (negative)
        value = -value;
    // This catches "2147483648" without a minus sign, which also gives 0.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(value);
}
