// Runs compiled scripts without any window or sound and reports every command as one JSON line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace script {

struct RunOptions {
    std::string folder;
    std::string scene;
    std::vector<int32_t> choices;  // answers to Select and MapMove, counting from 1
    int32_t musicResult = 0;
    int64_t maxSteps = 10'000'000;
};

// Exit codes: 0 the scene ended or the machine halted, 1 a load or script error (one line on err),
// 2 the step limit was reached.
int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err);

// {"cmd":"Name","args":[...]} with strings as JSON strings (invalid UTF-8 becomes U+FFFD).
std::string CommandJson(const std::string& name, const std::vector<std::string>& jsonArgs);
std::string JsonString(const std::string& text);

} // namespace script
