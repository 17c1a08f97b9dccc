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
// A target's picture is centred at x 70 and its counter starts at x 90: the picture is drawn no
// larger than this square so the two keep apart.
inline constexpr float TARGET_PICTURE_MAX = 38;
// A score popup rises this far, but its box never above the top of the stage.
inline constexpr float POPUP_RISE = 70;

inline std::string text(const char* key) { return TGlobalClass::getText(key); }

inline TWindowDisplay* dialogs() { return TGlobalClass::_windowDisplay.get(); }

}  // namespace Match3MiniGameHelpers
