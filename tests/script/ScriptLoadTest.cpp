// Loading the scene table and compiled scripts: the sizes and records in the files are checked before use.
#include "ScriptFixture.h"

#include "engine/base/LuErrors.h"
#include "engine/base/LuFileSystem.h"
#include "script/ScriptFileSystemSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace scripttest;
using namespace script;

namespace {

// Checks that the engine validates the scene table and the compiled scripts before using them, and
// that each failure names its file and reason. The case tables start from a well-formed file made
// by the fixture builders, spoil one field, and compare the engine's LastError or the result of
// LoadScript and StartScene. Further tests cover string numbering, stamps and reloads, label
// lookup over malformed blocks, resuming saves across recompiles, and read marks across a damaged
// file. Sources that tell a damaged file from a missing one are tested in memory through
// DamagedSource and through a mounted archive.
std::string InitError(const Bytes& table)
{
    Machine m;
    m.source.files["Scene.tbl"] = table;
    try {
        m.engine->Init();
    } catch (const EGameErr&) {
        return m.engine->LastError();
    }
    return "";
}

TEST(ScriptLoad, SceneTableErrors)
{
    // A single record named "main": a 28-byte header followed by one 27-byte record, so the
    // record's size word sits at bytes 28 and 29.
    const Bytes good = SceneTable({{"main", 1, 0}});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* expected;
    };
    // Offsets follow SceneTable's layout: 4 is the data size, 8 the record count, 12 and 24 the
    // first and last maxSection words, and 28 the first record's size.
    const Case cases[] = {
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }, "Scene.tbl: Error, Illegal Data"},
        {"short header", [](Bytes& b) { b.resize(20); }, "Scene.tbl: Error, Illegal Data"},
        {"data size past the file", [](Bytes& b) { Set32(b, 4, 0xFFFFFFFF); }, "Scene.tbl: Error, Load Scene"},
        {"record size 0", [](Bytes& b) { b[28] = 0, b[29] = 0; }, "Scene.tbl: Error, Illegal Data"},
        {"record size 22", [](Bytes& b) { b[28] = 22, b[29] = 0; }, "Scene.tbl: Error, Illegal Data"},
        {"record past the data", [](Bytes& b) { b[28] = 200; }, "Scene.tbl: Error, Illegal Data"},
        {"more records than data", [](Bytes& b) { Set32(b, 8, 2); }, "Scene.tbl: Error, Illegal Data"},
        {"name without terminator", [](Bytes& b) { b.back() = 'x'; }, "Scene.tbl: Error, Illegal Data"},
        {"huge code buffer", [](Bytes& b) { Set32(b, 12, 0xFFFFFFFF); }, "Scene.tbl: Error, Illegal Data"},
        {"huge slot table", [](Bytes& b) { Set32(b, 24, 0x7FFFFFFF); }, "Scene.tbl: Error, Illegal Data"},
    };
    // The unspoiled table must load without error, so each failure below comes from its single
    // change.
    EXPECT_EQ(InitError(good), "");
    // An empty file is too short to hold the header.
    EXPECT_EQ(InitError({}), "Scene.tbl: Error, Illegal Data");
    for (const Case& c : cases) {
        Bytes bad = good;
        c.spoil(bad);
        EXPECT_EQ(InitError(bad), c.expected) << c.what;
    }
    // With no Scene.tbl at all, Init throws and the reason stays in LastError.
    Machine missing;
    EXPECT_THROW(missing.engine->Init(), EGameErr);
    EXPECT_EQ(missing.engine->LastError(), "Scene.tbl: Error, Open File.");
}

