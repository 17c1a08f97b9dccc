#pragma once

// Colours, places and helpers shared by the files of Match3MiniGame.

#include <cstdint>
#include <string>

#include "TGlobalClass.h"
#include "TWindowDisplay.h"

namespace Match3MiniGameHelpers {

inline constexpr uint32_t WHITE = 0xFFFFFF;
inline constexpr uint32_t BLACK = 0x000000;
inline constexpr float BANNER_PARK_X = -500;
inline constexpr float BANNER_Y = 300;

inline std::string text(const char* key) { return TGlobalClass::getText(key); }

inline TWindowDisplay* dialogs() { return TGlobalClass::_windowDisplay.get(); }

}  // namespace Match3MiniGameHelpers
