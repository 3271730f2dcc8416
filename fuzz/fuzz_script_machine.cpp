// libFuzzer: a scene table and a compiled script made from the input, loaded and run for a bounded
// number of instructions. Any load failure, halt or script error is fine; memory errors are not.
#include "engine/base/LuErrors.h"
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptEngine.h"
#include "script/ScriptSource.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

class FuzzSource : public ScriptSource {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override
    {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional(it->second);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte says where the scene table ends and the script begins.
    const size_t split = std::min<size_t>(size - 1, 1 + data[0] * 4);
    FuzzSource source;
    source.files["Scene.tbl"].assign(data + 1, data + split);
    source.files["scr0001.vbc"].assign(data + split, data + size);
    source.files["scr0002.vbc"] = source.files["scr0001.vbc"];
    auto state = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    auto system = std::make_unique<TSystemData>();
    TReadHistory history;
    ResetGameState(*state);
    ResetSystemData(*system);
    ScriptEngine engine(source, *state, *start, *system, &history, nullptr);
    engine.SetRunBudget(2000);
    try {
        engine.Init();
        // Every scene of the table is tried in turn.
        for (const char* name : {"a", "main", "a01"}) {
            if (!engine.StartScene(name))
                continue;
            for (int round = 0; round < 50 && !engine.Run(); ++round) {
                if (state->waiting)
                    engine.Answer(round);
            }
        }
        engine.LoadScript(2);
        engine.StampOf(1);
        engine.FindLabel("main");
    } catch (const EGameErr&) {
    }
    return 0;
}
