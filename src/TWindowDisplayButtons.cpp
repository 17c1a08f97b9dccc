// Button handling: the dialogs' buttons, the game settings and starting or continuing the campaign.
#include "TWindowDisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplayLayout.h"
#include "TWindowDisplayWidgets.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "vorn/Global.h"

using TS = TWindowState;
using NB = TNonStateButton;
using namespace WindowWidgets;
using namespace WindowLayout;

// ---------------------------------------------------------------------------------------------
// Arcade

void TWindowDisplay::startNewArcade() {
    // The flags must be set before the fade begins: they tell the play screen what to start.
    // arcadeMode selects the campaign, and newGame asks for a fresh start where continueArcade
    // sets loadGame instead. The difficulty is written here because an Extras mode may have left
    // another one in the global.
    TGlobalClass::arcadeMode = true;
    if (auto& title = _global->_mainMenuScreen) title->setStarted(true);
    TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    if (_global->_game) _global->_game->fadeToScreen(_global->gameScreen);
}

// Continues the campaign from the profile's level. Unlike startNewArcade it leaves the difficulty
// alone and sets loadGame, not newGame.
void TWindowDisplay::continueArcade() {
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = true;
    // The clamped level is written back to the profile, so the screen opened next works with the
    // same level that chose it. openArcadeSaved shows its progress by the same clamped value.
    const int level = clampedArcadeLevel();
    TSaveGame::currentPlayer.currentLevelArcade = level;
    if (!_global->_game) return;
    // Every fifth level, counted from zero, is a match-3 round: levels 4, 9 and 14 open the
    // match-3 screen, while 5 to 8 go to the normal play screen.
    if (level % 5 == 4) _global->_game->fadeToScreen(_global->_match3Screen);
    else _global->_game->fadeToScreen(_global->gameScreen);
}

// ---------------------------------------------------------------------------------------------
// Touches

void TWindowDisplay::chooseGameSetting(platform::TouchEvent& e) {
    // The touched slot serves only to find the touch and as the first candidate; the loop below
    // may replace it with a neighbour.
    auto* slot = dynamic_cast<platform::DisplayObject*>(e.currentTarget());
    const platform::Touch* touch = slot ? e.getTouch(slot, platform::TouchPhase::BEGAN) : nullptr;
    if (!touch) return;
    // The slots are taller than the rows they stand for, so neighbours overlap: the tap goes to
    // the shown row whose middle lies nearest to it.
    float best = std::numeric_limits<float>::max();
    // With row middles at 200 and 240, a tap at 225 lies 25 from the first and 15 from the second,
    // so the second wins even when the event came from the first. On a tie the earlier row keeps
    // the tap.
    for (const auto& s : chooseSlotAr) {
        if (!s->visible()) continue;
        const platform::Rect r = s->getBounds(nullptr);
        const float d = std::abs(r.y + r.height / 2 - touch->globalY);
        if (d < best) {
            best = d;
            slot = s.get();
        }
    }
    // The slot's name carries its value: openProfileList writes the row index 0 to 4,
    // placeChoiceSlot a list-style or difficulty code. The same number therefore means different
    // things, and activeState decides which. A name that does not parse ends the tap.
    int value = -1;
    try {
        value = std::stoi(slot->name());
    } catch (...) {
        return;
    }
    if (chooseExtrasRow(value)) return;
    if (activeState == TS::CHANGE_PLAYER) chooseProfileRow(value);
}

