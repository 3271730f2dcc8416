/*
 * Turns a set of script sources into one compiled file per script plus a scene table.
 * CompileProject parses every source and names each file after its path's stem. CollectNames then
 * checks project-wide names: script numbers, file names, characters, aliases, constants and scene
 * labels. Each script is then generated against those names and packed with a header, code, call
 * table, string table and content stamp. Scene labels become records in the scene table, whose
 * header also holds the largest section sizes seen. CompileFolder reads every source first and
 * writes output only after compiling succeeds.
 */
#include "script/ScriptCompiler.h"

#include "script/ScriptAst.h"
#include "script/ScriptCodeGen.h"
#include "script/ScriptFormat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace script {

namespace {

namespace fs = std::filesystem;

// Appends the low 16 bits of x, least significant byte first; higher bits are dropped.
void U16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

// Little-endian 32-bit append built from two U16 calls, low half first, so 0x12345678 becomes 78
// 56 34 12.
void U32(std::vector<uint8_t>& v, uint32_t x)
{
    U16(v, x & 0xFFFF);
    U16(v, x >> 16);
}

// Overwrites four bytes in place at offset at, little-endian; the caller must already have sized v
// past at + 3.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int k = 0; k < 4; ++k)
        v[at + k] = static_cast<uint8_t>(x >> (8 * k));
}

// FNV-1a: the stamp changes whenever the compiled contents change.
uint32_t Fnv(const std::vector<uint8_t>& bytes, uint32_t h = 2166136261u)
{
    for (uint8_t b : bytes)
        h = (h ^ b) * 16777619u;
    return h;
}

// The file name without folders or extension, so "story/day1/intro.lus" gives "intro".
std::string Stem(const std::string& path)
{
    return fs::path(path).stem().string();
}

// Reports a compile error at a source position; the message is later formatted by CompileError.
[[noreturn]] void FailAt(const std::string& path, SourcePos pos, const std::string& message)
{
    throw CompileError(path, pos.line, pos.column, message);
}

// Records a project-wide name. A second declaration is accepted only when its value compares
// equal; a differing one fails, naming the file of the earlier declaration. On success the name is
// remapped to the latest declaring file.
template <typename T>
void Declare(std::map<std::string, T>& table, std::map<std::string, std::string>& where, const std::string& path,
             const NamedValue& v, const T& value, const char* what)
{
    auto it = table.find(v.name);
    if (it != table.end() && !(it->second == value))
        FailAt(path, v.pos, std::string(what) + " '" + v.name + "' is already declared differently in " + where[v.name]);
    table[v.name] = value;
    where[v.name] = path;
}

// Gathers every name shared across files and rejects clashes on the first one found, in the order
// the files are given. The stored SourceFile pointers point into files, so the vector must not
// grow or move while the result is in use.
ProjectNames CollectNames(const std::vector<SourceFile>& files)
{
    ProjectNames names;
    std::map<std::string, std::string> where;
    std::map<int32_t, std::string> numbers;
    for (const SourceFile& f : files) {
        // Script numbers must be unique because each compiled file and the scene records are keyed
        // by number.
        if (numbers.count(f.number))
            FailAt(f.path, f.numberPos, "script " + std::to_string(f.number) + " is also " + numbers[f.number]);
        numbers[f.number] = f.path;
        if (names.files.count(f.stem))
            FailAt(f.path, f.numberPos, "another file is also named '" + f.stem + "'");
        names.files[f.stem] = &f;
        for (const NamedValue& v : f.characters)
            Declare(names.characters, where, f.path, v, v.text, "character");
        for (const NamedValue& v : f.aliases)
            Declare(names.aliases, where, f.path, v, v.text, "alias");
        for (const NamedValue& v : f.constants)
            Declare(names.constants, where, f.path, v, v.value, "constant");
        for (const LabelDecl& l : f.labels) {
            // Every label is listed with all the files that define it, duplicates included; only
            // scene labels must be unique project-wide.
            names.labelOwners[l.name].push_back(&f);
            if (!l.isScene)
                continue;
            if (names.sceneFiles.count(l.name))
                FailAt(f.path, l.pos, "scene '" + l.name + "' is also in " + names.sceneFiles[l.name]);
            names.sceneFiles[l.name] = f.path;
        }
    }
    // Checked after all files, since the alias and the constant may come from different files. The
    // position is the first line of the last file that declared the name, as no exact position is
    // kept.
    for (const auto& [name, storage] : names.aliases) {
        if (names.constants.count(name))
            FailAt(where[name], {1, 1}, "'" + name + "' is both an alias and a constant");
    }
    return names;
}

