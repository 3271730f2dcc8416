// Engine foundation: the callback type through which engine objects send diagnostic reports.
#pragma once

#include "engine/base/LuCBFunc.h"
#include "engine/base/LuStr.h"

// Receives one report text ("NotClose ...", "TypeDiffers ...", ...).
using LuReportCallback = LuCallback<void, const LuStrA&>;