TEST(ScriptLoad, ScriptsThatDoNotFitTheirBuffersFailToLoad)
{
    // One label, one string "a" and one call record, so every section of the file exists for the
    // cases to spoil.
    ScriptImage image = OneLabel(Code().Push(1).Op(kHalt));
    image.AddString("a");
    image.AddLocalCall(0);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // The table built below allows 64 per section, so 5000 exceeds it. The last string record is 4
    // bytes (size, 'a', zero), so b[b.size() - 4] is the low byte of its size.
    const Case cases[] = {
        {"code larger than the table allows", [](Bytes& b) { Set32(b, kHdrCodeSize, 5000); }},
        {"code past the end of the file", [](Bytes& b) { Set32(b, kHdrCodeOffset, 0xFFFFFFF0); }},
        {"call table larger than allowed", [](Bytes& b) { Set32(b, kHdrCallSize, 5000); }},
        {"string count larger than allowed", [](Bytes& b) { Set32(b, kHdrStringCount, 5000); }},
        {"string count past the table", [](Bytes& b) { Set32(b, kHdrStringCount, 2); }},
        {"string record of size 2", [](Bytes& b) { b[b.size() - 4] = 2; }},
        {"string record past the table", [](Bytes& b) { b[b.size() - 4] = 40; }},
        {"string without terminator", [](Bytes& b) { b.back() = 'x'; }},
        {"header cut short", [](Bytes& b) { b.resize(40); }},
    };
    // A fresh machine per case, so a spoiled file cannot stay loaded for the next case.
    for (const Case& c : cases) {
        Machine m;
        m.source.files["Scene.tbl"] = SceneTable({{"main", 1, 0}}, 64);
        Bytes bad = image.Build();
        c.spoil(bad);
        m.source.files["scr0001.vbc"] = bad;
        m.engine->Init();
        // Init succeeds because the scene table is good. Only the script fails to load, and then
        // the scene cannot start.
        EXPECT_FALSE(m.engine->LoadScript(1)) << c.what;
        EXPECT_FALSE(m.engine->StartScene("main")) << c.what;
    }
}

TEST(ScriptLoad, StringSlotsFollowTheRecordSizes)
{
    ScriptImage image = OneLabel(Code().Op(kHalt));
    // 2 size bytes + 3 letters + 1 zero.
    image.AddString("abc");  // record size 6
    image.AddString("second");
    Machine m;
    ASSERT_TRUE(m.Start(image));
    EXPECT_EQ(m.engine->StringOf(1), "abc");
    EXPECT_EQ(m.engine->StringOf(2), "second");
    // String 0 reads as empty, while a number past the last string throws.
    EXPECT_EQ(m.engine->StringOf(0), "");
    EXPECT_THROW(m.engine->StringOf(3), EGameErr);
}

TEST(ScriptLoad, StampsAndReloads)
{
    ScriptImage image = OneLabel(Code().Op(kHalt));
    image.number = 13;  // stored as scr0012.vbc
    image.stamp = 99;
    Machine m;
    m.source.files["scr0012.vbc"] = image.Build();
    // The table refers to script 12, the number the file is stored under, while the header says
    // 13.
    m.source.files["Scene.tbl"] = SceneTable({{"main", 12, 0}});
    m.engine->Init();
    ASSERT_TRUE(m.engine->StartScene("main"));
    EXPECT_EQ(m.engine->LoadedScript(), 12);
    EXPECT_EQ(m.state->stamp, 99u);
    // StampOf gives -1 when the file's header names a different script, and for a script that is
    // not there at all.
    EXPECT_EQ(m.engine->StampOf(12), -1) << "the header names another script";
    EXPECT_EQ(m.engine->StampOf(40), -1);
    // Asking for the script already in memory must not read the source again.
    const int loads = m.source.loads;
    EXPECT_TRUE(m.engine->LoadScript(12));
    EXPECT_EQ(m.source.loads, loads) << "the loaded script is not read again";
}