void TWindowDisplay::onButtonTouch(platform::TouchEvent& e) {
    auto* button = dynamic_cast<TNonStateButton*>(e.currentTarget());
    if (!button || !e.getTouch(button, platform::TouchPhase::BEGAN)) return;
    // Keep the button alive while its handler may tear the dialogs down.
    auto keep = button->sharedFromThis();
    // Roles such as OK, Yes, No and New Game are shared by several dialogs. Each handler answers
    // false when the open dialog is not one of its own, and the tap then falls through to the next
    // one and at last to the switch.
    if (onInGameButton(*button)) return;
    if (onExtrasButton(*button)) return;
    // A copy, because the handlers below call showWindow, which overwrites activeState.
    const unsigned s = activeState;
    switch (button->idx) {
        case NB::YES_BUTTON:
            if (s == TS::DELETE_PLAYER) deletePlayer();
            else if (s == TS::CREATE_NEW_PLAYER) createPlayer();
            break;
        case NB::NO_BUTTON:
            if (s == TS::DELETE_PLAYER || s == TS::CREATE_NEW_PLAYER) {
                hideSmallFrame();
                hide(_blackScreen);
                hideNameField();
                showWindow(TS::CHANGE_PLAYER);
            }
            break;
        case NB::PLAY_BUTTON:
            if (s == TS::SHOWARCADE_NO_SAVE) startNewArcade();
            break;
        case NB::CONTINUE_BUTTON:
            if (s == TS::SHOWARCADE_SAVED) {
                continueArcade();
            } else if (isModeSavedGame(s)) {
                // The play screen restores the mode's game with its own difficulty and list style.
                TGlobalClass::loadGame = true;
                if (_global->_game) _global->_game->fadeToScreen(_global->gameScreen);
            }
            break;
        case NB::NEWGAME_BUTTON:
            if (s == TS::SHOWARCADE_SAVED) showWindow(TS::CONFIRMARCADE_NEWGAME);
            break;
        case NB::CANCEL_BUTTON:
            cancelWindow();
            break;
        case NB::CONFIRMEXIT_BUTTON:
            if (platform::App::exists()) platform::App::instance().quit();
            break;
        case NB::CANCELEXIT_BUTTON:
            // This list is enough for the exit question: it opens with an empty info text and
            // without a close button, so neither is on screen.
            hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallUniButton, smallWidgetNotifMenu,
                    _blackScreen);
            break;
        case NB::CONFIRM_ARCADE_NEWGAME_BUTTON:
            startNewArcade();
            break;
        case NB::OK_BUTTON:
            if (s == TS::USED_NAME_WARNING) {
                okChain(true);
            } else if (s == TS::JUSTUNLOCK_CLASSIC || s == TS::JUSTUNLOCK_MEMORY || s == TS::JUSTUNLOCK_SURVIVAL ||
                       s == TS::JUSTUNLOCKED_FLASH) {
                okChain(false);
            } else if (TS::isHelp(s)) {
                // The page has to close while activeState still holds the help code, since
                // closeHelpPage tests and records it; the showWindow below replaces it.
                closeHelpPage();
                if (s == static_cast<unsigned>(TS::MEMORY_HELP)) {
                    if (auto& gs = _global->gameScreen) {
                        gs->onMemorize = true;
                        // The time to memorise grows with the list: 10 items give 30.0.
                        gs->memorizeDuration = 3.0 * TGlobalClass::maxItems;
                    }
                    showWindow(TS::SETUP_MEMORY_ITEM);
                }
            }
            break;
        case NB::DELETE_PLAYER_BUTTON:
            showWindow(TS::DELETE_PLAYER);
            break;
        case NB::CREATE_PLAYER_BUTTON:
            showWindow(TS::CREATE_NEW_PLAYER);
            break;
        case NB::SELECT_PLAYER:
            selectPlayer(choosenPlayerSlot);
            break;
        case NB::NEXT_PAGE:
            // Nine pages, numbered 0 to 8, turn in a circle: Next on 8 gives 0, and Previous on 0
            // goes to -1 and from there to 8.
            helpPage = (helpPage + 1) % 9;
            showWindow(TS::HOWTOPLAY);
            break;
        case NB::PREV_PAGE:
            helpPage -= 1;
            if (helpPage < 0) helpPage = 8;
            showWindow(TS::HOWTOPLAY);
            break;
        default:
            // Roles without an effect here (0, more games, bonus level, score buttons).
            break;
    }
}
