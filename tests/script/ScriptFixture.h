// Helpers for the script tests: hand-assembled compiled scripts and scene tables held in memory, and an
// engine over them.
#pragma once

#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFormat.h"
#include "script/ScriptHost.h"
#include "script/ScriptSource.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scripttest {

using Bytes = std::vector<uint8_t>;

// Builds compiled script files and scene tables in memory for the engine tests. Code collects
// opcodes and their operands for one label, low byte first. ScriptImage holds labels, call records
// and strings, and Build lays them out behind a 64-byte header whose offsets and sizes it fills
// in. SceneTable produces the matching table, MemorySource serves both by file name, and
// RecordingHost logs each host request as text. Machine wires these, with freshly reset state
// blocks, into a ScriptEngine; Start installs an image with a one-scene table and starts that
// scene.
inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Overwrites four bytes in place, low byte first; at + 4 must not exceed the buffer's size.
inline void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Instructions of one label block.
struct Code {
    Bytes bytes;
    // An opcode alone takes two bytes.
    Code& Op(uint16_t op)
    {
        Put16(bytes, op);
        return *this;
    }
    // An opcode with an operand takes six bytes: two for the opcode, then four for the operand,
    // low byte first.
    Code& Op(uint16_t op, int32_t operand)
    {
        Put16(bytes, op);
        Put32(bytes, static_cast<uint32_t>(operand));
        return *this;
    }
    Code& Push(int32_t v) { return Op(script::kPush, v); }
    // A command's opcode is kCommandBase plus the index FindCommand returns for its name.
    Code& Cmd(const char* name) { return Op(static_cast<uint16_t>(script::kCommandBase + script::FindCommand(name))); }
};

struct Label {
    std::string name;
    Code code;
};

// A compiled script file assembled from parts; offsets of labels and call records are returned by the
// adders so tests can push them.
struct ScriptImage {
    int32_t number = 1;
    uint32_t stamp = 1;
    std::vector<Label> labels;
    Bytes calls;
    std::vector<std::string> strings;

    // The block offset a label will get (labels are laid out in order).
    int32_t LabelOffset(const std::string& name) const
    {
        int32_t at = 0;
        for (const Label& l : labels) {
            if (l.name == name)
                return at;
            // This sum matches the size word Build writes at the head of each block, so the
            // offsets agree with the built file.
            at += static_cast<int32_t>(script::kLabelHeader + l.name.size() + 1 + l.code.bytes.size());
        }
        return -1;
    }
    // A local call record is eight bytes: a 16-bit size, a 16-bit kind and the 32-bit label
    // offset. The value returned is the record's offset in the call table.
    int32_t AddLocalCall(int32_t labelOffset)
    {
        const int32_t at = static_cast<int32_t>(calls.size());
        Put16(calls, 8);
        Put16(calls, script::kCallLocal);
        Put32(calls, static_cast<uint32_t>(labelOffset));
        return at;
    }
    // The size counts the four header bytes, the text and its terminating zero, so "hi" gives 7.
    int32_t AddTextCall(uint16_t kind, const std::string& text)
    {
        const int32_t at = static_cast<int32_t>(calls.size());
        Put16(calls, static_cast<uint32_t>(4 + text.size() + 1));
        Put16(calls, kind);
        calls.insert(calls.end(), text.begin(), text.end());
        calls.push_back(0);
        return at;
    }
    // Returns a string number that counts from 1: the first string added is number 1.
    int32_t AddString(const std::string& text)
    {
        strings.push_back(text);
        return static_cast<int32_t>(strings.size());
    }

