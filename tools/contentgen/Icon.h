#pragma once
#include "Common.h"
#include "Screens.h"

namespace contentgen {

// The program's icon for the desktop, as PNGs in the freedesktop size folders under <out>/icons/.
bool makeIcons(const Output& out, const Glyphs& g);

}  // namespace contentgen
