/*
 * Produces a text listing of a compiled script file and a record of the bytes nothing explains. A
 * Lister walks the fixed header, then the code, call and string sections found through the header
 * offsets. It prints each label block, instruction and record, marking every section it accepts in
 * a per-byte coverage map. Each run left uncovered at the end is reported as unaccounted. Damaged
 * contents are shown as raw bytes instead of stopping the listing, and a section lying outside the
 * file only clears the ok flag.
 */
#include "script/ScriptDisasm.h"

#include "script/ScriptFormat.h"

#include <cstdio>
#include <sstream>

namespace script {

namespace {

// Zero-padded hex with a 0x prefix, at least width digits: Hex(0x48) gives "0x0048", Hex(0x48, 8)
// gives "0x00000048".
std::string Hex(uint32_t v, int width = 4)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*x", width, v);
    return buf;
}

// Space-separated two-digit hex bytes; buf holds one separator, two digits and the terminator.
std::string Bytes(const uint8_t* p, size_t n)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? " " : "", p[i]);
        out += buf;
    }
    return out;
}

// A quoted text with control bytes, quotes and backslashes escaped; other bytes as they are (UTF-8).
std::string Quote(const char* text, size_t n)
{
    // Control bytes become \xNN, so a byte 0x0a prints as \x0a, and a quote prints as \".
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Holds the file by reference, so the vector must outlive the Lister; covered_ has one flag per
// file byte.
class Lister {
public:
    explicit Lister(const std::vector<uint8_t>& f) : f_(f), covered_(f.size(), false) {}

    Disassembly Run()
    {
        Disassembly d;
        out_ << "; " << f_.size() << " bytes\n";
        // A file too short for the header is listed as one error and fully covered, so Gaps
        // reports nothing more for it.
        if (f_.size() < static_cast<size_t>(kHeaderSize)) {
            out_ << "error: shorter than the 64-byte header\n";
            d.ok = false;
            Cover(0, static_cast<uint32_t>(f_.size()));
        } else {
            // Each section runs before d.ok is tested, so a failing section never hides the
            // listing of the later ones.
            d.ok = Header() && d.ok;
            d.ok = CodeSection() && d.ok;
            d.ok = CallSection() && d.ok;
            d.ok = StringSection() && d.ok;
        }
        Gaps(d);
        d.text = out_.str();
        return d;
    }

private:
    uint32_t U32(uint32_t at) const { return ReadU32(&f_[at]); }
    // Marks bytes as explained, clipping at the file end so a range running past it is safe to
    // pass.
    void Cover(uint32_t at, uint32_t n)
    {
        for (uint32_t i = 0; i < n && at + i < covered_.size(); ++i)
            covered_[at + i] = true;
    }
    // Written as a subtraction so offset + size cannot overflow 32 bits; an empty range at the
    // very end still counts as inside.
    bool Inside(uint32_t offset, uint32_t size) const
    {
        return offset <= f_.size() && size <= f_.size() - offset;
    }

    // Always succeeds because Run has already checked the file holds a full header; the free
    // ranges are dumped raw so unexpected bytes in them stay visible.
    bool Header()
    {
        Cover(0, kHeaderSize);
        out_ << "header " << Hex(0) << "-" << Hex(kHeaderSize - 1) << "\n";
        out_ << "  free     0-7    " << Bytes(&f_[0], 8) << "  " << Quote(reinterpret_cast<const char*>(&f_[0]), 8) << "\n";
        out_ << "  number   " << U32(kHdrNumber) << "\n";
        out_ << "  stamp    " << Hex(U32(kHdrStamp), 8) << "\n";
        out_ << "  free     16-27  " << Bytes(&f_[16], 12) << "\n";
        out_ << "  code     offset " << U32(kHdrCodeOffset) << " size " << U32(kHdrCodeSize) << " labels "
             << U32(kHdrLabelCount) << "\n";
        out_ << "  calls    offset " << U32(kHdrCallOffset) << " size " << U32(kHdrCallSize) << "\n";
        out_ << "  free     48-51  " << Bytes(&f_[48], 4) << "\n";
        out_ << "  strings  offset " << U32(kHdrStringOffset) << " size " << U32(kHdrStringSize) << " count "
             << U32(kHdrStringCount) << "\n";
        return true;
    }

    // Lists the label blocks inside the code section. Offsets printed here are relative to the
    // section start, not the file. At most the header's label count is walked, and bytes after the
    // last block are shown raw.
    bool CodeSection()
    {
        const uint32_t base = U32(kHdrCodeOffset), size = U32(kHdrCodeSize);
        if (!Inside(base, size)) {
            out_ << "error: the code block lies outside the file\n";
            return false;
        }
        out_ << "code " << Hex(base) << "-" << Hex(base + size) << "\n";
        Cover(base, size);
        const uint8_t* code = &f_[base];
        uint32_t at = 0;
        for (uint32_t n = 0; n < U32(kHdrLabelCount) && at < size; ++n) {
            if (size - at < static_cast<uint32_t>(kLabelHeader)) {
                out_ << "  " << Hex(at) << "  bytes " << Bytes(code + at, size - at) << "  ; not a label block\n";
                return true;
            }
            const uint32_t blockSize = ReadU32(code + at);
            const uint16_t nameField = ReadU16(code + at + 4);
            // A block size that is too small or runs past the section is not trusted: the rest of
            // the section is then treated as this block.
            const uint32_t end = blockSize >= static_cast<uint32_t>(kLabelHeader) && blockSize <= size - at ? at + blockSize : size;
            // Instructions start after the label header and name field, clipped to the block end;
            // the name itself ends at its first NUL within that field.
            const uint32_t nameEnd = std::min<uint32_t>(end, at + kLabelHeader + nameField);
            const char* name = reinterpret_cast<const char*>(code + at + kLabelHeader);
            const size_t nameLength = strnlen(name, nameEnd - (at + kLabelHeader));
            out_ << "label " << Quote(name, nameLength) << " block " << Hex(at) << " size " << blockSize
                 << " name-field " << nameField << " free " << Bytes(code + at + 6, 4) << " entry " << Hex(nameEnd) << "\n";
            // Bytes between the name's terminator and the end of the name field are shown so
            // padding is not silently skipped.
            if (nameLength + 1 < nameEnd - (at + kLabelHeader))
                out_ << "  padding " << Bytes(code + at + kLabelHeader + nameLength + 1,
                                              nameEnd - (at + kLabelHeader) - nameLength - 1) << "\n";
            Instructions(code, nameEnd, end);
            at = end;
        }
        if (at < size)
            out_ << "  " << Hex(at) << "  bytes " << Bytes(code + at, size - at) << "  ; after the last label block\n";
        return true;
    }

    // Decodes instructions from at up to end. A trailing single byte, or an instruction whose
    // length runs past end, is dumped raw and ends the block.
    void Instructions(const uint8_t* code, uint32_t at, uint32_t end)
    {
        while (at < end) {
            if (end - at < 2) {
                out_ << "  " << Hex(at) << "  bytes " << Bytes(code + at, end - at) << "\n";
                return;
            }
            const uint16_t op = ReadU16(code + at);
            const uint32_t length = static_cast<uint32_t>(InstructionLength(op));
            if (length > end - at) {
                out_ << "  " << Hex(at) << "  bytes " << Bytes(code + at, end - at) << "  ; cut instruction\n";
                return;
            }
            out_ << "  " << Hex(at) << "  ";
            if (op >= kCommandBase && op < kCommandBase + kCommandCount) {
                out_ << Command(op - kCommandBase).name;
            } else if (const char* name = InstructionName(op)) {
                out_ << name;
                if (HasOperand(op)) {
                    // Only kPush shows its operand as a plain value; every other operand is a
                    // displacement from the instruction's own offset. For example, at 0x0020 an
                    // operand of -8 prints "-8 -> 0x0018".
                    const int32_t v = ReadI32(code + at + 2);
                    if (op == kPush)
                        out_ << " " << v;
                    else
                        out_ << " " << (v >= 0 ? "+" : "") << v << " -> " << Hex(static_cast<uint32_t>(static_cast<int64_t>(at) + v));
                }
            } else {
                out_ << "?? " << Hex(op);
            }
            out_ << "\n";
            at += length;
        }
    }

    // Each call record is a 16-bit size, a 16-bit kind and a body. A local call's body is a label
    // block offset; other kinds carry NUL-terminated text. An empty table is skipped without a
    // range check.
    bool CallSection()
    {
        const uint32_t base = U32(kHdrCallOffset), size = U32(kHdrCallSize);
        if (size == 0)
            return true;
        if (!Inside(base, size)) {
            out_ << "error: the call table lies outside the file\n";
            return false;
        }
        out_ << "calls " << Hex(base) << "-" << Hex(base + size) << "\n";
        Cover(base, size);
        const uint8_t* t = &f_[base];
        uint32_t at = 0;
        while (at < size) {
            const uint32_t left = size - at;
            const uint16_t recordSize = left >= 2 ? ReadU16(t + at) : 0;
            // A record must hold at least its size and kind and fit in what is left; otherwise the
            // remainder is dumped raw and the walk stops.
            if (left < 4 || recordSize < 4 || recordSize > left) {
                out_ << "  " << Hex(at) << "  bytes " << Bytes(t + at, left) << "\n";
                return true;
            }
            const uint16_t kind = ReadU16(t + at + 2);
            out_ << "  " << Hex(at) << "  ";
            if (kind == kCallLocal && recordSize >= 8) {
                out_ << "local -> label block " << ReadI32(t + at + 4);
                if (recordSize > 8)
                    out_ << "  bytes " << Bytes(t + at + 8, recordSize - 8);
            } else {
                const char* text = reinterpret_cast<const char*>(t + at + 4);
                const size_t n = strnlen(text, recordSize - 4);
                out_ << (kind == kCallFar ? "far " : kind == kCallScene ? "scene " : "kind " + std::to_string(kind) + " ")
                     << Quote(text, n);
                // Bytes after the terminator inside the record are shown; a name that fills the
                // record without a NUL is flagged.
                if (n + 1 < static_cast<size_t>(recordSize - 4))
                    out_ << "  bytes " << Bytes(t + at + 4 + n + 1, recordSize - 4 - n - 1);
                else if (n + 1 > static_cast<size_t>(recordSize - 4))
                    out_ << "  ; no terminator";
            }
            out_ << "\n";
            at += recordSize;
        }
        return true;
    }

    // Each string record is a 16-bit size followed by NUL-terminated text. Numbering starts at 1
    // to match the string references scripts use.
    bool StringSection()
    {
        const uint32_t base = U32(kHdrStringOffset), size = U32(kHdrStringSize);
        if (size == 0)
            return true;
        if (!Inside(base, size)) {
            out_ << "error: the string table lies outside the file\n";
            return false;
        }
        out_ << "strings " << Hex(base) << "-" << Hex(base + size) << "\n";
        Cover(base, size);
        const uint8_t* t = &f_[base];
        uint32_t at = 0;
        for (uint32_t index = 1; at < size; ++index) {
            const uint32_t left = size - at;
            const uint16_t recordSize = left >= 2 ? ReadU16(t + at) : 0;
            // A size below 3 cannot hold the size field plus a terminator, so anything smaller or
            // overlong ends the walk with a raw dump.
            if (recordSize < 3 || recordSize > left) {
                out_ << "  " << Hex(at) << "  bytes " << Bytes(t + at, left) << "\n";
                return true;
            }
            const char* text = reinterpret_cast<const char*>(t + at + 2);
            const size_t n = strnlen(text, recordSize - 2);
            out_ << "  " << index << " " << Hex(at) << "  " << Quote(text, n);
            if (n + 1 < static_cast<size_t>(recordSize - 2))
                out_ << "  bytes " << Bytes(t + at + 2 + n + 1, recordSize - 2 - n - 1);
            else if (n + 1 > static_cast<size_t>(recordSize - 2))
                out_ << "  ; no terminator";
            out_ << "\n";
            at += recordSize;
        }
        return true;
    }

    // Reports each maximal uncovered run as a half-open range [i, j). For example, a header ending
    // at 0x40 and code starting at 0x48 give "unaccounted 0x0040-0x0048".
    void Gaps(Disassembly& d)
    {
        uint32_t i = 0;
        while (i < covered_.size()) {
            if (covered_[i]) {
                ++i;
                continue;
            }
            uint32_t j = i;
            while (j < covered_.size() && !covered_[j])
                ++j;
            d.unaccounted.push_back({i, j});
            out_ << "unaccounted " << Hex(i) << "-" << Hex(j) << "  " << Bytes(&f_[i], j - i) << "\n";
            i = j;
        }
    }

    const std::vector<uint8_t>& f_;
    std::vector<bool> covered_;
    std::ostringstream out_;
};

} // namespace

Disassembly Disassemble(const std::vector<uint8_t>& file) { return Lister(file).Run(); }

} // namespace script