    Bytes Build() const
    {
        Bytes code;
        for (const Label& l : labels) {
            // Each block starts with its total size (4 bytes), the name's length including its
            // zero (2 bytes) and a zero word (4 bytes). The name, its zero and the code follow.
            Put32(code, static_cast<uint32_t>(script::kLabelHeader + l.name.size() + 1 + l.code.bytes.size()));
            Put16(code, static_cast<uint32_t>(l.name.size() + 1));
            Put32(code, 0);
            code.insert(code.end(), l.name.begin(), l.name.end());
            code.push_back(0);
            code.insert(code.end(), l.code.bytes.begin(), l.code.bytes.end());
        }
        Bytes table;
        for (const std::string& s : strings) {
            // The size counts its own 2-byte field, the text and the zero, so "abc" gives 6.
            Put16(table, static_cast<uint32_t>(s.size() + 3));
            table.insert(table.end(), s.begin(), s.end());
            table.push_back(0);
        }
        // The header starts zeroed. The sections follow in the order code, calls, strings, so each
        // offset is 64 plus the sizes before it.
        Bytes file(64, 0);
        Set32(file, script::kHdrNumber, static_cast<uint32_t>(number));
        Set32(file, script::kHdrStamp, stamp);
        Set32(file, script::kHdrCodeOffset, 64);
        Set32(file, script::kHdrCodeSize, static_cast<uint32_t>(code.size()));
        Set32(file, script::kHdrLabelCount, static_cast<uint32_t>(labels.size()));
        Set32(file, script::kHdrCallOffset, static_cast<uint32_t>(64 + code.size()));
        Set32(file, script::kHdrCallSize, static_cast<uint32_t>(calls.size()));
        Set32(file, script::kHdrStringOffset, static_cast<uint32_t>(64 + code.size() + calls.size()));
        Set32(file, script::kHdrStringSize, static_cast<uint32_t>(table.size()));
        Set32(file, script::kHdrStringCount, static_cast<uint32_t>(strings.size()));
        file.insert(file.end(), code.begin(), code.end());
        file.insert(file.end(), calls.begin(), calls.end());
        file.insert(file.end(), table.begin(), table.end());
        return file;
    }
};

struct SceneEntry {
    std::string name;
    int32_t script = 1;
    int32_t label = 0;
    uint16_t date = 0, time = 0, limitDate = 0, limitTime = 0;
};

