/*
 * Tests the file system that finds game files by plain name in up to two mounted sources, folders
 * or pack archives, where source 1 wins over source 2. The fixture builds two folders with
 * overlapping names, a subfolder, a folder named like a file, a file above both mounts and an
 * empty file; the tests check lookups in any case, names that could reach outside a folder,
 * code-page names, stream tracking and reports, enumeration, pack mounting through a registered
 * factory backed by the in-memory FakePack, and named pipes placed where files belong.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/base/LuFileStream.h"
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuIniFile.h"
#include "engine/base/LuNativePath.h"
#include "TestSupport.h"

namespace {

// Collects the reports a file system sends.
struct ReportLog {
    // Each report's text, in the order it arrived.
    std::vector<std::string> texts;
    void Add(const LuStrA& text) { texts.push_back(text.Str()); }
};

// The returned callback is passed by address to SetReportCallback, so the test declares it before
// the file system's block and keeps it alive for the file system's whole life.
LuCBFunc1<ReportLog, void, const LuStrA&> Reporter(ReportLog& log)
{
    return LuCBFunc1<ReportLog, void, const LuStrA&>(&log, &ReportLog::Add);
}

class FolderFixture : public testing::Test {
protected:
    // Both folders hold Title.png with different text so the winning source shows;
    // First/Folder.png is a folder, secret.txt sits above both mounts, and empty.bin has zero
    // bytes.
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.File("First"));
        std::filesystem::create_directories(dir_.File("Second/Sub"));
        std::filesystem::create_directories(dir_.File("First/Folder.png"));
        WriteFile(dir_.File("First/Title.png"), "first title");
        WriteFile(dir_.File("First/only1.txt"), "1");
        WriteFile(dir_.File("Second/Title.png"), "second title");
        WriteFile(dir_.File("Second/only2.txt"), "22");
        WriteFile(dir_.File("Second/Sub/inner.txt"), "inner");
        WriteFile(dir_.File("secret.txt"), "outside the mounts");
        WriteFile(dir_.File("First/empty.bin"), "");
    }
    // The wide path of a name inside the temporary folder, as the mount calls take it.
    LuStrW Folder(const std::string& name) const { return dir_.Wide(name); }
    TempDir dir_;
};

// Loads a whole file and returns it as text, or "<missing>" when Load gives null; the stream goes
// back through CloseLoaded so it is not left on the file system's record.
std::string LoadText(LuFileSystem& files, const char* name)
{
    std::unique_ptr<LuMemoryStream> stream = files.Load(name);
    if (stream == nullptr)
        return "<missing>";
    std::string text(reinterpret_cast<const char*>(stream->Data()), static_cast<size_t>(stream->Size()));
    files.CloseLoaded(stream);
    return text;
}

} // namespace

TEST_F(FolderFixture, LocatePrefersTheFirstSourceAndIgnoresCase)
{
    LuFileSystem files;
    // Before any mount, nothing is found.
    EXPECT_EQ(files.Locate("Title.png"), 0);
    ASSERT_TRUE(files.MountFolders(Folder("First"), Folder("Second")));
    // A mounted folder is kept with a trailing backslash.
    EXPECT_EQ(files.Folder1().View().back(), u'\\');

    // Locate answers 1 or 2 for the source holding the name and 0 for none; Exists and Load must
    // agree with it.
    struct Case {
        const char* name;
        int32_t source;
        const char* content;
    };
    const Case cases[] = {
        {"Title.png", 1, "first title"},
        {"TITLE.PNG", 1, "first title"},
        {"title.Png", 1, "first title"},
        {"only2.txt", 2, "22"},
        {"ONLY2.TXT", 2, "22"},
        {"missing.txt", 0, "<missing>"},
        {"Folder.png", 0, "<missing>"}, // a folder is not a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.Locate(c.name), c.source);
        EXPECT_EQ(files.Exists(c.name), c.source != 0);
        EXPECT_EQ(LoadText(files, c.name), c.content);
    }

    // A zero-byte file still loads as a stream of size 0, so null only ever means not found.
    std::unique_ptr<LuMemoryStream> empty = files.Load("EMPTY.BIN");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0);
}

// Lookups see the folder as it is now: a file written after a failed lookup is found, and once
// removed it is gone again and cannot be loaded.
TEST_F(FolderFixture, FilesAddedAfterALookupAreFoundInAnyCase)
{
    LuFileSystem files;
    files.MountFolder(Folder("First"));
    EXPECT_EQ(files.Locate("LATE.TXT"), 0);
    WriteFile(dir_.File("First/late.txt"), "late");
    EXPECT_EQ(files.Locate("LATE.TXT"), 1);
    std::filesystem::remove(dir_.File("First/late.txt"));
    EXPECT_EQ(files.Locate("LATE.TXT"), 0);
    EXPECT_EQ(files.Load("Late.txt"), nullptr);
}

// Only a plain name directly inside a mounted folder is found: parent and dot names, the empty
// name, subfolder paths with either separator, absolute and drive paths, a stream suffix and a
// trailing lead byte all give 0 or null, even where the target exists, as Sub/inner.txt does.
TEST_F(FolderFixture, NamesThatCouldLeaveTheFolderAreNotFound)
{
    LuFileSystem files;
    files.MountFolder(Folder("Second"));
    ASSERT_EQ(files.Locate("only2.txt"), 1);
    const std::string absolute = dir_.File("secret.txt");
    const std::string unsafe[] = {
        "..\\secret.txt", "../secret.txt", "..", ".", "", "Sub\\inner.txt", "Sub/inner.txt",
        "/etc/passwd", absolute, "C:\\secret.txt", "C:secret.txt", "only2.txt:stream",
        "only2.txt\xD6", // ends in a lead byte: not valid code-page text
    };
    for (const std::string& name : unsafe) {
        SCOPED_TRACE(name);
        LuStrA narrow{std::string_view(name)};
        EXPECT_EQ(files.Locate(narrow), 0);
        EXPECT_EQ(files.Open(narrow), nullptr);
        EXPECT_EQ(files.Load(narrow), nullptr);
    }
    // A name with an embedded NUL is cut there by the C-string constructor, so build it whole.
    LuStrA withNul(std::string_view("only2.txt\0x", 11));
    EXPECT_EQ(files.Locate(withNul), 0);
}

TEST_F(FolderFixture, NonAsciiNamesAreConvertedFromTheCodePage)
{
    // The file on disk has a UTF-8 name while the engine asks in the code page; the lookup must
    // convert before matching.
    WriteFile(dir_.File("First/\xE4\xB8\xAD.txt"), "zhong"); // "中.txt" in UTF-8
    LuFileSystem files;
    files.MountFolder(Folder("First"));
    EXPECT_EQ(LoadText(files, "\xD6\xD0.txt"), "zhong"); // the same name in code page 936
}

TEST_F(FolderFixture, EmptyFolderMeansTheCurrentFolder)
{
    LuFileSystem files;
    // The name is chosen not to exist in the current folder, so this only shows that an empty
    // mount leaves the folder path empty and finds nothing stray.
    files.MountFolder(LuStrW());
    EXPECT_TRUE(files.Folder1().IsEmpty());
    EXPECT_EQ(files.Locate("FileSystemTest.cpp.no.such.file"), 0);
}

// Failed opens and loads are reported as they happen, and a stream still open when the file system
// is destroyed is reported then, with its name because SetKeepNames is on.
TEST_F(FolderFixture, OpenStreamsAreTrackedAndReported)
{
    ReportLog log;
    auto reporter = Reporter(log);
    std::unique_ptr<LuStream> leaked;
    {
        LuFileSystem files;
        files.SetReportCallback(&reporter);
        files.SetKeepNames(true);
        files.MountFolder(Folder("First"));

        std::unique_ptr<LuStream> closed = files.Open("Title.png");
        ASSERT_NE(closed, nullptr);
        // OpenRecordCount counts the streams handed out and not yet closed.
        EXPECT_EQ(files.OpenRecordCount(), 1);
        // Close takes the pointer by reference, deletes the stream, sets the pointer to null and
        // drops the record.
        files.Close(closed);
        EXPECT_EQ(closed, nullptr);
        EXPECT_EQ(files.OpenRecordCount(), 0);

        EXPECT_EQ(files.Open("nothing.here"), nullptr);
        EXPECT_EQ(files.Load("nothing.there"), nullptr);
        leaked = files.Open("only1.txt");
        ASSERT_NE(leaked, nullptr);

        // A stream the file system never handed out is still deleted by Close.
        std::unique_ptr<LuStream> foreign = std::make_unique<LuMemoryStream>();
        files.Close(foreign);
        EXPECT_EQ(foreign, nullptr);
    }
    // Three reports in this order: the open error, the load error and the leaked only1.txt;
    // closing Title.png and the foreign stream adds none.
    ASSERT_EQ(log.texts.size(), 3u);
    EXPECT_EQ(log.texts[0].rfind("FileOpenErr Call(", 0), 0u) << log.texts[0];
    EXPECT_NE(log.texts[0].find(") [nothing.here]"), std::string::npos);
    EXPECT_EQ(log.texts[1].rfind("FileLoadErr Call(", 0), 0u) << log.texts[1];
    EXPECT_EQ(log.texts[2].rfind("NotClose[only1.txt] ", 0), 0u) << log.texts[2];
    EXPECT_NE(log.texts[2].find(":Call("), std::string::npos);
    // The stream outlives its file system: folder streams do not depend on it.
    char c = 0;
    EXPECT_EQ(leaked->Read(&c, 1), 1);
}

TEST_F(FolderFixture, FolderEnumerationSkipsFoldersAndIgnoresCase)
{
    WriteFile(dir_.File("First/README"), "no dot");
    LuFileSystem files;
    files.MountFolder(Folder("First"));

    // Runs one enumeration: FindFirst with the pattern, then FindNext until it answers false.
    auto listAll = [&files](const char* pattern) {
        std::vector<std::string> names;
        files.FindFirst(pattern);
        LuStrA name;
        while (files.FindNext(name))
            names.push_back(name.Str());
        return names;
    };
    // Folder.png is left out as a folder, README matches "*.*" without a dot, and the order
    // ignores case: README sorts after only1.txt.
    EXPECT_EQ(listAll("*.*"), (std::vector<std::string>{"empty.bin", "only1.txt", "README", "Title.png"}));
    EXPECT_EQ(listAll("*.PNG"), std::vector<std::string>{"Title.png"});
    EXPECT_EQ(listAll("only?.txt"), std::vector<std::string>{"only1.txt"});
    // An empty pattern matches nothing, and enumerating with no mount yields no names.
    EXPECT_TRUE(listAll("").empty());

    LuFileSystem unmounted;
    unmounted.FindFirst("*");
    LuStrA name;
    EXPECT_FALSE(unmounted.FindNext(name));
}

namespace {

// An in-memory archive standing in for the pack code.
class FakePack : public LuPackSource {
public:
    // The archives are keyed by file name only and live in a static map shared by every FakePack
    // and every test; each test sets the entries it needs.
    static std::map<std::string, std::map<std::string, std::string>>& Archives()
    {
        static std::map<std::string, std::map<std::string, std::string>> archives;
        return archives;
    }
    // Matches the path's file name exactly, so the name handed in must already be the one on disk.
    bool Open(const std::string& path) override
    {
        auto found = Archives().find(std::filesystem::path(path).filename().string());
        if (found == Archives().end())
            return false;
        entries_ = &found->second;
        return true;
    }
    bool IsOpen() const override { return entries_ != nullptr; }
    bool Contains(const std::string& name) override { return entries_->count(name) != 0; }
    std::unique_ptr<LuStream> OpenEntry(const std::string& name) override { return LoadEntry(name); }
    std::unique_ptr<LuMemoryStream> LoadEntry(const std::string& name) override
    {
        auto found = entries_->find(name);
        if (found == entries_->end())
            return nullptr;
        auto stream = std::make_unique<LuMemoryStream>();
        stream->Write(found->second.data(), static_cast<int32_t>(found->second.size()));
        return stream;
    }
    int32_t EntryCount() const override { return static_cast<int32_t>(entries_->size()); }
    // Indices follow the map's sorted order; an index outside 0 to EntryCount - 1 answers false.
    bool EntryName(int32_t index, std::string& name) override
    {
        if (index < 0 || index >= EntryCount())
            return false;
        auto it = entries_->begin();
        std::advance(it, index);
        name = it->first;
        return true;
    }

private:
    const std::map<std::string, std::string>* entries_ = nullptr;
};

std::unique_ptr<LuPackSource> MakeFakePack()
{
    return std::make_unique<FakePack>();
}

} // namespace

TEST_F(FolderFixture, PacksAreMountedThroughTheRegisteredFactory)
{
    FakePack::Archives()["Game.pak"] = {{"A.PNG", "from game"}, {"B.OGG", "b"}};
    FakePack::Archives()["Game_Cn.pak"] = {{"A.PNG", "from cn"}, {"C.TXT", "c"}};
    // The disk files only need to exist; FakePack::Open looks at the file name and never reads
    // their bytes.
    WriteFile(dir_.File("Game.pak"), "x");
    WriteFile(dir_.File("Game_Cn.pak"), "x");
    WriteFile(dir_.File("Broken.pak"), "x");

    LuFileSystem files;
    // With no factory registered, no pack mounts even when the file exists.
    LuRegisterPackFactory(nullptr);
    EXPECT_FALSE(files.MountPack(dir_.Wide("Game.pak")));
    LuRegisterPackFactory(&MakeFakePack);

    EXPECT_FALSE(files.MountPack(dir_.Wide("Missing.pak")));
    // Broken.pak exists on disk but has no archive entry, so the factory's Open fails, as does
    // mounting the folder itself below.
    EXPECT_FALSE(files.MountPack(dir_.Wide("Broken.pak")));
    EXPECT_FALSE(files.MountPack(dir_.Wide()));
    EXPECT_FALSE(files.IsMounted());
    // When the second pack fails, the pair fails as a whole.
    EXPECT_FALSE(files.MountPacks(dir_.Wide("Game.pak"), dir_.Wide("Broken.pak")));

    ASSERT_TRUE(files.MountPacks(dir_.Wide("Game.pak"), dir_.Wide("Game_Cn.pak")));
    // A.PNG is in both archives and comes from source 1; C.TXT is only in the second.
    EXPECT_EQ(files.Locate("A.PNG"), 1);
    EXPECT_EQ(files.Locate("C.TXT"), 2);
    EXPECT_EQ(files.Locate("Z.TXT"), 0);
    EXPECT_EQ(LoadText(files, "A.PNG"), "from game");
    EXPECT_EQ(LoadText(files, "C.TXT"), "c");
    std::unique_ptr<LuMemoryStream> loaded = files.Load("B.OGG");
    ASSERT_NE(loaded, nullptr);
    // FakePack returns the stream right after writing into it; Load hands it over rewound to 0.
    EXPECT_EQ(loaded->GetPosition(), 0);

    // Only the first archive is enumerated.
    files.FindFirst("*.*");
    std::vector<std::string> names;
    LuStrA name;
    while (files.FindNext(name))
        names.push_back(name.Str());
    EXPECT_EQ(names, (std::vector<std::string>{"A.PNG", "B.OGG"}));

    // The file on disk is Game_Cn.pak and FakePack compares names exactly, so the mount resolves
    // the case before opening; the single mount makes it source 1.
    ASSERT_TRUE(files.MountPack(dir_.Wide("GAME_CN.PAK")));
    EXPECT_EQ(files.Locate("C.TXT"), 1);
    files.Unmount();
    EXPECT_EQ(files.Locate("C.TXT"), 0);
    // The factory is global, so it is cleared before the next test.
    LuRegisterPackFactory(nullptr);
}

TEST_F(FolderFixture, FailedMountsNameTheFileAndTheReason)
{
    FakePack::Archives()["Game.pak"] = {{"A.PNG", "a"}};
    WriteFile(dir_.File("Game.pak"), "x");
    WriteFile(dir_.File("Broken.pak"), "x");
    // A named pipe for the "not a regular file" case.
    ASSERT_EQ(::mkfifo(dir_.File("Pipe.pak").c_str(), 0600), 0);
    LuRegisterPackFactory(&MakeFakePack);
    struct Case {
        const char* what;
        std::string path1, path2;
        std::string error;  // empty: the mount works
    };
    // Each message starts with the full path as given, built from the folder and the case's name.
    const std::string at = dir_.Path() + "/";
    const Case cases[] = {
        {"good", "Game.pak", "", ""},
        {"missing", "Missing.pak", "", "Missing.pak: not found"},
        {"second missing", "Game.pak", "Missing.pak", "Missing.pak: not found"},
        {"folder", "First", "", "First: a folder, not a pack archive"},
        {"named pipe", "Pipe.pak", "", "Pipe.pak: not a regular file"},
        {"not an archive", "Broken.pak", "", "Broken.pak: damaged or not a pack archive"},
        {"second not an archive", "Game.pak", "Broken.pak", "Broken.pak: damaged or not a pack archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LuFileSystem files;
        // An empty second path mounts a single pack.
        const bool mounted = files.MountPacks(dir_.Wide(c.path1), c.path2.empty() ? LuStrW() : dir_.Wide(c.path2));
        EXPECT_EQ(mounted, c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(files.MountError(), "");
            continue;
        }
        // The message names the path as given, then why it cannot be used.
        EXPECT_EQ(files.MountError().rfind(at + c.error, 0), 0u) << files.MountError();
    }
    LuRegisterPackFactory(nullptr);
}

// Opening a named pipe for reading waits until something writes into it: a pipe put where a
// pack, a picture or a sound belongs would stop the game for good. None is ever opened.
TEST_F(FolderFixture, NamedPipesAreNeverOpenedAsFiles)
{
    // Pipes stand where a picture, a pack and a settings file belong.
    ASSERT_EQ(::mkfifo(dir_.File("First/Pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir_.File("First/Game.pak").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir_.File("First/Settings.ini").c_str(), 0600), 0);
    const std::string pipe = dir_.File("First/Pipe.png");
    TestWatchdog watchdog("opening a named pipe");

    // A pipe is classed as neither file nor folder.
    EXPECT_EQ(LuNativePathKind(pipe), LuPathKind::kOther);
    EXPECT_EQ(LuNativePathKind(dir_.File("First/Title.png")), LuPathKind::kFile);  // control
    // Each open mode refuses the pipe, whether given as a native path or as an engine path in
    // another case.
    for (int32_t mode : {LuWinFileStream::kRead, LuWinFileStream::kUpdate, LuWinFileStream::kCreate}) {
        SCOPED_TRACE(mode);
        LuWinFileStream file;
        EXPECT_FALSE(file.OpenNative(pipe, mode));
        EXPECT_FALSE(LuFileStreamW(dir_.Wide("First/PIPE.PNG"), mode).IsOpen());
    }
    LuWinFileStream regular;
    EXPECT_TRUE(regular.OpenNative(dir_.File("First/Title.png"), LuWinFileStream::kRead));
    char byte = 0;
    EXPECT_EQ(regular.Read(&byte, 1), 1);  // the regular file reads as before (no longer non-blocking)

    LuFileSystem files;
    files.MountFolders(Folder("First"), Folder("Second"));
    // The pipe is not found, opened, loaded or enumerated, while the regular file beside it still
    // loads.
    EXPECT_FALSE(files.Exists("Pipe.png"));
    EXPECT_EQ(files.Open("pipe.png"), nullptr);
    EXPECT_EQ(files.Load("Pipe.png"), nullptr);
    EXPECT_EQ(LoadText(files, "Title.png"), "first title");
    files.FindFirst("*.png");
    LuStrA name;
    while (files.FindNext(name))
        EXPECT_NE(name.Str(), "Pipe.png");

    LuRegisterPackFactory(&MakeFakePack);
    // The pipe named like a pack is refused even with a factory registered.
    EXPECT_FALSE(files.MountPack(dir_.Wide("First/Game.pak")));
    LuRegisterPackFactory(nullptr);

    LuIniFile ini(dir_.Wide("First/Settings.ini"));  // a pipe reads as an empty settings file
    // The default "7" comes back because the pipe gives no settings.
    EXPECT_EQ(ini.GetString("Game", "FPSMode", LuStrA("7")).Str(), "7");
}
