// Engine foundation: replacing a file as a whole, so that a failed write never damages the
// file that was there before.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/LuStr.h"

class LuStream;

// Writes a temporary file in the target's folder through produce, flushes it to the device and
// renames it over the target. False when produce answers false, when any write came up short,
// or when flushing or renaming fails; the temporary file is then removed and the old file is
// left as it was.
bool LuAtomicWrite(const LuStrW& path, const std::function<bool(LuStream& out)>& produce);
bool LuAtomicWriteBytes(const LuStrW& path, const void* data, int32_t size);
