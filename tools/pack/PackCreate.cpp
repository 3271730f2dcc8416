// lucent-tool pack create: every file under a folder into one archive.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/pack/LuPackWriter.h"
#include "tools/pack/PackTool.h"

namespace fs = std::filesystem;

namespace {

// path is what gets read from disk; relative is used for the entry name, the sort and messages.
struct SourceFile {
    fs::path path;
    std::string relative; // UTF-8, "/" between folders
};

// Matching is exact and case-sensitive, and kind is left unchanged when no name matches.
bool ParseKind(const std::string& word, LuPackKindChoice& kind)
{
    static const std::pair<const char*, LuPackKindChoice> kKinds[] = {
        {"auto", LuPackKindChoice::kAuto},       {"stored", LuPackKindChoice::kStored},
        {"mariel", LuPackKindChoice::kMariel},   {"cocotte", LuPackKindChoice::kCocotte},
        {"complement", LuPackKindChoice::kComplement},
    };
    for (const auto& [name, value] : kKinds) {
        if (word == name) {
            kind = value;
            return true;
        }
    }
    return false;
}

bool CollectFiles(const fs::path& root, std::vector<SourceFile>& files)
{
    std::error_code ec;
    // The error_code overloads report folder errors through PackError instead of throwing.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        PackError("cannot read folder '" + root.string() + "': " + ec.message());
        return false;
    }
    // increment(ec) stores iteration errors, and they are checked at the top of each pass.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            PackError("cannot read folder '" + root.string() + "': " + ec.message());
            return false;
        }
        // Directories, and entries whose status cannot be read, are skipped. is_regular_file
        // follows links, so a link to a file is packed, while linked folders are not entered under
        // directory_options::none.
        if (it->is_regular_file(ec))
            files.push_back({it->path(), it->path().lexically_relative(root).generic_string()});
    }
    // Sorted names make the archive the same whatever order the folder lists them in.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.relative < b.relative; });
    return true;
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // assign replaces the buffer's contents, so one vector can be reused for every file.
    data.assign(std::istreambuf_iterator<char>(in), {});
    // Only badbit counts as failure; reaching the end of the file sets eofbit and failbit
    // normally.
    return !in.bad();
}

uint64_t FileTimeOf(const fs::path& path)
{
    struct stat st;
    // A failed stat gives time 0 rather than stopping the pack.
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return PackFileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

} // namespace

int PackCreate(int argc, char** argv)
{
    std::vector<std::string> positional;
    LuPackKindChoice kind = LuPackKindChoice::kAuto;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Accepts both "--kind X" and "--kind=X"; substr(7) turns "--kind=cocotte" into "cocotte".
        // The last --kind given wins.
        if (arg == "--kind" || arg.rfind("--kind=", 0) == 0) {
            std::string word;
            if (arg == "--kind") {
                if (i + 1 >= argc) {
                    PackError("--kind needs a value: auto, stored, mariel, cocotte or complement");
                    return 2;
                }
                // The value is consumed here, so it is not taken as a positional argument.
                word = argv[++i];
            } else {
                word = arg.substr(7);
            }
            if (!ParseKind(word, kind)) {
                PackError("unknown kind '" + word + "' (auto, stored, mariel, cocotte or complement)");
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            PackError("unknown option '" + arg + "'");
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        PackError("usage: lucent-tool pack create ARCHIVE DIR [--kind auto|stored|mariel|cocotte|complement]");
        return 2;
    }
    const std::string& archive = positional[0];
    const fs::path root = positional[1];
    std::error_code ec;
    // An error checking the path also gives false and is reported as not a folder.
    if (!fs::is_directory(root, ec)) {
        PackError("'" + root.string() + "' is not a folder");
        return 1;
    }
    std::vector<SourceFile> files;
    if (!CollectFiles(root, files))
        return 1;

    LuPackWriter writer;
    PackProgress progress;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < files.size(); ++i) {
        const SourceFile& f = files[i];
        progress.Show(i, files.size(), f.relative);
        std::string name;
        // Each failure path ends the progress display before printing its error.
        if (!PackEntryNameFromPath(f.relative, name)) {
            progress.Done();
            PackError("'" + f.relative + "': the name has characters outside code page 936");
            return 1;
        }
        if (!ReadWhole(f.path, data)) {
            progress.Done();
            PackError("cannot read '" + f.path.string() + "'");
            return 1;
        }
        std::string error;
        // The chosen kind applies to every file, and each file's modification time comes from
        // stat.
        if (!writer.Add(name, data.data(), data.size(), kind, FileTimeOf(f.path), error)) {
            progress.Done();
            PackError("'" + f.relative + "': " + error);
            return 1;
        }
    }
    progress.Done();
    std::string error;
    // The archive is written only after every file is added, so a failure above writes nothing to
    // ARCHIVE.
    if (!writer.WriteFile(archive, error)) {
        PackError("'" + archive + "': " + error);
        return 1;
    }
    return 0;
}
