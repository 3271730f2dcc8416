// Engine foundation: the comma-separated tables of the game data (animation and album tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LuFileSystem;
class LuStrA;

// A table read from comma-separated lines. Fields are split at commas; a field may be enclosed in
// double quotes, inside which commas do not split (a quote left open runs to the end of the line).
// The first line is the header: each field whose first character (after an opening quote) is "#"
// marks a data column, other fields are ignored columns, and a field beginning with "!" ends the
// header. Each later line whose first character is "#" is a data row, a line beginning with "!"
// ends the table, and any other line is a comment.
class LuCsvTable {
public:
    // Rows beyond this are dropped, so a hostile file cannot make the table grow without bound.
    static constexpr int32_t kMaxRows = 65536;

    // Replaces the table with the one in the text.
    void Parse(std::string_view text);
    // Reads the file from the file system; a missing file gives an empty table (answer false).
    bool Load(LuFileSystem& files, const LuStrA& name);
    void Clear();

    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
    // The text of the cell in data column `column` of data row `row`; empty outside the table.
    std::string_view Text(int32_t column, int32_t row) const;
    // The cell read as a decimal integer: an optional sign and the leading digits, 0 when there are
    // none and 0 when the number does not fit in 32 bits.
    int32_t Int(int32_t column, int32_t row) const;
    // The same conversion on any text.
    static int32_t ToInt(std::string_view text);

private:
    std::vector<int32_t> columns_;                 // field index of each data column
    std::vector<std::vector<std::string>> rows_;   // the fields of each data row
};

// Splits one line into its fields (quotes removed).
std::vector<std::string> LuCsvSplit(std::string_view line);