// Lays out one compiled script as the zeroed header followed by the code, call and string sections
// back to back. Each section's offset is therefore the previous offset plus its size. For example,
// with 100 bytes of code the calls start at kHeaderSize + 100.
std::vector<uint8_t> ScriptFile(int32_t number, const CompiledScript& s)
{
    std::vector<uint8_t> out(kHeaderSize, 0);
    std::memcpy(out.data(), "LUCNTSCR", 8);
    const uint32_t codeOffset = kHeaderSize;
    const uint32_t callOffset = codeOffset + static_cast<uint32_t>(s.code.size());
    const uint32_t stringOffset = callOffset + static_cast<uint32_t>(s.calls.size());
    Put32(out, kHdrNumber, static_cast<uint32_t>(number));
    Put32(out, kHdrCodeOffset, codeOffset);
    Put32(out, kHdrCodeSize, static_cast<uint32_t>(s.code.size()));
    Put32(out, kHdrLabelCount, s.labelCount);
    Put32(out, kHdrCallOffset, callOffset);
    Put32(out, kHdrCallSize, static_cast<uint32_t>(s.calls.size()));
    Put32(out, kHdrStringOffset, stringOffset);
    Put32(out, kHdrStringSize, static_cast<uint32_t>(s.strings.size()));
    Put32(out, kHdrStringCount, s.stringCount);
    out.insert(out.end(), s.code.begin(), s.code.end());
    out.insert(out.end(), s.calls.begin(), s.calls.end());
    out.insert(out.end(), s.strings.begin(), s.strings.end());
    // The stamp is hashed over the finished file while its own field is still zero, so any change
    // to code, calls, strings or header fields gives a new stamp.
    Put32(out, kHdrStamp, Fnv(out));
    return out;
}

// Packs two small numbers as decimal digits, so month 4, day 15 gives 415 and hour 13, minute 5
// gives 1305.
uint16_t Mmdd(int month, int day) { return static_cast<uint16_t>(month * 100 + day); }

// Appends one scene record. It holds a 16-bit record size, the script number, four zero bytes, the
// label's offset, then date, time, limit date and limit time, each packed with Mmdd or 0 when
// absent. The NUL-terminated scene name comes last.
void SceneRecord(std::vector<uint8_t>& data, const SourceFile& f, const LabelDecl& l, int32_t labelOffset)
{
    const size_t start = data.size();
    U16(data, 0);
    U32(data, static_cast<uint32_t>(f.number));
    U32(data, 0);
    U32(data, static_cast<uint32_t>(labelOffset));
    U16(data, l.date ? Mmdd(l.date->month, l.date->day) : 0);
    U16(data, l.date ? Mmdd(l.date->hour, l.date->minute) : 0);
    U16(data, l.limit ? Mmdd(l.limit->month, l.limit->day) : 0);
    U16(data, l.limit ? Mmdd(l.limit->hour, l.limit->minute) : 0);
    data.insert(data.end(), l.name.begin(), l.name.end());
    data.push_back(0);
    const size_t size = data.size() - start;
    // The size is only known after the name is appended, so it is patched into the first two bytes
    // that were reserved as zero.
    data[start] = static_cast<uint8_t>(size);
    data[start + 1] = static_cast<uint8_t>(size >> 8);
}

} // namespace