inline Bytes SceneTable(const std::vector<SceneEntry>& scenes, uint32_t maxSection = 4096)
{
    Bytes data;
    for (const SceneEntry& s : scenes) {
        // The 22 covers the fixed fields written below: 2 for this size, 4 + 4 + 4 for script,
        // zero word and label, and 4 × 2 for the dates and times. A record named "main" is 27
        // bytes.
        Put16(data, static_cast<uint32_t>(22 + s.name.size() + 1));
        Put32(data, static_cast<uint32_t>(s.script));
        Put32(data, 0);
        Put32(data, static_cast<uint32_t>(s.label));
        Put16(data, s.date);
        Put16(data, s.time);
        Put16(data, s.limitDate);
        Put16(data, s.limitTime);
        data.insert(data.end(), s.name.begin(), s.name.end());
        data.push_back(0);
    }
    // The header is four magic bytes, the data size, the record count and four copies of
    // maxSection: 28 bytes, so the first record starts at offset 28.
    Bytes file = {'Q', 'L', '1', '0'};
    Put32(file, static_cast<uint32_t>(data.size()));
    Put32(file, static_cast<uint32_t>(scenes.size()));
    for (int i = 0; i < 4; ++i)
        Put32(file, maxSection);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

class MemorySource : public ScriptSource {
public:
    std::map<std::string, Bytes> files;
    int loads = 0;
    // Every request, found or not, increments loads; a name not in files yields no value.
    std::optional<Bytes> Load(const std::string& name) override
    {
        ++loads;
        auto it = files.find(name);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    // The bytes are built at this call, so later changes to the image need another Add to reach
    // the source.
    void Add(const ScriptImage& image) { files[script::ScriptFileName(image.number)] = image.Build(); }
};

// Records what the engine asks the host to do.
class RecordingHost : public ScriptHost {
public:
    std::vector<std::string> calls;
    std::vector<int32_t> achievements;
    std::vector<std::pair<std::string, int32_t>> pieces;
    void PutText(const char* piece, int32_t speed) override { pieces.push_back({piece, speed}); }
    void NewLine(bool) override { calls.push_back("NewLine"); }
    void NewPage() override { calls.push_back("NewPage"); }
    void Fade(int32_t) override { calls.push_back("Fade"); }
    void ChangeCharacters() override { calls.push_back("ChangeCharacters"); }
    void UnlockAchievement(int32_t n) override { achievements.push_back(n); }
    void DebugNotice(const char*) override { calls.push_back("Debug"); }
    // Audio, windows and waits, written as "Name(arguments)".
    void PlayVoice(int32_t v, int32_t x, int32_t y) override { Call("Voice", {v, x, y}); }
    void VoiceVolume(int32_t v) override { Call("VoiceVol", {v}); }
    void PlayBgm(int32_t t, bool loop, bool fade) override { Call("Bgm", {t, loop, fade}); }
    void StopBgm(bool fade) override { Call("StopBgm", {fade}); }
    void BgmVolume(int32_t v) override { Call("BgmVol", {v}); }
    void PlaySe(int32_t se, int32_t x, int32_t y) override { Call("Se", {se, x, y}); }
    void StopSe() override { Call("StopSe", {}); }
    void PlayEnv(int32_t e, bool fadeIn, int32_t x, int32_t y) override { Call("Env", {e, fadeIn, x, y}); }
    void StopEnv(bool fade) override { Call("StopEnv", {fade}); }
    void ShowTextWindow(bool show) override { Call("TextWindow", {show}); }
    void UpdateCursor(bool shown) override { Call("Cursor", {shown}); }
    void SetNovelMode(bool on) override { Call("Novel", {on}); }
    void KeyWait() override { Call("KeyWait", {}); }
    void Wait(int32_t ms) override { Call("Wait", {ms}); }

    // Joins the arguments with commas, with bools as 0 or 1. For example, track 3, looping, no
    // fade is logged as "Bgm(3,1,0)".
    void Call(const char* name, std::initializer_list<int32_t> args)
    {
        std::string line = std::string(name) + "(";
        bool first = true;
        for (int32_t a : args) {
            line += (first ? "" : ",") + std::to_string(a);
            first = false;
        }
        calls.push_back(line + ")");
    }
};

// An engine over in-memory files with fresh state blocks.
struct Machine {
    MemorySource source;
    std::unique_ptr<TGameState> state = std::make_unique<TGameState>();
    std::unique_ptr<TGameState> sceneStart = std::make_unique<TGameState>();
    std::unique_ptr<TSystemData> system = std::make_unique<TSystemData>();
    TReadHistory history;
    RecordingHost host;
    std::unique_ptr<ScriptEngine> engine;

    // The state blocks are reset before the engine is built over them. The engine is given the
    // history and the recording host.
    Machine()
    {
        ResetGameState(*state);
        ResetGameState(*sceneStart);
        ResetSystemData(*system);
        engine = std::make_unique<ScriptEngine>(source, *state, *sceneStart, *system, &history, &host);
    }

    // One script with one scene "main" at its first label; starts it.
    bool Start(const ScriptImage& image, const std::string& label = "")
    {
        source.Add(image);
        // With no label the scene points at offset 0, the first label; a name LabelOffset cannot
        // find gives -1.
        const int32_t offset = label.empty() ? 0 : image.LabelOffset(label);
        // Replaces any earlier table, so the engine knows exactly one scene, "main".
        source.files["Scene.tbl"] = SceneTable({{"main", image.number, offset}});
        engine->Init();
        return engine->StartScene("main");
    }

    // Runs until the machine halts or waits, satisfying waits at once; at most `rounds` Run calls.
    void RunToEnd(int rounds = 1000)
    {
        // Each round is one Run call. The loop ends once the state is halted or waiting, or after
        // rounds calls, which bounds a script that never stops.
        for (int i = 0; i < rounds && !state->halted && !state->waiting; ++i)
            engine->Run();
    }

    // The value on top of the stack; the stack must hold at least one value.
    int32_t Top() const { return state->stack[state->stackPointer - 1]; }
};

// The single label is named "main", and it lies at offset 0.
inline ScriptImage OneLabel(const Code& code)
{
    ScriptImage image;
    image.labels.push_back({"main", code});
    return image;
}

} // namespace scripttest