TEST(ScriptLoad, FindLabelStopsAtMalformedBlocks)
{
    ScriptImage image;
    image.labels.push_back({"first", Code().Op(kHalt)});
    image.labels.push_back({"second", Code().Op(kHalt)});
    Machine m;
    ASSERT_TRUE(m.Start(image));
    // The engine's label search must agree with the fixture's offset sum. A name that is only a
    // prefix of a label does not match.
    EXPECT_EQ(m.engine->FindLabel("second"), image.LabelOffset("second"));
    EXPECT_EQ(m.engine->FindLabel("secon"), -1);

    Bytes bad = image.Build();
    Set32(bad, 64, 4);  // the first block claims 4 bytes, less than its own header
    Machine broken;
    broken.source.files["scr0001.vbc"] = bad;
    broken.source.files["Scene.tbl"] = SceneTable({{"main", 1, 0}});
    broken.engine->Init();
    // The file still loads; only the walk over label blocks gives up, so the second label is not
    // found.
    ASSERT_TRUE(broken.engine->LoadScript(1));
    EXPECT_EQ(broken.engine->FindLabel("second"), -1);
}

TEST(ScriptLoad, ResumeContinuesOrRestartsTheScene)
{
    // Run stops at the KeyWait with one value on the stack.
    ScriptImage image = OneLabel(Code().Push(1).Cmd("KeyWait").Push(2).Op(kHalt));
    Machine m;
    ASSERT_TRUE(m.Start(image));
    m.engine->Run();
    const int32_t savedPc = m.state->pc;
    ASSERT_EQ(m.state->stackPointer, 1);

    // Same stamps: the saved instruction goes on.
    ASSERT_TRUE(m.engine->ResumeGame());
    EXPECT_EQ(m.state->pc, savedPc);

    // Recompiled script: the scene starts over from its snapshot.
    image.stamp = 2;
    m.source.Add(image);
    ASSERT_TRUE(m.engine->ResumeGame());
    EXPECT_NE(m.state->pc, savedPc);
    // Restarting from the scene snapshot leaves an empty stack and keeps the scene's name.
    EXPECT_EQ(m.state->stackPointer, 0);
    EXPECT_STREQ(m.state->sceneName, "main");
}

TEST(ScriptLoad, ResumeAfterARecompileRunsTheNewCopyOnce)
{
    ScriptImage image = OneLabel(Code().Push(1).Cmd("KeyWait").Push(2).Op(kHalt));
    Machine m;
    ASSERT_TRUE(m.Start(image));
    m.engine->Run();

    image.stamp = 2;
    // The code after the wait differs, so running the new copy can be told apart from running the
    // old one.
    image.labels[0].code = Code().Push(1).Cmd("KeyWait").Push(3).Push(4).Op(kHalt);
    m.source.Add(image);
    ASSERT_TRUE(m.engine->ResumeGame());
    EXPECT_EQ(m.engine->LoadedStamp(), 2u) << "the scene restarts on the recompiled script";
    EXPECT_EQ(m.state->stamp, 2u);
    // Runs the restarted scene up to its wait on the new copy.
    m.engine->Run();
    const int32_t pc = m.state->pc;
    ASSERT_TRUE(m.engine->ResumeGame());
    EXPECT_EQ(m.state->pc, pc) << "a state taken on the new copy resumes where it was";

    // A save made on the new copy, resumed while the old copy is still in memory.
    Machine other;
    // This machine starts on the stamp 1 copy, then takes over m's state, which was taken on stamp
    // 2. Only after that is the stamp 2 file put in its source.
    ScriptImage old = image;
    old.stamp = 1;
    ASSERT_TRUE(other.Start(old));
    *other.state = *m.state;
    other.source.Add(image);
    ASSERT_TRUE(other.engine->ResumeGame());
    EXPECT_EQ(other.engine->LoadedStamp(), 2u);
    // The newer copy is loaded, and the saved position is kept rather than restarted.
    EXPECT_EQ(other.state->pc, pc);
}

