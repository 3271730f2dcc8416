// Menus: small helpers every menu screen uses (system sounds, pictures named by the form).
#pragma once

#include <cstdint>

#include "engine/base/LuStr.h"

class LuDisplayPanel;
class LuFileSystem;
class LuStdPanel;
class TDInputUnit;
class TFocusNav;
class TUnitHost;

namespace menu_parts {

// Plays one of the fourteen system sounds; silent without a sound device.
void PlaySound(TUnitHost& host, int32_t index);
// Loads the picture the panel's form text names; false (the panel left empty) when the text is
// empty, there is no file system or the file cannot be loaded.
bool LoadOwnPicture(LuStdPanel& panel, LuFileSystem* files);
// Loads the named picture onto the panel; false as above.
bool LoadPicture(LuStdPanel& panel, const LuStrA& name, LuFileSystem* files);
// One frame of keys for a screen's focus: cancel (logical button 1: Escape, Z, a pad's B) clicks
// the close button, confirm (0) clicks the focused button and a direction moves the focus. True when a key was used.
bool FocusKeys(TFocusNav& nav, TDInputUnit* input, LuDisplayPanel* closeButton);
// Debug line on stderr when LUCENT_DEBUG=1.
void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace menu_parts
