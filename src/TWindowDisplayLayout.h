#pragma once

// Sizes and helpers shared by the files of TWindowDisplay.

#include <algorithm>

#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowState.h"

namespace WindowLayout {

inline constexpr float BIG_W = 700, BIG_H = 460;
inline constexpr float SMALL_W = 520, SMALL_H = 320;
inline constexpr float NAME_FIELD_W = SMALL_W - 180, NAME_FIELD_H = 40;

inline bool isModeSavedGame(unsigned code) {
    switch (code) {
        case TWindowState::CLASSIC_NEWGAME:
        case TWindowState::MEMORY_NEWGAME:
        case TWindowState::SURVIVAL_NEWGAME:
        case TWindowState::FLASH_NEWGAME:
        case TWindowState::MIRRORED_NEWGAME:
        case TWindowState::MAGICLENS_NEWGAME:
        case TWindowState::HALFBAKED_NEWGAME:
        case TWindowState::MYSTERY_NEWGAME:
        case TWindowState::NEGATIVE_NEWGAME:
        case TWindowState::NIGHT_NEWGAME:
            return true;
        default:
            return false;
    }
}

inline int arcadeLevels() { return TGlobalClass::MAX_LEVEL_ARCADE != 0 ? TGlobalClass::MAX_LEVEL_ARCADE : 150; }

// A profile that never finished a level holds 0; every reader takes the level within the campaign.
inline int clampedArcadeLevel() {
    return std::clamp(TSaveGame::currentPlayer.currentLevelArcade, 1, arcadeLevels());
}

}  // namespace WindowLayout
