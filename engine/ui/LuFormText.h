// Panels, events and forms: cutting a form text into lines and tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Skips a leading UTF-8 byte-order mark, cuts at every LF (dropping a CR right before it) and
// drops empty lines. A piece after the last LF is kept when non-empty (a CR at its end stays).
std::vector<std::string> LuFormSplitLines(std::string_view text);

// Splits one line at spaces, '=', ':' and CR, dropping empty tokens. A token that begins with a
// single quote (not as the line's last character) runs to the next quote inclusive, and the
// character after that quote is skipped; without a closing quote it runs to the end of the line.
std::vector<std::string> LuFormTokenize(std::string_view line);
