/*
 * Cuts a form text into lines, and one line into tokens. The two functions share no state, and
 * each copies its pieces into owned strings, so the results outlive the viewed text.
 */
#include "engine/ui/LuFormText.h"

namespace {

// CR counts as a separator because the last line keeps a trailing CR when no LF follows it, and
// the CR must not end up in the final token.
bool IsSeparator(char c) { return c == ' ' || c == '=' || c == ':' || c == '\r'; }

}  // namespace

std::vector<std::string> LuFormSplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        size_t end = lf;
        // For "ab\r\n" the LF is at 3 and the CR before it moves end to 2, giving "ab"; a bare
        // "\r\n" gives end == start and the line is dropped below.
        if (end > start && text[end - 1] == '\r') --end;
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string> LuFormTokenize(std::string_view line) {
    std::vector<std::string> tokens;
    std::string current;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        char c = line[i];
        if (IsSeparator(c)) {
            if (!current.empty()) tokens.push_back(std::move(current));
            current.clear();
            continue;
        }
        // A quote opens a quoted token only at a token's start, so in "it's" the quote stays
        // inside the word; a lone quote as the last character is kept as an ordinary character.
        if (c == '\'' && current.empty() && i + 1 < n) {
            size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) {
                tokens.emplace_back(line.substr(i));
                return tokens;
            }
            // The token keeps both quotes, so "'a b'" stays one token with its quotes and its
            // inner space.
            tokens.emplace_back(line.substr(i, close - i + 1));
            i = close + 1;  // the loop's ++i skips the character right after the closing quote
            continue;
        }
        current.push_back(c);
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}
