// Panels, events and forms: input events and listeners, the display panel tree, the panel kinds,
// and the forms from whose texts every screen is built.
#pragma once

#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuDisplayPanel.h"
#include "engine/ui/LuDisplayProgram.h"
#include "engine/ui/LuEvent.h"
#include "engine/ui/LuEventListener.h"
#include "engine/ui/LuLayeredObject.h"
#include "engine/ui/LuPanelLoad.h"
#include "engine/ui/LuStdNum.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/ui/LuStdText.h"
#include "engine/ui/LuTextPainter.h"
#include "engine/ui/TStdForm.h"
