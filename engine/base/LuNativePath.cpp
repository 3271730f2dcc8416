#include "engine/base/LuNativePath.h"

#include <dirent.h>
#include <time.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

LuPathKind KindOf(const std::string& path)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return LuPathKind::kMissing;
    if (S_ISDIR(info.st_mode))
        return LuPathKind::kDirectory;
    return S_ISREG(info.st_mode) ? LuPathKind::kFile : LuPathKind::kOther;
}

bool PathExists(const std::string& path)
{
    return KindOf(path) != LuPathKind::kMissing;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A folder's entries by their upper-cased names. When several names differ only in case, the
// one that sorts first is kept, so the answer does not depend on the order of the listing.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec readAt {};
    std::unordered_map<std::string, std::string> byUpperName;
};

bool SameFolderState(const FolderListing& listing, const struct stat& info)
{
    return listing.device == info.st_dev && listing.inode == info.st_ino &&
           listing.modified.tv_sec == info.st_mtim.tv_sec && listing.modified.tv_nsec == info.st_mtim.tv_nsec;
}

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

bool ReadListing(const std::string& folder, const struct stat& info, FolderListing& listing)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (dir == nullptr)
        return false;
    listing = FolderListing{};
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &listing.readAt);
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string name(entry->d_name);
        auto [it, added] = listing.byUpperName.emplace(UpperAscii(name), name);
        if (!added && name < it->second)
            it->second = name;
    }
    return true;
}

// Folder times move in coarse steps, so a change made just after a listing was read may leave
// the time as it was; a listing read within a second of the folder's last change is therefore
// not trusted to prove a name absent.
bool MayMissRecentChanges(const FolderListing& listing)
{
    return listing.readAt.tv_sec - listing.modified.tv_sec <= 1;
}

// Listings of the folders in which names were looked up ignoring case, shared by all threads.
// A listing is read again when its folder changed (its modification time moves with every
// entry added, removed or renamed).
class ListingCache {
public:
    std::string Find(const std::string& folder, std::string_view name)
    {
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        std::lock_guard<std::mutex> lock(mutex_);
        FolderListing& listing = listings_[folder];
        if (!SameFolderState(listing, info) && !ReadListing(folder, info, listing)) {
            listings_.erase(folder);
            return {};
        }
        std::string upper = UpperAscii(name);
        auto found = listing.byUpperName.find(upper);
        if (found == listing.byUpperName.end() && MayMissRecentChanges(listing)) {
            if (!ReadListing(folder, info, listing)) {
                listings_.erase(folder);
                return {};
            }
            found = listing.byUpperName.find(upper);
        }
        std::string result = found != listing.byUpperName.end() ? found->second : std::string();
        if (listings_.size() > kMaxFolders)
            listings_.clear();
        return result;
    }

private:
    static constexpr size_t kMaxFolders = 256;
    std::mutex mutex_;
    std::unordered_map<std::string, FolderListing> listings_;
};

// The entry of folder whose name equals name ignoring the case of A-Z; empty when none.
std::string FindEntryIgnoringCase(const std::string& folder, std::string_view name)
{
    static ListingCache cache;
    return cache.Find(folder.empty() ? std::string(".") : folder, name);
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

std::string LuNativeJoin(const std::string& folder, std::string_view entryName, LuPathKind* kind)
{
    std::string exact = JoinComponent(folder, entryName);
    LuPathKind exactKind = KindOf(exact);
    if (exactKind == LuPathKind::kMissing) {
        std::string found = FindEntryIgnoringCase(folder, entryName);
        if (!found.empty()) {
            std::string path = JoinComponent(folder, found);
            if (kind != nullptr)
                *kind = KindOf(path);
            return path;
        }
    }
    if (kind != nullptr)
        *kind = exactKind;
    return exact;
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
    return KindOf(nativePath);
}
