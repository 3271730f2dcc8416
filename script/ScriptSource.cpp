/*
 * Serves whole files from one folder. The constructor adds a trailing slash so folder and name
 * join into a path; an empty folder stays empty, so names resolve against the working directory.
 * Load refuses names with separators, ".", ".." and the empty name, and gives nothing when opening
 * or reading fails.
 */
#include "script/ScriptSource.h"

#include <cstdio>
#include <memory>

ScriptFolderSource::ScriptFolderSource(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

std::optional<std::vector<uint8_t>> ScriptFolderSource::Load(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        return std::nullopt;
    const std::string path = folder_ + name;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    // Reads in 64 KiB chunks until fread gives 0; ferror then tells a read error apart from the
    // end of the file.
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}
