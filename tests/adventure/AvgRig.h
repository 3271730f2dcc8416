// A story compiled in memory and an adventure unit over the test host, driven frame by frame with
// simulated keys; sounds go to a recorder whose voice plays until the test says it ended.
#pragma once

#include "adventure/TAvgUnit.h"
#include "engine/pack/LuPack.h"
#include "engine/pack/LuPackWriter.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptFormat.h"
#include "script/ScriptSource.h"
#include "tests/support/TestUnitHost.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace avgtest {

class CompiledSource : public ScriptSource {
public:
    explicit CompiledSource(const std::string& story)
    {
        script::CompiledProject project = script::CompileProject({{"story/main.lus", "script 1\n" + story}});
        files["Scene.tbl"] = project.sceneTable;
        for (auto& [number, bytes] : project.scripts)
            files[script::ScriptFileName(number)] = bytes;
    }
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override
    {
        auto it = files.find(name);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::vector<uint8_t>> files;
};

class RecordingAudio : public TAvgAudio {
public:
    RecordingAudio() : TAvgAudio(nullptr) {}
    bool PlayVoice(const std::string& name, LuFileSystem*, int32_t, int32_t) override
    {
        voices.push_back(name);
        voicePlaying = true;
        return true;
    }
    bool VoicePlaying() override { return voicePlaying; }
    void StopVoice() override { voicePlaying = false; }
    bool PlayEffect(const std::string& name, LuFileSystem*, int32_t, int32_t) override
    {
        effects.push_back(name);
        return true;
    }
    void PlaySystemSound(int32_t index) override { systemSounds.push_back(index); }
    void SetRainSound(int32_t sound) override { rainSounds.push_back(sound); }
    std::vector<std::string> voices;
    std::vector<int32_t> rainSounds;
    std::vector<std::string> effects;
    std::vector<int32_t> systemSounds;
    bool voicePlaying = false;
};

inline TAvgKeys Press(int32_t button)
{
    TAvgKeys k;
    k.pressed[button] = k.repeat[button] = k.held[button] = true;
    return k;
}

inline TAvgKeys Direction(int32_t d)
{
    TAvgKeys k;
    k.direction = d;
    return k;
}

// A working folder of its own holding voice packs "Voice/evNNN.pak" (relative paths resolve
// against the working folder, as the game's do against its own folder).
class VoiceFolder {
public:
    explicit VoiceFolder(const std::string& tag)
    {
        LuPackRegister();
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / ("lucent-avg-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "Voice");
        std::filesystem::current_path(dir_);
    }
    ~VoiceFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    // A pack with the given voice entries (the contents do not matter to the recorder).
    void AddPack(int pack, const std::vector<std::string>& entries)
    {
        LuPackWriter writer;
        std::string error;
        const uint8_t byte = 0;
        for (const std::string& e : entries)
            writer.Add(e, &byte, 1, LuPackKindChoice::kStored, 0, error);
        char name[32];
        std::snprintf(name, sizeof name, "Voice/ev%03d.pak", pack);
        writer.WriteFile((dir_ / name).string(), error);
    }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

struct AvgRig {
    explicit AvgRig(const std::string& story) : source(story)
    {
        unit = std::make_unique<TAvgUnit>(host, &source);
        auto recorder = std::make_unique<RecordingAudio>();
        audio = recorder.get();
        unit->SetAudio(std::move(recorder));
        if (!unit->Initialize())
            throw std::runtime_error("adventure did not start");
        host.root.AddChildPanel(unit->UnitPanel());
        unit->UnitPanel()->Activate();
        unit->UnitPanel()->Show();
    }
    ~AvgRig()
    {
        host.root.RemoveChildPanel(unit->UnitPanel());
        unit->Finish();
    }

    // One frame step: the keys, then the frame, as the game thread runs them.
    void Step(const TAvgKeys& keys = {})
    {
        host.StepFrame();
        unit->InputProc(keys);
        unit->Update(1);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Steps until the unit waits for a click (or a choice), at most n frames; answers whether it does.
    bool UntilWaiting(int n = 400)
    {
        for (int i = 0; i < n; ++i) {
            if (unit->WaitState() == TAvgUnit::kKeyWait || unit->WaitState() == TAvgUnit::kChoosing)
                return true;
            Step();
        }
        return unit->WaitState() == TAvgUnit::kKeyWait || unit->WaitState() == TAvgUnit::kChoosing;
    }
    void Click() { Step(Press(0)); }
    // Clicks through n lines, each time waiting for the line first.
    void Read(int n)
    {
        for (int i = 0; i < n; ++i) {
            UntilWaiting();
            Click();
        }
        UntilWaiting();
    }
    std::string MesLine(int i) { return unit->SubWin().MesText().LineText(i); }

    TestUnitHost host;
    CompiledSource source;
    std::unique_ptr<TAvgUnit> unit;
    RecordingAudio* audio = nullptr;
};

} // namespace avgtest
