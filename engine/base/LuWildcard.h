// Engine foundation: the wildcard match used to enumerate files.
#pragma once

#include <string_view>

// "*" matches any run (several in a row act as one), "?" exactly one character but never "."
// nor the end, A-Z match a-z, and a double-byte character (LuIsLeadByte plus its trail byte)
// is one unit compared exactly. Never reads past either string.
bool LuWildcardMatch(std::string_view pattern, std::string_view name);
