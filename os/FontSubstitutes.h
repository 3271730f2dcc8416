// The table of faces games name that are not installed here, with the installed faces standing in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

struct FontStandIn {
    std::vector<std::string_view> families;  // installed faces to try, best first
    // The named face's cell height and ascent in ems (0 when unknown): a stand-in drawn at a cell
    // height is scaled so that its em and baseline match the named face, keeping the layout.
    double cellPerEm = 0;
    double ascentPerEm = 0;
};

// A name reduced for comparison: ASCII letters lower-cased, full-width ASCII folded to ASCII,
// blanks (ASCII and ideographic spaces) removed. Other characters are kept as they are.
std::string FontNameKey(std::string_view utf8);

// The stand-ins for a face name (any spelling FontNameKey folds together); null when the table
// does not know it.
const FontStandIn* FindFontStandIn(std::string_view utf8Face);

}  // namespace os
