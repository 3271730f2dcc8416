// Panels, events and forms: loading pictures, masks and animation tables onto panels.
#pragma once

#include <cstdint>

#include "engine/base/LuStr.h"
#include "engine/ui/LuDisplayProgram.h"
#include "engine/ui/LuStdPanel.h"

class LuFileSystem;

// The picture file becomes the panel's picture (kept alive by the panel), with a mask and draw mode
// 1 for a PNG with alpha, else draw mode 0. False (the panel unchanged) when it cannot be loaded.
bool SetPanelImageFile(LuStdPanel& panel, const LuStrA& name, LuFileSystem& files);
// A blank picture (and mask) of that size in the screen's format, kept alive by the panel.
bool CreatePanelImage(LuStdPanel& panel, int32_t width, int32_t height, bool withMask);
// Detaches and frees what the loaders attached.
void ReleasePanelImage(LuStdPanel& panel);
// base + ".png" as SetPanelImageFile, then base + ".anm": the panel takes the table, its cell count
// follows the table and the animation restarts. False when either file cannot be loaded.
bool SetPanelAnimeFile(LuStdProgram& panel, const LuStrA& baseName, LuFileSystem& files);