TEST(ScriptLoad, ADamagedScriptFileKeepsItsReadMarks)
{
    ScriptImage image = OneLabel(Code().Op(kHalt));
    Machine m;
    ASSERT_TRUE(m.Start(image));
    // Marks entry 7 of script 1 as read.
    m.history.MarkRead(1, 7);
    ASSERT_TRUE(m.history.WasRead(1, 7));

    ScriptImage damaged = image;
    // A distinct stamp, so this file would count as a new copy if it loaded.
    damaged.stamp = 0xDEAD;
    Bytes bad = damaged.Build();
    Set32(bad, script::kHdrCodeSize, 0x7FFFFFF0u);  // the code section lies outside the file
    Machine fresh;
    // Copies the read history, so the marks exist before the damaged file is seen.
    fresh.history = m.history;
    fresh.source.files["scr0001.vbc"] = bad;
    fresh.source.files["Scene.tbl"] = SceneTable({{"main", 1, 0}});
    fresh.engine->Init();
    EXPECT_FALSE(fresh.engine->LoadScript(1));
    // The failed load leaves the marks as they were.
    EXPECT_TRUE(fresh.history.WasRead(1, 7));

    // A whole new copy with another stamp does start the marks afresh.
    damaged.stamp = 0xBEEF;
    fresh.source.Add(damaged);
    ASSERT_TRUE(fresh.engine->LoadScript(1));
    // Once a copy with a different stamp loads, the marks for script 1 are cleared.
    EXPECT_FALSE(fresh.history.WasRead(1, 7));
}

} // namespace

namespace {

// Files that are there but do not load, as a damaged archive entry is.
class DamagedSource : public MemorySource {
public:
    std::set<std::string> damaged;
    // A damaged name yields no bytes, just like a missing one; only WhyUnreadable tells the two
    // apart.
    std::optional<Bytes> Load(const std::string& name) override
    {
        return damaged.count(name) ? std::nullopt : MemorySource::Load(name);
    }
    std::string WhyUnreadable(const std::string& name) override
    {
        // An empty reason stands for a file that is simply absent, or readable.
        return damaged.count(name) ? "damaged: its archive entry cannot be decoded" : "";
    }
};

struct DamagedMachine {
    DamagedSource source;
    std::unique_ptr<TGameState> state = std::make_unique<TGameState>();
    std::unique_ptr<TGameState> sceneStart = std::make_unique<TGameState>();
    std::unique_ptr<TSystemData> system = std::make_unique<TSystemData>();
    // No read history and no host are passed, so these cases exercise loading alone.
    ScriptEngine engine{source, *state, *sceneStart, *system, nullptr, nullptr};
};

} // namespace

