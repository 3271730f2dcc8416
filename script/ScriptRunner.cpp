/*
 * Runs one scene of compiled scripts from a folder and prints each executed command as a JSON
 * line. RunScene builds fresh game state, scene-start state, system data and read history,
 * initializes the engine, starts the named scene and installs a command trace that formats each
 * command through CommandJson and JsonString. Its loop hands the engine the steps left of
 * maxSteps, answers each wait from the given choices or music result, and maps the outcome to an
 * exit code. JsonString escapes quotes, backslashes and control bytes and replaces each malformed
 * UTF-8 byte with U+FFFD.
 */
#include "script/ScriptRunner.h"

#include "engine/base/LuErrors.h"
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptEngine.h"
#include "script/ScriptSource.h"

#include <cstdio>
#include <memory>

namespace script {

namespace {

// Appends one UTF-8 character when it is well formed; answers its length, or 0.
size_t ValidUtf8(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone sets the length; continuation bytes, 0xC0, 0xC1 and 0xF5 and above give
    // 0. For example 0xE3 gives 3, 0xC1 gives 0.
    const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    // Every following byte must have the form 10xxxxxx, or the whole sequence is rejected.
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (const size_t n = ValidUtf8(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            // Only one byte is replaced per pass, so a sequence cut short by the end of the text,
            // such as E3 81, yields two U+FFFD characters.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out + "\"";
}

std::string CommandJson(const std::string& name, const std::vector<std::string>& jsonArgs)
{
    std::string out = "{\"cmd\":" + JsonString(name) + ",\"args\":[";
    for (size_t i = 0; i < jsonArgs.size(); ++i)
        out += (i ? "," : "") + jsonArgs[i];
    return out + "]}";
}

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err)
{
    ScriptFolderSource source(options.folder);
    auto state = std::make_unique<TGameState>();
    auto sceneStart = std::make_unique<TGameState>();
    auto system = std::make_unique<TSystemData>();
    auto history = std::make_unique<TReadHistory>();
    ResetGameState(*state);
    ResetGameState(*sceneStart);
    ResetSystemData(*system);
    // The engine is handed references to these objects, so they must stay alive until it is done;
    // the unique_ptrs hold them for the whole call.
    ScriptEngine engine(source, *state, *sceneStart, *system, history.get(), nullptr);
    try {
        engine.Init();
    } catch (const EGameErr&) {
        err << "error: " << options.folder << ": " << engine.LastError() << "\n";
        return 1;
    }
    if (!engine.StartScene(options.scene)) {
        err << "error: scene '" << options.scene << "' is not in the scene table or its script does not load\n";
        return 1;
    }
    engine.SetCommandTrace([&](int command, const int32_t* args, int count) {
        const CommandInfo& info = Command(command);
        std::vector<std::string> json;
        for (int k = 0; k < count; ++k)
            json.push_back(info.stringArgs >> k & 1 ? JsonString(engine.StringOf(args[k])) : std::to_string(args[k]));
        out << CommandJson(info.name, json) << "\n";
    });
    size_t nextChoice = 0;
    // Choices count from 1; once the list runs out every further answer is 1, the first option.
    auto choose = [&] { return nextChoice < options.choices.size() ? options.choices[nextChoice++] : 1; };
    try {
        for (;;) {
            // StepCount is cumulative, so each pass gets only what is left of maxSteps, and the
            // total can never go past it.
            const int64_t left = options.maxSteps - engine.StepCount();
            if (left <= 0)
                return 2;
            engine.SetRunBudget(left);
            // True means the scene ended or the machine halted, which is exit code 0.
            if (engine.Run())
                return 0;
            if (!state->waiting)
                continue;  // a yield or a wait: satisfied at once
            // Wait kind 4 is answered with the music result, which is also stored in the state;
            // any other wait gets the zero-based choice.
            if (state->waitKind == 4) {
                state->musicResult = options.musicResult;
                engine.Answer(options.musicResult);
            } else {
                engine.Answer(choose() - 1);
            }
        }
    } catch (const EGameErr&) {
        // The error location is taken from the state, the script file by number and the program
        // counter.
        err << "error: script error in " << ScriptFileName(state->scriptNumber) << " at " << state->pc << "\n";
        return 1;
    }
}

} // namespace script
