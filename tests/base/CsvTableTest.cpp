// The comma-separated table reader: header columns, data rows, quotes, the end marks and integers.
#include "engine/base/LuCsvTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only header columns marked "#" (quoted or not) hold data, and a "!" column ends the header;
// likewise only rows whose first field is "#" are read, and a "!" row ends the table.
TEST(CsvTable, DataColumnsAndRows)
{
    LuCsvTable t;
    t.Parse("ROW,#PIC,note,#VAR,\"#FRAMES\",!,#IGNORED\r\n"
            "#,14,x,a,2,3,9\r\n"
            "comment line\r\n"
            "\"#\",15,\"y,z\",\"b,c\",4\r\n"
            "#,16\r\n"
            "!\r\n"
            "#,17,,d,5\r\n");
    // #PIC, #VAR and the quoted "#FRAMES" count; "note" has no mark and #IGNORED comes after the
    // "!" column.
    ASSERT_EQ(t.ColumnCount(), 3);
    // Rows 14, 15 and 16: the comment line is skipped, and the "!" line stops reading before the
    // 17 row.
    ASSERT_EQ(t.RowCount(), 3);
    // Cells are addressed as (column, row) over data columns only, so column 1 is #VAR ("a"), not
    // "note".
    EXPECT_EQ(t.Int(0, 0), 14);
    EXPECT_EQ(t.Text(1, 0), "a");
    EXPECT_EQ(t.Int(2, 0), 2);
    // Quotes keep commas inside a field.
    EXPECT_EQ(t.Text(1, 1), "b,c");
    EXPECT_EQ(t.Int(2, 1), 4);
    // Missing cells read empty and 0; cells outside the table too.
    EXPECT_EQ(t.Text(1, 2), "");
    EXPECT_EQ(t.Int(2, 2), 0);
    EXPECT_EQ(t.Int(5, 0), 0);
    EXPECT_EQ(t.Int(0, -1), 0);
}

TEST(CsvTable, IntegersReadLeadingDigitsAndOverflowToZero)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Leading blanks and a sign are accepted; 2147483648 is one past the int32 maximum and reads
    // 0, while -2147483648 still fits and is written as -2147483647 - 1 because 2147483648 alone
    // is not an int literal.
    for (const Case c : {Case{"12abc", 12}, Case{"abc", 0}, Case{"", 0}, Case{"-7", -7}, Case{" 42", 42},
                         Case{"2147483647", 2147483647}, Case{"2147483648", 0}, Case{"99999999999999999999", 0},
                         Case{"-2147483648", -2147483647 - 1}}) {
        EXPECT_EQ(LuCsvTable::ToInt(c.text), c.value) << c.text;
    }
}

TEST(CsvTable, HostileInputStaysBounded)
{
    LuCsvTable t;
    t.Parse("");
    EXPECT_EQ(t.RowCount(), 0);
    // The "!" mark comes first, so #A is never a column.
    t.Parse("!,#A\n#,1\n");
    EXPECT_EQ(t.ColumnCount(), 0);
    // An unterminated quote runs to the end of its line, commas included, and the next line is
    // still read as a row.
    t.Parse("X,#A\n#,\"unterminated,1,2\n#,3\n");
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Text(0, 0), "unterminated,1,2");
    EXPECT_EQ(t.Int(0, 1), 3);
    std::string many = "X,#A\n";
    // Ten rows past the limit are fed in; the table keeps exactly kMaxRows.
    for (int32_t i = 0; i < LuCsvTable::kMaxRows + 10; ++i)
        many += "#,1\n";
    t.Parse(many);
    EXPECT_EQ(t.RowCount(), LuCsvTable::kMaxRows);
}

}  // namespace
