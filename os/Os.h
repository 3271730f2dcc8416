// The operating-system layer: window, events, threads, timers, folders and the other services the engine needs from Linux.
#pragma once

#include "os/OsDebug.h"
#include "os/OsInput.h"
#include "os/OsInstance.h"
#include "os/OsMessageBox.h"
#include "os/OsPaths.h"
#include "os/OsThread.h"
#include "os/OsTimer.h"
#include "os/OsWindow.h"
