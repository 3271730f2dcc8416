// A readable listing of a compiled script in which every byte of the file is accounted for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace script {

struct Disassembly {
    std::string text;
    // Byte ranges of the file that no section covers (listed in the text as well).
    std::vector<std::pair<uint32_t, uint32_t>> unaccounted;
    bool ok = true;  // false: the header is short or a section lies outside the file
};

Disassembly Disassemble(const std::vector<uint8_t>& file);

} // namespace script
