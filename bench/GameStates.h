// The states of the real game the benchmarks measure, reached the way the tests reach them: a
// booted game with a first profile, then a level of a mode, the zoom, a dialog or the match-3
// screen, each left to finish its opening animations.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "platform/app/App.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"
#include "vorn/gameEngine.h"

namespace gamestates {

inline platform::App& app() { return platform::App::instance(); }
inline vorn::Global& global() { return *vorn::Global::getInstance(); }

// The data folder this build tree uses, unless the environment names one.
inline void useBuildData() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("GLOAMSTEAD_DATA", GLOAM_BENCH_DATA_DIR, 0);
}

inline bool bootWithProfile(GameHarness& h) {
    if (!h.boot()) return false;
    if (TSaveGame::currentPlayer.name.empty()) {
        TSaveGame::usedSlot[0] = true;
        TSaveGame::playerName[0] = "Ann";
        TSaveGame::lastPlayer = 1;
        TSaveGame::_saveGame->set("lastPlayer", platform::StoreValue(static_cast<int32_t>(1)));
        TSaveGame::loadPlayer(0);
    }
    return true;
}

inline void closeDialog() {
    auto& wd = *TGlobalClass::_windowDisplay;
    wd.hideAllWindow(vorn::Global::GAMESCREEN_ID);
    if (wd._blackScreen) wd._blackScreen->setVisible(false);
}

inline void extrasMode(int mode, int style) {
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = mode;
    TGlobalClass::HOMode = style;
    TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    TGlobalClass::loadGame = false;
}

// The profile stands at its first mini-game (Arcade level 4).
inline void match3Level() {
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = 4;
    p.match3Level = 0;
    p.startedMatch3 = false;
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = false;
}

// A stage point on the scene's bare background.
inline std::optional<platform::Point> backgroundPoint() {
    GameScreen& gs = *global().gameScreen;
    for (float y = 20; y < 590; y += 7)
        for (float x = 220; x < 1010; x += 7)
            if (app().objectAt(x, y) == gs._background.get()) return platform::Point{x, y};
    return std::nullopt;
}

inline bool enterPlay(GameHarness& h, int mode, int style) {
    extrasMode(mode, style);
    h.game().fadeToScreen(global().gameScreen);
    return h.settle() && h.currentScreen() == global().gameScreen.get();
}

// A few seconds of frames: the state after its opening animations.
inline bool rest(GameHarness& h, bool ok) {
    if (ok) h.step(240);
    return ok;
}

inline bool classicAtRest(GameHarness& h) {
    if (!enterPlay(h, ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE)) return false;
    closeDialog();
    return rest(h, true);
}

// Brings a booted game into the named state; false for an unknown name or when it failed.
inline bool enter(GameHarness& h, const std::string& state) {
    if (state == "Title") return rest(h, true);
    if (state == "ClassicAtRest") return classicAtRest(h);
    if (state == "ClassicZoomed") {
        if (!enterPlay(h, ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE)) return false;
        closeDialog();
        h.step();
        auto at = backgroundPoint();
        if (!at) return false;
        // Two wheel pinches of four notches: the scene at its largest.
        for (int i = 0; i < 2; ++i) {
            app().injectWheel(at->x, at->y, 4);
            h.step(8);
        }
        return rest(h, global().gameScreen->zoomContainer && global().gameScreen->zoomContainer->scaleX() > 1.5f);
    }
    if (state == "Night" || state == "MagicLens") {
        const bool night = state == "Night";
        if (!enterPlay(h, night ? ConstClass::NIGHT_MODE : ConstClass::MAGICLENS_MODE,
                       night ? ConstClass::NIGHT_MODE : ConstClass::PICTURE_MODE))
            return false;
        closeDialog();
        return rest(h, true);
    }
    if (state == "StartDialogOpen") {
        // The second Arcade level opens with the zoom help over the dimmed scene.
        TGlobalClass::arcadeMode = true;
        TGlobalClass::newGame = false;
        TGlobalClass::loadGame = false;
        global().gameScreen->currentLevelArcade = 2;
        global().gameScreen->bonusLevel = false;
        h.game().fadeToScreen(global().gameScreen);
        return rest(h, h.settle() && TGlobalClass::_windowDisplay->_blackScreen->visible());
    }
    if (state == "Match3") {
        match3Level();
        h.game().fadeToScreen(global()._match3Screen);
        if (!h.settle() || h.currentScreen() != global()._match3Screen.get()) return false;
        closeDialog();
        return rest(h, true);
    }
    return false;
}

}  // namespace gamestates
