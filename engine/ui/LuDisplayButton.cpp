/*
 * Holds the one explicit instantiation of the button template over standard panels.
 */
#include "engine/ui/LuDisplayButton.h"

template class LuDisplayButton<LuStdPanel>;
