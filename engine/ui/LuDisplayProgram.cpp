/*
 * Explicitly instantiates both animated-panel templates for LuStdPanel, matching the header's
 * extern declarations.
 */
#include "engine/ui/LuDisplayProgram.h"

template class LuDisplayAnime<LuStdPanel>;
template class LuDisplayProgram<LuStdPanel>;