// Throws CompileError at the first problem; nothing is returned for a partial project.
CompiledProject CompileProject(const std::vector<SourceText>& sources)
{
    std::vector<SourceFile> files;
    // Parsed files must all be in place before CollectNames, which keeps pointers into this
    // vector.
    files.reserve(sources.size());
    for (const SourceText& src : sources) {
        files.push_back(ParseSource(src.path, src.text));
        files.back().stem = Stem(src.path);
    }
    const ProjectNames names = CollectNames(files);
    CompiledProject project;
    std::vector<uint8_t> scenes;
    // Largest code, call, string and slot sizes over all scripts, written into the scene table
    // header so the loader can cap each section it accepts.
    uint32_t sceneCount = 0, maxCode = 0, maxCalls = 0, maxStrings = 0, maxSlots = 0;
    for (const SourceFile& f : files) {
        const CompiledScript s = GenerateScript(f, names);
        maxCode = std::max<uint32_t>(maxCode, static_cast<uint32_t>(s.code.size()));
        maxCalls = std::max<uint32_t>(maxCalls, static_cast<uint32_t>(s.calls.size()));
        maxStrings = std::max<uint32_t>(maxStrings, static_cast<uint32_t>(s.strings.size()));
        maxSlots = std::max(maxSlots, s.stringCount);
        for (const LabelDecl& l : f.labels) {
            // Checked for every label, scene or not: a limit is only meaningful after a date.
            if (l.limit && !l.date)
                FailAt(f.path, l.pos, "a scene with a limit needs a date");
            if (l.isScene) {
                SceneRecord(scenes, f, l, s.labelOffsets.at(l.name));
                ++sceneCount;
            }
        }
        // Keyed by script number; CollectNames has already ensured the numbers are unique.
        project.scripts[f.number] = ScriptFile(f.number, s);
    }
    std::vector<uint8_t>& table = project.sceneTable;
    // The scene table header is the magic, the byte size of the records, the record count and the
    // four maxima, each 32-bit little-endian, followed by the records in file and label order.
    table.insert(table.end(), kSceneMagic, kSceneMagic + 4);
    U32(table, static_cast<uint32_t>(scenes.size()));
    U32(table, sceneCount);
    U32(table, maxCode);
    U32(table, maxCalls);
    U32(table, maxStrings);
    U32(table, maxSlots);
    table.insert(table.end(), scenes.begin(), scenes.end());
    return project;
}

namespace {

// Reads the whole file as bytes. Failing to open returns false, and reaching end of file counts as
// success.
bool ReadFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return static_cast<bool>(in) || in.eof();
}

// Writes to a ".tmp" file beside the target and renames it over the target only after a successful
// flush. A failed write therefore never replaces an existing file. The stream is closed by the
// inner scope before the rename.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

} // namespace

// Validates the source folder and gathers its .lus files. It compiles everything in memory before
// touching outDir, so parse or name errors leave the output folder untouched.
bool CompileFolder(const std::string& srcDir, const std::string& outDir, std::string& error)
{
    std::error_code ec;
    if (!fs::is_directory(srcDir, ec)) {
        error = srcDir + ": not a folder";
        return false;
    }
    std::vector<fs::path> paths;
    // increment(ec) is used instead of ++ so a folder that cannot be listed sets ec instead of
    // throwing; the loop stops at the first such error.
    for (fs::recursive_directory_iterator it(srcDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".lus")
            paths.push_back(it->path());
    }
    if (ec) {
        error = srcDir + ": " + ec.message();
        return false;
    }
    // Sorting by full path makes the order of scene records and the choice of the first reported
    // clash independent of directory listing order.
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        error = srcDir + ": no .lus files";
        return false;
    }
    std::vector<SourceText> sources;
    for (const fs::path& p : paths) {
        SourceText src{p.string(), {}};
        if (!ReadFile(p, src.text)) {
            error = p.string() + ": cannot be read";
            return false;
        }
        sources.push_back(std::move(src));
    }
    CompiledProject project;
    try {
        project = CompileProject(sources);
    } catch (const CompileError& e) {
        error = e.what();
        return false;
    }
    // The create error is ignored on purpose; the is_directory check that follows decides, which
    // also covers a folder that already existed.
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) {
        error = outDir + ": cannot create the folder";
        return false;
    }
    for (const auto& [number, bytes] : project.scripts) {
        if (!WriteFile(fs::path(outDir) / ScriptFileName(number), bytes)) {
            error = (fs::path(outDir) / ScriptFileName(number)).string() + ": cannot be written";
            return false;
        }
    }
    if (!WriteFile(fs::path(outDir) / "Scene.tbl", project.sceneTable)) {
        error = (fs::path(outDir) / "Scene.tbl").string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace script
