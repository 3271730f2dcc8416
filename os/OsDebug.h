// Diagnostic output for developers: written to stderr when LUCENT_DEBUG=1, silent otherwise.
#pragma once

#include <string_view>

namespace os {

bool DebugEnabled();
// Writes one line (a newline is added); safe to call from any thread.
void DebugOut(std::string_view text);

}  // namespace os
