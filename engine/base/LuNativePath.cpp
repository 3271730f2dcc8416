#include "engine/base/LuNativePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entry of folder whose name equals name ignoring the case of A-Z; empty when none. When
// several match, the one that sorts first wins, so the answer does not depend on the order in
// which the system lists the folder.
std::string FindEntryIgnoringCase(const std::string& folder, std::string_view name)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (dir == nullptr)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view entryName(entry->d_name);
        if (EqualsIgnoringAsciiCase(entryName, name) && (best.empty() || entryName < best))
            best = entryName;
    }
    return best;
}

std::string JoinComponent(const std::string& base, std::string_view component)
{
    if (base.empty())
        return std::string(component);
    if (base.back() == '/')
        return base + std::string(component);
    return base + "/" + std::string(component);
}

} // namespace

std::string LuNativeJoin(const std::string& folder, std::string_view entryName)
{
    std::string exact = JoinComponent(folder, entryName);
    if (PathExists(exact))
        return exact;
    std::string found = FindEntryIgnoringCase(folder, entryName);
    return found.empty() ? exact : JoinComponent(folder, found);
}

std::string LuNativePath(std::u16string_view enginePath)
{
    std::string path = LuUtf16ToUtf8(enginePath);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.empty() || PathExists(path))
        return path;

    bool absolute = path.front() == '/';
    bool trailingSlash = path.back() == '/';
    std::vector<std::string_view> components;
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty())
            components.push_back(part);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }

    std::string resolved = absolute ? "/" : "";
    bool folderExists = true;
    for (std::string_view component : components) {
        if (folderExists && component != "." && component != "..") {
            std::string joined = LuNativeJoin(resolved, component);
            folderExists = PathExists(joined);
            resolved = std::move(joined);
        } else {
            resolved = JoinComponent(resolved, component);
        }
    }
    if (trailingSlash && (resolved.empty() || resolved.back() != '/'))
        resolved.push_back('/');
    return resolved;
}

std::string LuNativePath(const LuStrW& enginePath)
{
    return LuNativePath(enginePath.View());
}

bool LuIsSafeEntryName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (c == '\\' || c == '/' || c == ':' || c == '\0')
            return false;
    }
    return true;
}

LuPathKind LuNativePathKind(const std::string& nativePath)
{
    struct stat info;
    if (nativePath.empty() || ::stat(nativePath.c_str(), &info) != 0)
        return LuPathKind::kMissing;
    return S_ISDIR(info.st_mode) ? LuPathKind::kDirectory : LuPathKind::kFile;
}
