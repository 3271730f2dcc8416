// Song data: the small text rules of song folders (times, name patterns, key characters, tags).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Seconds with up to three decimals to milliseconds: "12" 12000, "1.5" 1500, "0.0125" 12; a
// "T" anywhere is skipped, the first other character ends the number. Saturates instead of
// overflowing.
int32_t ParseSeconds(std::string_view text);

// "pre[a-c]post" gives prea, preb, precpost...; a list without brackets is the text itself.
// At most `limit` names are produced.
std::vector<std::string> ExpandPattern(std::string_view text, size_t limit);

// The key index (0-29) of a chart key character, -1 for none.
int32_t KeyIndexOfChar(char c);
// The key index as the rank folds it: normal and easy keep the eight home-row positions.
int32_t FoldKey(int32_t key, int32_t rankMode);

// The version of a SONG.ID line 0 ("VER3.00" gives 300), 0 when it is not of that form.
int32_t SongIdVersion(std::string_view line);

// A song tag usable in paths: exactly four characters from 0-9 A-Z a-z _ -.
bool IsSafeSongTag(std::string_view tag);
std::string UpperTag(std::string_view tag);

// Trims blanks, tabs and line ends at both ends.
std::string_view TrimField(std::string_view text);
// Splits at ',' (fields are trimmed).
std::vector<std::string_view> SplitFields(std::string_view line);
// The line without a "//" comment, trimmed; empty when the comment starts the line.
std::string_view StripComment(std::string_view line);
