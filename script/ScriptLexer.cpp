/*
 * Splits source text into lines of tokens. LexSource cuts the text at each newline, drops a
 * trailing carriage return, and runs a fresh LineLexer over every line, keeping only lines that
 * yield at least one token. LineLexer records the indentation (the count of leading spaces) and
 * the position of the first token. It then scans identifiers, integers, quoted strings and
 * punctuation until the end of the line or a '#'. Columns are 1-based byte offsets within the
 * line, and any lexical fault throws a CompileError with the file name, the physical line number
 * and the column where scanning stood.
 */
#include "script/ScriptLexer.h"

#include <cctype>

namespace script {

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Holds references to the file name and the line text, so it must not outlive them; LexSource
// builds it as a temporary over a local line that lives longer.
class LineLexer {
public:
    LineLexer(const std::string& file, const std::string& line, int number) : file_(file), s_(line), line_(number) {}

    SourceLine Run()
    {
        SourceLine out;
        while (at_ < s_.size() && s_[at_] == ' ')
            ++at_;
        // Only spaces count as indentation; a tab right after the leading spaces is rejected,
        // while tabs after the first token are skipped as ordinary whitespace.
        if (at_ < s_.size() && s_[at_] == '\t')
            Fail("indent with spaces, not tabs");
        out.indent = static_cast<int>(at_);
        out.pos = Pos();
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                out.tokens.push_back(String());
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                out.tokens.push_back(Number());
            } else if (IsIdentStart(c)) {
                Token t{Tok::Ident, {}, 0, Pos(), {}};
                const size_t start = at_;
                while (at_ < s_.size() && IsIdentChar(s_[at_]))
                    ++at_;
                t.text = s_.substr(start, at_ - start);
                out.tokens.push_back(t);
            } else {
                out.tokens.push_back(Punct());
            }
        }
        return out;
    }

private:
    SourcePos Pos() const { return {line_, static_cast<int>(at_) + 1}; }
    [[noreturn]] void Fail(const std::string& message) const
    {
        throw CompileError(file_, line_, static_cast<int>(at_) + 1, message);
    }

    Token String()
    {
        Token t{Tok::String, {}, 0, Pos(), {}};
        ++at_;
        t.textPos = Pos();
        const size_t start = at_;
        while (at_ < s_.size() && s_[at_] != '"') {
            // A backslash skips the following byte, so \" does not close the string; the escape
            // stays in the token text for later stages.
            if (s_[at_] == '\\' && at_ + 1 < s_.size())
                ++at_;
            ++at_;
        }
        if (at_ >= s_.size()) {
            // Rewinds to the opening quote so the error column points at it rather than at the end
            // of the line.
            at_ = start - 1;
            Fail("string without its closing quote");
        }
        t.text = s_.substr(start, at_ - start);
        ++at_;
        return t;
    }

    Token Number()
    {
        Token t{Tok::Int, {}, 0, Pos(), {}};
        const size_t start = at_;
        int base = 10;
        if (s_[at_] == '0' && at_ + 1 < s_.size() && (s_[at_ + 1] == 'x' || s_[at_ + 1] == 'X')) {
            base = 16;
            at_ += 2;
        }
        int64_t value = 0;
        size_t digits = 0;
        while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[at_])));
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
            // In decimal the letters a to f pass isxdigit but are rejected here, which ends the
            // number.
            if (d >= base)
                break;
            value = value * base + d;
            // Accepts the whole unsigned 32-bit range: 0xFFFFFFFF passes, and 0x100000000 fails on
            // its ninth digit.
            if (value > 0xFFFFFFFFll) {
                at_ = start;
                Fail("number too large for 32 bits");
            }
            ++at_;
            ++digits;
        }
        // Catches a bare '0x' with no digits and a number that runs into letters or underscores,
        // such as '12ab'.
        if (digits == 0 || (at_ < s_.size() && IsIdentChar(s_[at_]))) {
            at_ = start;
            Fail("malformed number");
        }
        t.value = value;
        t.text = s_.substr(start, at_ - start);
        return t;
    }

    Token Punct()
    {
        // Two-character operators are tried first so that '<=' is not split into '<' and '='.
        static const char* kTwo[] = {"==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "%="};
        Token t{Tok::Punct, {}, 0, Pos(), {}};
        for (const char* two : kTwo) {
            if (s_.compare(at_, 2, two) == 0) {
                t.text = two;
                at_ += 2;
                return t;
            }
        }
        const char c = s_[at_];
        if (std::string(":,()[]=<>+-*/%.").find(c) == std::string::npos)
            Fail(std::string("unexpected character '") + c + "'");
        t.text = std::string(1, c);
        ++at_;
        return t;
    }

    const std::string& file_;
    const std::string& s_;
    int line_;
    size_t at_ = 0;
};

} // namespace

std::vector<SourceLine> LexSource(const std::string& file, const std::string& text)
{
    std::vector<SourceLine> lines;
    size_t start = 0;
    int number = 0;
    // A byte-order mark at the start is allowed and skipped.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    // Using <= lets a text that ends in a newline, or an empty text, still produce one final empty
    // line, which is then dropped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The count includes every physical line, blank or not, so errors report the line as it
        // appears in the file.
        ++number;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        SourceLine parsed = LineLexer(file, line, number).Run();
        if (!parsed.tokens.empty())
            lines.push_back(std::move(parsed));
        start = end + 1;
    }
    return lines;
}

} // namespace script
