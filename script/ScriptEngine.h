// The script machine: loads the scene table and one compiled script at a time, and runs the story as a
// stack machine whose whole state lives in the game state block.
#pragma once

#include "save/TGameState.h"
#include "script/ScriptFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class ScriptHost;
class ScriptSource;
class TReadHistory;
struct TSystemData;

class ScriptEngine {
public:
    // Called before every command with its index and its arguments in the order the command receives
    // them (the first argument first).
    using CommandTrace = std::function<void(int command, const int32_t* args, int count)>;

    // The state blocks, the source and the host must outlive the engine. The history and the host may be
    // null (no read history, nothing presented).
    ScriptEngine(ScriptSource& source, TGameState& state, TGameState& sceneStart, TSystemData& system,
                 TReadHistory* history, ScriptHost* host);

    // Reads "Scene.tbl"; EGameErr on failure (LastError says why).
    void Init();
    bool Ready() const { return ready_; }

    bool StartScene(const std::string& name);
    bool LoadScript(int32_t number);
    // The stamp in a script file's header, or -1 when the file is missing, short or names another script.
    int64_t StampOf(int32_t number);
    // Block offset of a label of the loaded script, or -1.
    int32_t FindLabel(const std::string& name) const;
    bool ResumeGame();
    // Executes until a command yields, the machine waits for the player or halts; answers halted.
    bool Run();
    void Step();
    void Answer(int32_t value);
    std::string StringOf(int32_t reference) const;

    void SetSilent(bool silent) { silent_ = silent; }
    bool Silent() const { return silent_; }
    void SetCommandTrace(CommandTrace trace) { trace_ = std::move(trace); }
    // Instructions one Run may execute before it returns to let the frame loop go on (0: no limit).
    void SetRunBudget(int64_t instructions) { runBudget_ = instructions; }
    // Instructions executed since the engine was made.
    int64_t StepCount() const { return steps_; }

    int32_t LoadedScript() const { return scriptNumber_; }
    uint32_t LoadedStamp() const;
    // Why the last failure happened, naming the file: a scene table that cannot be used, or a
    // scene or script that could not be started, loaded or called. Cleared as a scene starts or a
    // saved game resumes.
    const std::string& LastError() const { return lastError_; }
    TGameState& State() { return state_; }

private:
    struct Section {
        std::vector<uint8_t> code, calls, strings;
        std::vector<int32_t> slots;
        uint8_t header[script::kHeaderSize] = {};
    };

    [[noreturn]] void Fail(const std::string& message);
    void ReadSceneTable();
    // False with why naming the file and what is wrong with it.
    bool LoadInto(int32_t number, Section& out, std::string& why);
    void Adopt(int32_t number, Section&& section);
    // LoadScript, but a loaded script whose file changed since is read again.
    bool LoadCurrentCopy(int32_t number);
    int32_t EntryAddress(int32_t labelOffset) const;
    const char* CallText(int32_t offset) const;
    void SetSceneCalendar(const uint8_t* record);

    // Machine.
    void Push(int32_t value);
    int32_t Pop();
    int32_t Operand() const;
    void Execute(uint16_t op);
    void Arithmetic(uint16_t op);
    void DoCall();
    void DoReturn();
    void DoSceneJump();
    void PushFrame();
    void MarkMessageRead();

    // Commands and text (ScriptCommands.cpp, ScriptTextStep.cpp).
    void RunCommand(int index);
    void DispatchCommand(int index, const int32_t* a);
    void CmdText(int32_t ref);
    void TextStep();
    void NewLogLine();
    void AppendToPage(const std::string& piece);
    bool PageEmpty() const;
    void ClearPage();
    void ResetScenePresentation();
    void Fade(int32_t effect);
    void PlaceCharacter(int32_t slot, int32_t character);
    void CharacterChange(int32_t effect);
    void RainSoundUpdate();
    void RainChanged(int64_t power);
    void SetWaiting(int32_t kind);
    void Yield() { yielded_ = true; }
    bool Presenting() const { return host_ != nullptr && !silent_; }

    ScriptSource& source_;
    TGameState& state_;
    TGameState& sceneStart_;
    TSystemData& system_;
    TReadHistory* history_;
    ScriptHost* host_;
    CommandTrace trace_;

    bool ready_ = false;
    bool silent_ = false;
    std::vector<uint8_t> sceneData_;
    std::unordered_map<std::string, int32_t> sceneIndex_;
    uint32_t maxCode_ = 0, maxCalls_ = 0, maxStrings_ = 0, maxSlots_ = 0;
    int32_t scriptNumber_ = -1;
    Section loaded_;
    bool yielded_ = false;
    int32_t nextPc_ = 0;
    int64_t runBudget_ = 1 << 22;
    int64_t steps_ = 0;
    std::string lastError_;
};
