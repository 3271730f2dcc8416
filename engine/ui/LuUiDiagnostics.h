// Panels, events and forms: the diagnostic line writer shared by the event and form code.
#pragma once

#include <string_view>

// Writes one diagnostic text to the process's debug output (stderr unless a sink is installed).
void LuUiDebugOut(std::string_view text);

// Replaces the output of LuUiDebugOut; null restores stderr. Tests install a sink to read the lines.
using LuUiDebugSink = void (*)(std::string_view text);
void LuSetUiDebugSink(LuUiDebugSink sink);
