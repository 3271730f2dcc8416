/*
 * Shared helpers for the menu screens. Each one returns quietly when its host sound device, file
 * system or input is absent, so screens can call them without checking first. A failed picture
 * load is reported through DebugLine, which prints only when the environment variable LUCENT_DEBUG
 * is exactly "1".
 */
#include "menus/MenuParts.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ui/LuPanelLoad.h"
#include "game/audio/GameAudio.h"
#include "game/host/FocusNav.h"
#include "game/host/TUnitHost.h"
#include "platform/TDInputUnit.h"

namespace menu_parts {

void PlaySound(TUnitHost& host, int32_t index)
{
    if (GameAudio* audio = host.Audio())
        audio->PlaySystemSound(index);
}

bool LoadOwnPicture(LuStdPanel& panel, LuFileSystem* files)
{
    return LoadPicture(panel, panel.Text(), files);
}

bool LoadPicture(LuStdPanel& panel, const LuStrA& name, LuFileSystem* files)
{
    if (files == nullptr || name.Length() == 0)
        return false;
    if (SetPanelImageFile(panel, name, *files))
        return true;
    DebugLine("menu: picture %s is missing\n", name.c_str());
    return false;
}

bool FocusKeys(TFocusNav& nav, TDInputUnit* input, LuDisplayPanel* closeButton)
{
    if (input == nullptr)
        return false;
    // Cancel is checked before confirm, so a frame with both pressed only clicks the close button.
    // With no close button the cancel press counts as unused.
    if (input->IsPressed(1))
        return closeButton != nullptr && nav.Click(*closeButton);
    if (input->IsPressed(0))
        return nav.Activate();
    const int32_t direction = input->GetDirection();
    // kDirectionNone means no direction this frame; otherwise the result is whatever Move reports.
    return direction != kDirectionNone && nav.Move(direction);
}

void DebugLine(const char* format, ...)
{
    const char* debug = std::getenv("LUCENT_DEBUG");
    if (debug == nullptr || std::strcmp(debug, "1") != 0)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace menu_parts