// The message that ends the game or refuses a scene says which file is at fault and why: a damaged
// script is not reported as a missing scene, and the scene table's reason travels with the
// exception that ends the game.
TEST(ScriptLoad, FailuresNameTheFileAndTheReason)
{
    // Two scenes. "other" points at script 2, which no case provides.
    const Bytes table = SceneTable({{"main", 1, 0}, {"other", 2, 0}}, 64);
    const Bytes good = OneLabel(Code().Op(kHalt)).Build();
    // Forty bytes are fewer than the 64-byte header.
    Bytes cut = good;
    cut.resize(40);
    struct Case {
        const char* what;
        std::function<void(DamagedSource&)> setUp;
        const char* scene;
        std::string error;  // LastError (and, for the scene table, the exception's message)
    };
    const Case cases[] = {
        {"scene table damaged", [](DamagedSource& s) { s.damaged.insert("Scene.tbl"); }, "main",
         "Scene.tbl: Error, Open File. (damaged: its archive entry cannot be decoded)"},
        {"scene table missing", [](DamagedSource& s) { s.files.erase("Scene.tbl"); }, "main",
         "Scene.tbl: Error, Open File."},
        {"scene table illegal", [](DamagedSource& s) { s.files["Scene.tbl"][0] = 'X'; }, "main",
         "Scene.tbl: Error, Illegal Data"},
        {"script damaged", [](DamagedSource& s) { s.damaged.insert("scr0001.vbc"); }, "main",
         "scr0001.vbc: damaged: its archive entry cannot be decoded"},
        {"script missing", [](DamagedSource& s) { s.files.erase("scr0001.vbc"); }, "main", "scr0001.vbc: not found"},
        {"script cut short", [&cut](DamagedSource& s) { s.files["scr0001.vbc"] = cut; }, "main",
         "scr0001.vbc: Illegal Data"},
        {"scene not in the table", [](DamagedSource&) {}, "nowhere", "Scene.tbl has no scene \"nowhere\""},
        {"good", [](DamagedSource&) {}, "main", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamagedMachine m;
        m.source.files["Scene.tbl"] = table;
        m.source.files["scr0001.vbc"] = good;
        c.setUp(m.source);
        // Scene table failures throw out of Init, with the same reason in the exception and in
        // LastError. Script failures only appear when a scene starts.
        try {
            m.engine.Init();
        } catch (const EGameErr& e) {
            EXPECT_EQ(e.what(), c.error);
            EXPECT_EQ(m.engine.LastError(), c.error);
            continue;
        }
        // StartScene succeeds exactly when the case expects no error.
        EXPECT_EQ(m.engine.StartScene(c.scene), c.error.empty());
        EXPECT_EQ(m.engine.LastError(), c.error);
    }

    // A failure is forgotten when the next scene starts, so that a later normal end of the story
    // is not taken for an error.
    DamagedMachine m;
    m.source.files["Scene.tbl"] = table;
    m.source.files["scr0001.vbc"] = good;
    m.engine.Init();
    // The first failure: script 2 does not exist.
    EXPECT_FALSE(m.engine.StartScene("other"));
    EXPECT_EQ(m.engine.LastError(), "scr0002.vbc: not found");
    // A successful start clears the earlier failure.
    EXPECT_TRUE(m.engine.StartScene("main"));
    EXPECT_EQ(m.engine.LastError(), "");
    EXPECT_STREQ(EGameErr().what(), "GameErr");  // without a reason, the plain name
}

namespace {

// An archive whose listed entry "scr0001.vbc" does not decode.
class DamagedEntryPack : public LuPackSource {
public:
    // Open succeeds for any path, and the pack's file contents are never read.
    bool Open(const std::string&) override { return true; }
    bool IsOpen() const override { return true; }
    // The entry is listed, yet both ways of reading it return null.
    bool Contains(const std::string& name) override { return name == "scr0001.vbc"; }
    std::unique_ptr<LuStream> OpenEntry(const std::string&) override { return nullptr; }
    std::unique_ptr<LuMemoryStream> LoadEntry(const std::string&) override { return nullptr; }
    int32_t EntryCount() const override { return 1; }
    bool EntryName(int32_t index, std::string& name) override
    {
        name = "scr0001.vbc";
        return index == 0;
    }
};

std::unique_ptr<LuPackSource> MakeDamagedEntryPack() { return std::make_unique<DamagedEntryPack>(); }

} // namespace

TEST(ScriptLoad, AnArchiveEntryThatDoesNotLoadIsDamagedNotMissing)
{
    const std::filesystem::path pack = std::filesystem::path(LUCENT_BINARY_DIR) / "script-damaged-entry.pak";
    std::ofstream(pack, std::ios::binary) << "x";
    // The factory is registered before mounting, and it is reset to null once the checks are done.
    LuRegisterPackFactory(&MakeDamagedEntryPack);
    LuFileSystem files;
    ASSERT_TRUE(files.MountPack(LuStrW::FromUtf8(pack.string())));
    ScriptFileSystemSource source(files);
    // The entry is listed but cannot be read, so Load returns no value and the reason says it is
    // damaged.
    EXPECT_FALSE(source.Load("scr0001.vbc").has_value());
    EXPECT_EQ(source.WhyUnreadable("scr0001.vbc"), "damaged: its archive entry cannot be decoded");
    EXPECT_EQ(source.WhyUnreadable("scr0002.vbc"), "");  // not in the archive: simply missing
    // Unmounts, unregisters the factory and deletes the file, so the pack does not carry over into
    // other tests.
    files.Unmount();
    LuRegisterPackFactory(nullptr);
    std::filesystem::remove(pack);
}
