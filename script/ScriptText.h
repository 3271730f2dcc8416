// Message text rules: UTF-8 character lengths, cuts on character boundaries and the expansion of the
// value marks (%r, %vN, %sN) and escapes in script texts.
#pragma once

#include "save/TGameState.h"

#include <cstddef>
#include <string>

// The length of a character by its lead byte: 2 for 0xC0-0xDF, 3 for 0xE0-0xEF, 4-6 for 0xF0-0xFD,
// 1 for every other byte.
int Utf8Length(unsigned char lead);
// The longest prefix of at most maxBytes that ends on a whole character (a character cut by the end of
// the text counts as whole).
size_t Utf8Cut(const char* text, size_t length, size_t maxBytes);
std::string Utf8Truncate(const std::string& text, size_t maxBytes);

// Expands a script text for display: %r, %vN, %sN, removes other % marks, resolves backslash escapes
// (keeping the line mark \n and the page mark \p), drops TAB, CR and LF and 4- to 6-byte characters.
std::string ExpandText(const std::string& text, const TGameState& state);
