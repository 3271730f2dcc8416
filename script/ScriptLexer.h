// Story compiler: splits a source file into logical lines of tokens with their positions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace script {

// A compile error at file:line:column.
class CompileError : public std::runtime_error {
public:
    CompileError(const std::string& file, int line, int column, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message) {}
};

struct SourcePos {
    int line = 0;
    int column = 0;
};

enum class Tok { Ident, Int, String, Punct };

struct Token {
    Tok kind;
    std::string text;   // identifier, punctuation, or the raw text between the quotes (escapes kept)
    int64_t value = 0;  // integers
    SourcePos pos;
    SourcePos textPos;  // strings: where the text inside the quotes begins
};

struct SourceLine {
    int indent = 0;
    SourcePos pos;
    std::vector<Token> tokens;
};

// Tokenises a whole file. Blank and comment-only lines are left out.
std::vector<SourceLine> LexSource(const std::string& file, const std::string& text);

} // namespace script
