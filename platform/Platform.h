// Platform services: the keyboard and joypad input unit and its devices.
#pragma once

#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"
#include "platform/TInputBackend.h"
#include "platform/TSdlInputBackend.h"
