// Instructions per second of the script machine on an arithmetic loop and on a text-heavy scene, next to a
// minimal switch interpreter running the same loop (the reference measured in the same run).
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFormat.h"
#include "script/ScriptSource.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Iterations of the script loop in kLoop, so each Play of that scene runs the loop body 20000
// times before the condition fails.
constexpr int kLoopCount = 20000;

// Holds compiled files in memory by name; Load returns a copy of the stored bytes, or nullopt for
// a name that was never stored.
class MemorySource : public ScriptSource {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override
    {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional(it->second);
    }
};

// Members are destroyed in reverse order of declaration, so engine goes first, before the source,
// states, system data and history it was given.
struct Story {
    MemorySource source;
    std::unique_ptr<TGameState> state = std::make_unique<TGameState>();
    std::unique_ptr<TGameState> start = std::make_unique<TGameState>();
    std::unique_ptr<TSystemData> system = std::make_unique<TSystemData>();
    TReadHistory history;
    std::unique_ptr<ScriptEngine> engine;

    explicit Story(const std::string& body)
    {
        // The scene header comes before the body, so each body line needs four spaces of indent to
        // fall inside scene main; at(1) throws if the compile produced no script numbered 1.
        const script::CompiledProject p = script::CompileProject({{"bench.lus", "script 1\nscene main:\n" + body}});
        source.files["scr0001.vbc"] = p.scripts.at(1);
        source.files["Scene.tbl"] = p.sceneTable;
        ResetGameState(*state);
        ResetSystemData(*system);
        engine = std::make_unique<ScriptEngine>(source, *state, *start, *system, &history, nullptr);
        engine->Init();
        engine->SetRunBudget(0);
    }

    // Runs the scene to its end; answers the number of instructions executed.
    int64_t Play()
    {
        // StepCount keeps growing across plays, so only the difference from before the scene
        // started is returned.
        const int64_t before = engine->StepCount();
        engine->StartScene("main");
        // Run is called again until it returns true, and any wait for input is answered with 0 so
        // the loop can continue.
        while (!engine->Run()) {
            if (state->waiting)
                engine->Answer(0);
        }
        return engine->StepCount() - before;
    }
};

// v1 is multiplied by 3 each pass and wraps around, while v0 % 7 keeps the sum changing: on the
// first pass v0 becomes 1 and v1 = 1 * 3 + 1 = 4, and on the second v0 = 2 and v1 = 14.
const std::string kLoop = "    v0 = 0\n    v1 = 1\n    while v0 < " + std::to_string(kLoopCount) +
                          ":\n        v0 += 1\n        v1 = v1 * 3 + v0 % 7\n";

void BM_ScriptArithmeticLoop(benchmark::State& bench)
{
    Story story(kLoop);
    int64_t instructions = 0;
    // The instruction count is summed over every iteration, and kIsRate divides it by the total
    // time to give instructions per second.
    for (auto _ : bench)
        instructions += story.Play();
    bench.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptArithmeticLoop);

void BM_ScriptTextScene(benchmark::State& bench)
{
    std::string body;
    // Two hundred lines of text, each with {v1} in it, so the scene also covers text output that
    // refers to a variable.
    for (int i = 0; i < 200; ++i)
        body += "    \"Line " + std::to_string(i) + ": the rain kept falling on the quiet street, and {v1} lamps were lit.\"\n";
    Story story(body);
    int64_t instructions = 0;
    for (auto _ : bench)
        instructions += story.Play();
    bench.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptTextScene);

// The reference: the same loop's bytecode (as the compiler emits it) run by a bare switch over a plain
// array stack, with no bounds checks, no game state and no command table.
void BM_ReferenceSwitchInterpreter(benchmark::State& bench)
{
    Story story(kLoop);
    // Reads the bytecode that Story put in the source, so this run uses exactly what the compiler
    // produced for kLoop.
    const std::vector<uint8_t>& file = story.source.files["scr0001.vbc"];
    const uint32_t codeOffset = script::ReadU32(&file[script::kHdrCodeOffset]);
    const uint8_t* code = &file[codeOffset];
    // The entry pc is the 16-bit value at byte 4 of the code block plus kLabelHeader; every pc
    // below is an offset from code.
    const uint32_t entry = script::kLabelHeader + script::ReadU16(code + 4);
    int64_t instructions = 0;
    for (auto _ : bench) {
        // The stack and variables are set up again on each iteration, so every run starts from v0
        // = 0, as Play does.
        int32_t stack[256];
        int32_t vars[64] = {};
        int sp = 0;
        uint32_t pc = entry;
        bool done = false;
        while (!done) {
            const uint16_t op = script::ReadU16(code + pc);
            const int32_t operand = script::HasOperand(op) ? script::ReadI32(code + pc + 2) : 0;
            // The next pc is worked out before the switch; the jumps below replace it.
            uint32_t next = pc + static_cast<uint32_t>(script::InstructionLength(op));
            ++instructions;
            switch (op) {
            case script::kPush: stack[sp++] = operand; break;
            // Jump targets are relative to the start of the current instruction, not to next.
            case script::kJump: next = pc + static_cast<uint32_t>(operand); break;
            case script::kJumpZero:
                if (stack[--sp] == 0)
                    next = pc + static_cast<uint32_t>(operand);
                break;
            // Replaces the variable index on top of the stack with that variable's value.
            case script::kGetVar: stack[sp - 1] = vars[stack[sp - 1]]; break;
            // Expects the index under the value, and pops both.
            case script::kSetVar: vars[stack[sp - 2]] = stack[sp - 1]; sp -= 2; break;
            // Adding and multiplying as unsigned lets v1 wrap without signed overflow, since it
            // grows threefold on every pass.
            case script::kAdd: --sp; stack[sp - 1] = static_cast<int32_t>(static_cast<uint32_t>(stack[sp - 1]) + static_cast<uint32_t>(stack[sp])); break;
            case script::kMul: --sp; stack[sp - 1] = static_cast<int32_t>(static_cast<uint32_t>(stack[sp - 1]) * static_cast<uint32_t>(stack[sp])); break;
            // A zero divisor gives 0 instead of dividing.
            case script::kMod: --sp; stack[sp - 1] = stack[sp] == 0 ? 0 : stack[sp - 1] % stack[sp]; break;
            case script::kLess: --sp; stack[sp - 1] = stack[sp - 1] < stack[sp]; break;
            // Any opcode not listed ends the run, and that last instruction is counted as well.
            default: done = true; break;
            }
            pc = next;
        }
        // Keeps the variables live, so the compiler cannot drop the loop.
        benchmark::DoNotOptimize(vars);
    }
    bench.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceSwitchInterpreter);

} // namespace

BENCHMARK_MAIN();
