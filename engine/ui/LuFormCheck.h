// Panels, events and forms: the strict check the build runs over every form text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Problems found in a form text, each "line N: message" (empty when the text is clean). Beyond what
// the parser itself needs, the check insists on what our own forms promise: a flat list of elements
// of the five panel kinds, unique names, closed elements and quotes, property lines of exactly a
// key and a value, known keys with well-formed values, and "Parent" names that exist without
// cycles. When expectedRoot is not empty the root object must carry that name (case ignored).
// Finally every element is made into its kind of panel and the panels are linked.
std::vector<std::string> LuCheckFormText(std::string_view text, std::string_view expectedRoot = {});
