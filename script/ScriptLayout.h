// Story compiler: turns author text into engine text and places line breaks so that it fits the message
// window (approximate glyph widths: full width for CJK, a fixed advance table for Latin).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace script {

struct TextAtom {
    enum Kind { Char, Value, Space, Line, Page } kind = Char;
    std::string out;          // what the engine string holds
    int width = 0;            // estimated pixels
    int bytes = 0;            // estimated bytes once the engine has expanded it
    bool breakable = false;   // CJK: a line may break before or after it
    bool noLineStart = false; // closing punctuation
};

struct TextValue {
    std::string code;  // "%v3", "%s0", "%r"
    bool isString = false;
};

// Resolves {name} inside text; throws the caller's error when the name is unknown.
using ValueResolver = std::function<TextValue(const std::string& name, int offset)>;
// Reports an error at a byte offset of the raw text.
using TextError = std::function<void(int offset, const std::string& message)>;

enum class TextMode {
    Message,  // shown through the engine's expansion: % and \ are escaped, {values} allowed
    Raw,      // stored as it is (string variables): no values, no breaks
};

std::vector<TextAtom> ParseText(const std::string& raw, TextMode mode, const ValueResolver& values,
                                const TextError& error);

struct LayoutLine {
    std::string out;
    int bytes = 0;
    bool pageBreakBefore = false;
};

inline constexpr int kLineWidth = 832;
inline constexpr int kLineBytes = 88;

// Breaks the atoms into lines of at most kLineWidth pixels and kLineBytes bytes: Latin text between
// words, CJK text between any two characters.
std::vector<LayoutLine> LayoutText(const std::vector<TextAtom>& atoms);

// The estimated width and displayed bytes of atoms laid on one line.
int TextWidth(const std::vector<TextAtom>& atoms);
int TextBytes(const std::vector<TextAtom>& atoms);
std::string TextOut(const std::vector<TextAtom>& atoms);

} // namespace script
