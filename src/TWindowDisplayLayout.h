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

// Where the frames stand (centres) and how their parts sit in them: inside the painted border
// every part keeps one margin from it, the title at the top, the buttons at the bottom.
inline constexpr float CX = 512, CY = 300;
inline constexpr float FRAME_BORDER = 20, FRAME_MARGIN = 14;
inline constexpr float BUTTON_W = 200, BUTTON_H = 64;
inline constexpr float TITLE_H = 50;

inline constexpr float frameTop(float cy, float h) { return cy - h / 2 + FRAME_BORDER + FRAME_MARGIN; }
inline constexpr float frameBottom(float cy, float h) { return cy + h / 2 - FRAME_BORDER - FRAME_MARGIN; }
inline constexpr float titleY(float cy, float h) { return frameTop(cy, h) + TITLE_H / 2; }
inline constexpr float buttonsY(float cy, float h) { return frameBottom(cy, h) - BUTTON_H / 2; }
// The room between the title and the buttons, and its middle.
inline constexpr float bodyTop(float cy, float h) { return frameTop(cy, h) + TITLE_H; }
inline constexpr float bodyBottom(float cy, float h) { return frameBottom(cy, h) - BUTTON_H; }
inline constexpr float bodyY(float cy, float h) { return (bodyTop(cy, h) + bodyBottom(cy, h)) / 2; }

inline constexpr float BIG_TITLE_Y = titleY(CY, BIG_H), BIG_BUTTONS_Y = buttonsY(CY, BIG_H);
inline constexpr float SMALL_TITLE_Y = titleY(CY, SMALL_H), SMALL_BUTTONS_Y = buttonsY(CY, SMALL_H);
// Two buttons side by side, and three in the big frame, spaced evenly across it.
inline constexpr float SMALL_PAIR_DX = 120, BIG_PAIR_DX = 150;
inline constexpr float BIG_TRIO_DX = BUTTON_W + (BIG_W - 2 * FRAME_BORDER - 3 * BUTTON_W) / 4;
// A small frame with only a title and buttons holds them together in its middle.
inline constexpr float LONE_GAP = 36;
inline constexpr float LONE_TITLE_Y = CY - (LONE_GAP + BUTTON_H) / 2;
inline constexpr float LONE_BUTTONS_Y = CY + (TITLE_H + LONE_GAP) / 2;
// The one-page help windows stand a little above the middle of the stage.
inline constexpr float HELP_FRAME_Y = CY - 30;
// The campaign dialog's body: its text, the saved-game notice, then progress and score side by
// side, the summaries of the result dialogs likewise.
inline constexpr float ARCADE_INFO_Y = bodyTop(CY, BIG_H) + 64;
inline constexpr float ARCADE_NOTICE_Y = CY + 4;
inline constexpr float ARCADE_SUMMARY_Y = bodyBottom(CY, BIG_H) - 48;
inline constexpr float SUMMARY_DX = 170;
// The close button, 20 in from the frame's top right corner.
inline constexpr float CLOSE_INSET = 20;

// The rows of the profile list and of the choices, between the title (and the choices' question)
// and the buttons; each row's rule lies along its lower edge. The touch slots are taller than a
// row, so a tap goes to the row whose band it lands in.
inline constexpr float SLOT_W = 450, SLOT_H = 80;
inline constexpr float RULE_H = 5;
inline constexpr float PROFILE_ROW_TOP = bodyTop(CY, BIG_H) + 10, PROFILE_ROW_STEP = 52;
inline constexpr float CHOICE_ROW_TOP = 200, CHOICE_ROW_STEP = 72;
// A difficulty's description stands right of its name and ends with the rule, one row high.
inline constexpr float DIFFICULTY_INFO_X = CX - 40;  // its left edge
inline constexpr float DIFFICULTY_INFO_W = CX + SLOT_W / 2 - 6 - DIFFICULTY_INFO_X;
inline constexpr float DIFFICULTY_INFO_H = CHOICE_ROW_STEP - RULE_H - 6;
inline constexpr float rowY(float top, float step, int i) { return top + step * (static_cast<float>(i) + 0.5f); }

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
