/*
 * Serves named game files from one or two pack archives or one or two folders, the first source
 * winning when both hold a name. Each mount call unmounts first, so one kind is active at a time.
 * Open hands out a stream and Load a whole file in memory; while a report callback is set, each is
 * recorded with its call site until Close or CloseLoaded, and records still present at destruction
 * are reported as NotClose. FindFirst and then repeated FindNext calls enumerate names matching a
 * wildcard: packs by entry index, folders through a sorted snapshot of the first folder.
 */
#include "engine/base/LuFileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "engine/base/LuFileStream.h"
#include "engine/base/LuNativePath.h"
#include "engine/base/LuObjectRegistry.h"
#include "engine/base/LuWildcard.h"

namespace {

bool IsAscii(std::string_view text)
{
    // ASCII names skip the code-page conversion in SafeUtf8Name.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-8 form of a narrow name when it is safe to look up inside a folder; empty otherwise
// (including names that are not valid code-page text, such as one ending in a lead byte).
std::string SafeUtf8Name(const LuStrA& name)
{
    std::string utf8;
    if (IsAscii(name.View())) {
        utf8 = name.Str();
    } else {
        std::u16string wide;
        if (!LuNarrowToWide(kLuCodePageAnsi, name.View(), wide))
            return {};
        utf8 = LuUtf16ToUtf8(wide);
    }
    // The converted name must also pass LuIsSafeEntryName; LocateInFolders treats the empty result
    // as not found.
    return LuIsSafeEntryName(utf8) ? utf8 : std::string();
}

LuStrW WithTrailingBackslash(const LuStrW& path)
{
    // An empty path stays empty, so an unused second folder is never searched; "data" becomes
    // "data\".
    if (path.IsEmpty())
        return path;
    char16_t last = path.View().back();
    if (last == u'\\' || last == u'/')
        return path;
    return path + u"\\";
}

// A folder entry's name in code page 936, or empty when it has no such form.
LuStrA NarrowEntryName(const char* utf8)
{
    std::u16string wide;
    // Names that fail either conversion come back empty, and CollectFolderNames skips them.
    if (!LuUtf8ToUtf16(utf8, wide))
        return {};
    std::string narrow;
    if (!LuWideToNarrow(kLuCodePageAnsi, wide, narrow))
        return {};
    return LuStrA(std::string_view(narrow));
}

std::string UpperAscii(std::string_view text)
{
    // Used only as a sort key in CollectFolderNames; bytes outside a to z are left alone.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return out;
}

// Why a file named as a pack archive could not be mounted: what the path is, or why it did not
// open; empty when it is a regular file that opens.
std::string PackFileProblem(const std::string& nativePath)
{
    // The path's kind is checked before opening, so the message says what the path is rather than
    // only that the open failed.
    switch (LuNativePathKind(nativePath)) {
    case LuPathKind::kMissing: return "not found";
    case LuPathKind::kDirectory: return "a folder, not a pack archive";
    case LuPathKind::kOther: return "not a regular file (a named pipe, a device or a socket)";
    case LuPathKind::kFile: break;
    }
    LuWinFileStream file;
    if (!file.OpenNative(nativePath, LuWinFileStream::kRead))
        return "cannot be opened: " + std::error_code(errno, std::generic_category()).message();
    return {};
}

} // namespace

LuFileSystem::~LuFileSystem()
{
    // Unclosed streams are reported before the sources are released.
    ReportUnclosed();
    Unmount();
}

bool LuFileSystem::MountPack(const LuStrW& path)
{
    return MountPacks(path, LuStrW());
}

bool LuFileSystem::MountPacks(const LuStrW& path1, const LuStrW& path2)
{
    // Unmounting first means a failed mount leaves nothing mounted, with mountError_ saying why.
    Unmount();
    mountError_.clear();
    LuPackFactory factory = LuGetPackFactory();
    if (factory == nullptr) {
        mountError_ = "pack archives cannot be read (no archive reader is installed)";
        return false;
    }
    std::string native1 = LuNativePath(path1);
    std::string native2 = path2.IsEmpty() ? std::string() : LuNativePath(path2);
    // Both files are checked before either is opened, so mountError_ names the first path with a
    // problem.
    if (!CheckPackFile(path1, native1) || (!path2.IsEmpty() && !CheckPackFile(path2, native2)))
        return false;
    std::unique_ptr<LuPackSource> pack1 = factory();
    if (pack1 == nullptr || !pack1->Open(native1))
        return PackDamaged(path1);
    // A second reader is made even without path2; left unopened, it never answers Locate, which
    // tests IsOpen.
    std::unique_ptr<LuPackSource> pack2 = factory();
    if (pack2 == nullptr || (!path2.IsEmpty() && !pack2->Open(native2)))
        return PackDamaged(path2);
    // Members change only after both opens succeed.
    pack1_ = std::move(pack1);
    pack2_ = std::move(pack2);
    mounted_ = true;
    return true;
}

bool LuFileSystem::CheckPackFile(const LuStrW& path, const std::string& nativePath)
{
    std::string problem = PackFileProblem(nativePath);
    if (problem.empty())
        return true;
    mountError_ = path.ToUtf8() + ": " + problem;
    return false;
}

bool LuFileSystem::PackDamaged(const LuStrW& path)
{
    mountError_ = path.ToUtf8() + ": damaged or not a pack archive (its header or directory do not fit the file)";
    return false;
}

bool LuFileSystem::MountFolder(const LuStrW& path)
{
    return MountFolders(path, LuStrW());
}

bool LuFileSystem::MountFolders(const LuStrW& path1, const LuStrW& path2)
{
    Unmount();
    folder1_ = WithTrailingBackslash(path1);
    folder2_ = WithTrailingBackslash(path2);
    nativeFolder1_ = LuNativePath(folder1_);
    nativeFolder2_ = LuNativePath(folder2_);
    // This never fails; the folders are not checked until a file is looked up.
    mounted_ = true;
    return true;
}

void LuFileSystem::Unmount()
{
    EndFind();
    // -1 stops any pack enumeration in progress.
    findIndex_ = -1;
    pack1_.reset();
    pack2_.reset();
    folder1_ = LuStrW();
    folder2_ = LuStrW();
    nativeFolder1_.clear();
    nativeFolder2_.clear();
    mounted_ = false;
}

std::string LuFileSystem::FolderFilePath(int32_t source, const std::string& utf8Name) const
{
    const std::string& folder = source == 1 ? nativeFolder1_ : nativeFolder2_;
    LuPathKind kind = LuPathKind::kMissing;
    std::string path = LuNativeJoin(folder, utf8Name, &kind);
    // Only a regular file counts; a folder or a missing entry gives an empty path.
    return kind == LuPathKind::kFile ? path : std::string();
}

int32_t LuFileSystem::LocateInFolders(const LuStrA& name, std::string* path) const
{
    std::string utf8 = SafeUtf8Name(name);
    if (utf8.empty())
        return 0;
    std::string found = FolderFilePath(1, utf8);
    int32_t source = 1;
    // The second folder is searched only when the first lacks the file, so the first wins when
    // both have it.
    if (found.empty() && !folder2_.IsEmpty()) {
        found = FolderFilePath(2, utf8);
        source = 2;
    }
    if (found.empty())
        return 0;
    if (path != nullptr)
        *path = std::move(found);
    return source;
}

int32_t LuFileSystem::Locate(const LuStrA& name)
{
    if (!mounted_)
        return 0;
    if (pack1_ != nullptr) {
        // Pack lookups use the name as given, with no code-page conversion or entry-name check;
        // the second pack answers only when the first lacks the name.
        std::string key = name.Str();
        if (pack1_->IsOpen() && pack1_->Contains(key))
            return 1;
        if (pack2_ != nullptr && pack2_->IsOpen() && pack2_->Contains(key))
            return 2;
        return 0;
    }
    return LocateInFolders(name, nullptr);
}

std::unique_ptr<LuStream> LuFileSystem::OpenStream(const LuStrA& name)
{
    if (!mounted_)
        return nullptr;
    std::unique_ptr<LuStream> stream;
    if (pack1_ != nullptr) {
        int32_t source = Locate(name);
        if (source == 0)
            return nullptr;
        // Source 2 comes back only when pack2_ is open, so the chosen reader is never an unopened
        // one.
        stream = (source == 1 ? pack1_ : pack2_)->OpenEntry(name.Str());
    } else {
        std::string path;
        if (LocateInFolders(name, &path) == 0)
            return nullptr;
        auto file = std::make_unique<LuWinFileStream>();
        // A failed open leaves the stream closed, and the IsOpen test below turns that into null.
        file->OpenNative(path, LuWinFileStream::kRead);
        stream = std::move(file);
    }
    if (stream == nullptr || !stream->IsOpen())
        return nullptr;
    return stream;
}

__attribute__((noinline)) std::unique_ptr<LuStream> LuFileSystem::Open(const LuStrA& name)
{
    // noinline keeps __builtin_return_address(0) pointing into Open's caller; the call site is
    // taken only when reports are on.
    uintptr_t caller = reportCallback_ != nullptr ? LuCallSite(__builtin_return_address(0)) : 0;
    std::unique_ptr<LuStream> stream = OpenStream(name);
    if (reportCallback_ != nullptr) {
        // Streams are tracked only while a report callback is set; Close then finds no record and
        // simply frees the stream.
        if (stream != nullptr)
            Track(stream.get(), caller, name);
        else
            ReportFailure("FileOpenErr", caller, name);
    }
    return stream;
}

void LuFileSystem::Close(std::unique_ptr<LuStream>& stream)
{
    if (stream == nullptr)
        return;
    Untrack(stream.get());
    stream.reset();
}

std::unique_ptr<LuMemoryStream> LuFileSystem::LoadStream(const LuStrA& name)
{
    if (!mounted_)
        return nullptr;
    if (pack1_ != nullptr) {
        int32_t source = Locate(name);
        if (source == 0)
            return nullptr;
        return (source == 1 ? pack1_ : pack2_)->LoadEntry(name.Str());
    }
    std::string path;
    if (LocateInFolders(name, &path) == 0)
        return nullptr;
    LuWinFileStream file;
    if (!file.OpenNative(path, LuWinFileStream::kRead))
        return nullptr;
    int64_t size = file.GetSize();
    auto memory = std::make_unique<LuMemoryStream>();
    // A size the memory stream cannot take gives null.
    if (!memory->SetSize(size))
        return nullptr;
    // A short read throws rather than handing out a partial file.
    if (size > 0 && file.Read(memory->Data(), static_cast<int32_t>(size)) != size)
        throw std::runtime_error("Read Error");
    return memory;
}

__attribute__((noinline)) std::unique_ptr<LuMemoryStream> LuFileSystem::Load(const LuStrA& name)
{
    uintptr_t caller = reportCallback_ != nullptr ? LuCallSite(__builtin_return_address(0)) : 0;
    std::unique_ptr<LuMemoryStream> stream = LoadStream(name);
    // The stream is rewound so the reader starts at offset 0, whichever source produced it.
    if (stream != nullptr)
        stream->Rewind();
    if (reportCallback_ != nullptr) {
        if (stream != nullptr)
            Track(stream.get(), caller, name);
        else
            ReportFailure("FileLoadErr", caller, name);
    }
    return stream;
}

void LuFileSystem::CloseLoaded(std::unique_ptr<LuMemoryStream>& stream)
{
    if (stream == nullptr)
        return;
    Untrack(stream.get());
    stream.reset();
}

void LuFileSystem::FindFirst(const LuStrA& pattern)
{
    findPattern_ = pattern;
    EndFind();
    // Pack mode enumerates by entry index from 0. Folder mode uses -1 and relies on findActive_,
    // which EndFind has just cleared.
    findIndex_ = pack1_ != nullptr ? 0 : -1;
}

bool LuFileSystem::FindNext(LuStrA& name)
{
    // Before any FindFirst the pattern is empty, so nothing is found.
    if (!mounted_ || findPattern_.IsEmpty())
        return false;
    return pack1_ != nullptr ? FindNextInPack(name) : FindNextInFolder(name);
}

bool LuFileSystem::FindNextInPack(LuStrA& name)
{
    if (findIndex_ < 0 || !pack1_->IsOpen())
        return false;
    int32_t count = pack1_->EntryCount();
    std::string entry;
    while (findIndex_ < count) {
        // The index advances before the test, so the next call resumes after the match.
        int32_t index = findIndex_++;
        if (!pack1_->EntryName(index, entry) || entry.empty())
            continue;
        // The pattern is matched as given; only folder listing widens "*.*".
        if (LuWildcardMatch(findPattern_.View(), entry)) {
            name = LuStrA(std::string_view(entry));
            return true;
        }
    }
    // It stays exhausted until FindFirst resets it.
    findIndex_ = -1;
    return false;
}

bool LuFileSystem::FindNextInFolder(LuStrA& name)
{
    if (!findActive_) {
        findActive_ = true;
        findNames_.clear();
        findNext_ = 0;
        // The folder is read once and listed in a fixed order (by upper-cased name), so the
        // enumeration does not depend on the order the system keeps entries in.
        CollectFolderNames(findNames_);
    }
    if (findNext_ < findNames_.size()) {
        name = findNames_[findNext_++];
        return true;
    }
    // Ending clears findActive_, so a FindNext after this false answer reads the folder again and
    // lists it from the start.
    EndFind();
    return false;
}

void LuFileSystem::CollectFolderNames(std::vector<LuStrA>& names) const
{
    struct DirCloser {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    // Only the first folder is listed, even when a second is mounted.
    const std::string& folder = nativeFolder1_;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (dir == nullptr)
        return;
    // "*.*" names every file, with or without a dot, as folder listings always have.
    std::string_view pattern = findPattern_.View() == "*.*" ? std::string_view("*") : findPattern_.View();
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        std::string path = folder.empty() ? std::string(entryName) : folder + std::string(entryName);
        // Anything but a regular file is left out.
        if (LuNativePathKind(path) != LuPathKind::kFile)
            continue;
        LuStrA narrow = NarrowEntryName(entry->d_name);
        // The match is made on the narrow name the caller will see.
        if (!narrow.IsEmpty() && LuWildcardMatch(pattern, narrow.View()))
            names.push_back(narrow);
    }
    std::sort(names.begin(), names.end(), [](const LuStrA& a, const LuStrA& b) {
        std::string ua = UpperAscii(a.View());
        std::string ub = UpperAscii(b.View());
        // The upper-cased comparison comes first, with LuStrA's own order only breaking ties. So
        // "b.dat" and "A.dat" sort as "A.dat", "b.dat", because "A.DAT" sorts before "B.DAT".
        return ua != ub ? ua < ub : a < b;
    });
}

void LuFileSystem::EndFind()
{
    findActive_ = false;
    findNames_.clear();
    findNext_ = 0;
}

void LuFileSystem::SetReportCallback(const LuReportCallback* callback)
{
    // A clone is kept; null clears it, after which Open and Load track and report nothing.
    reportCallback_ = callback != nullptr ? callback->Clone() : nullptr;
}

void LuFileSystem::Track(const void* stream, uintptr_t callerId, const LuStrA& name)
{
    // The name is kept only when keepNames_ is set, so that NotClose reports can name the file.
    openRecords_.push_back(OpenRecord{stream, callerId, keepNames_ ? name : LuStrA()});
}

void LuFileSystem::Untrack(const void* stream)
{
    auto found = std::find_if(openRecords_.begin(), openRecords_.end(),
                              [stream](const OpenRecord& record) { return record.stream == stream; });
    // Only the first matching record goes; an unknown pointer is ignored.
    if (found != openRecords_.end())
        openRecords_.erase(found);
}

void LuFileSystem::ReportFailure(const char* what, uintptr_t callerId, const LuStrA& name)
{
    LuStrA text(what);
    text.Append(" Call(").Append(LuCodeAddressText(callerId)).Append(")");
    // The text reads like "FileOpenErr Call(address) [name]".
    text.Append(" [").Append(name).Append("]");
    Report(text);
}

void LuFileSystem::Report(const LuStrA& text)
{
    if (reportCallback_ != nullptr)
        reportCallback_->Invoke(text);
}

void LuFileSystem::ReportUnclosed()
{
    while (!openRecords_.empty()) {
        OpenRecord record = openRecords_.back();
        // Each record is popped before reporting, so a throwing callback cannot make the loop see
        // the same record again.
        openRecords_.pop_back();
        LuStrA text("NotClose");
        if (!record.name.IsEmpty())
            text.Append("[").Append(record.name).Append("]");
        // The stream's own address follows the optional name, then the opening call site.
        text.Append(" ").Append(LuCodeAddressText(reinterpret_cast<uintptr_t>(record.stream)));
        text.Append(":Call(").Append(LuCodeAddressText(record.callerId)).Append(")");
        try {
            Report(text);
        } catch (const std::exception&) {
            // The record is dropped either way; the remaining ones are still reported.
        }
    }
}
