// Steps shared by the tests that play levels through the real game headless: a booted game with
// a first profile, the fade into the play screen, the start dialog put away, and stage points that
// reach a scene item or the bare background.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "platform/app/App.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace playsupport {

// Boots the game; when no profile was saved, creates a first one as the profile dialog does.
inline bool bootWithProfile(GameHarness& h) {
    if (!h.boot()) return false;
    if (TSaveGame::currentPlayer.name.empty()) {
        TSaveGame::resetSlot(0);
        TSaveGame::usedSlot[0] = true;
        TSaveGame::playerName[0] = "Ann";
        TSaveGame::lastPlayer = 1;
        TSaveGame::_saveGame->set("lastPlayer", platform::StoreValue(static_cast<int32_t>(1)));
        TSaveGame::loadPlayer(0);
    }
    return true;
}

// Fades to the play screen and lets it settle there.
inline void enterPlay(GameHarness& h) {
    h.game().fadeToScreen(h.global().gameScreen);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global().gameScreen.get());
}

// The next level of a running campaign (neither newGame nor loadGame set).
inline void enterArcadeLevel(GameHarness& h, int level) {
    TGlobalClass::arcadeMode = true;
    h.global().gameScreen->currentLevelArcade = level;
    h.global().gameScreen->bonusLevel = false;
    enterPlay(h);
}

// Puts away the dialog a level opens with, and the dim screen behind it.
inline void closeDialog() {
    auto& wd = *TGlobalClass::_windowDisplay;
    wd.hideAllWindow(vorn::Global::GAMESCREEN_ID);
    if (wd._blackScreen) wd._blackScreen->setVisible(false);
}

// A stage point where a tap reaches scene item k of the round first.
inline std::optional<platform::Point> pointOn(HOClass& round, int k) {
    auto& item = round.itemHOAr[k];
    const platform::Rect b = round.itemDisplayAr[k]->getBounds(nullptr);
    for (float y = b.y + 1; y < b.bottom(); y += 2)
        for (float x = b.x + 1; x < b.right(); x += 2)
            if (x > 200 && platform::App::instance().objectAt(x, y) == item->image.get())
                return platform::Point{x, y};
    return std::nullopt;
}

// A stage point where a tap reaches the scene's background and nothing on it.
inline std::optional<platform::Point> backgroundPoint(GameScreen& gs) {
    for (float y = 20; y < 590; y += 7)
        for (float x = 220; x < 1010; x += 7)
            if (platform::App::instance().objectAt(x, y) == gs._background.get()) return platform::Point{x, y};
    return std::nullopt;
}

}  // namespace playsupport
