// Steps shared by the tests that play levels through the real game headless: a booted game with
// a first profile, the fade into the play screen, the start dialog put away, and stage points that
// reach a scene item or the bare background.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "TNonStateButton.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace playsupport {

// Boots the game; when no profile was saved, creates a first one as the profile dialog does.
inline bool bootWithProfile(GameHarness& h) { return h.bootWithProfile(); }

// Fades to the play screen and lets it settle there.
inline void enterPlay(GameHarness& h) {
    h.game().fadeToScreen(h.global().gameScreen);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global().gameScreen.get());
}

// With a screen's load under way (its fade started): the screen is built in the frame after the
// one that loaded its last file, not in that frame, which spent its time on the file.
inline void expectBuiltInTheFrameAfterItsLastFile(GameHarness& h, const std::function<bool()>& built) {
    auto& assets = *h.global().assetManager;
    bool loading = false;
    ASSERT_TRUE(h.stepUntil([&] {
        loading = loading || assets.isLoading();
        return built() || (loading && !assets.isLoading());
    }, 900));
    EXPECT_FALSE(built()) << "built in the frame that loaded its last file";
    h.step();
    EXPECT_TRUE(built());
    ASSERT_TRUE(h.settle());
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

// A new game of an Extras mode in `style` at normal difficulty, as the Extras dialogs leave it,
// with the level's opening dialog put away.
inline void startExtrasGame(GameHarness& h, int mode, int style) {
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = mode;
    TGlobalClass::HOMode = style;
    TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    enterPlay(h);
    if (::testing::Test::HasFatalFailure()) return;
    closeDialog();
    h.step();
}

// A fresh game booted with a profile and put straight into a new Extras game (the fixture of the
// tests that play one level of a mode).
inline void bootIntoExtrasGame(std::unique_ptr<GameHarness>& h, int mode, int style) {
    h = std::make_unique<GameHarness>();
    ASSERT_TRUE(bootWithProfile(*h));
    ASSERT_NO_FATAL_FAILURE(startExtrasGame(*h, mode, style));
}

// Taps the middle of the shown dialog button that has `role` (a TNonStateButton code); false
// when no shown button has it.
inline bool pressButton(GameHarness& h, unsigned int role) {
    for (const auto& b : TGlobalClass::_windowDisplay->buttonAr) {
        if (!b || b->idx != role || !b->visible() || !b->stage()) continue;
        const platform::Rect r = b->getBounds(nullptr);
        h.tap(r.x + r.width / 2, r.y + r.height / 2);
        return true;
    }
    return false;
}

inline bool backdropShown() {
    const auto& wd = TGlobalClass::_windowDisplay;
    return wd && wd->_blackScreen && wd->_blackScreen->visible();
}

// Closes the dialogs a level opens with by their own buttons, as a player does: a help page's
// button (which may lead on to memorising), the memorise and bonus-round Start.
inline void pressOpeningDialogs(GameHarness& h) {
    for (int guard = 0; guard < 3 && backdropShown(); ++guard) {
        const int state = static_cast<int>(TGlobalClass::_windowDisplay->activeState);
        const bool help = state >= TWindowState::CLASSIC_HELP && state <= TWindowState::WORD_HELP;
        const bool start = state == TWindowState::SETUP_MEMORY_ITEM || state == TWindowState::BONUS_LEVEL;
        if (!help && !start) break;
        ASSERT_TRUE(pressButton(h, help ? TNonStateButton::OK_BUTTON : TNonStateButton::START_BUTTON)) << state;
    }
}

// The Next Level button of the result dialog that is open, then the fade to what it leads to.
inline void pressNextLevel(GameHarness& h) {
    ASSERT_TRUE(pressButton(h, TNonStateButton::NEXT_LEVEL)) << "no Next Level button shows";
    ASSERT_TRUE(h.settle());
}

// The level's hidden debug action: three presses of Escape complete it at once.
inline void completeByEscape(GameHarness& h) {
    for (int i = 0; i < 3; ++i) h.key(platform::Keyboard::ESCAPE);
}

// The pause button, then Main Menu: the level is saved for Continue and the title screen comes.
inline void leaveToTitle(GameHarness& h) {
    h.tap(74, 574);
    ASSERT_EQ(TGlobalClass::_windowDisplay->activeState, TWindowState::PAUSE_GAME);
    ASSERT_TRUE(pressButton(h, TNonStateButton::MAINMENU_BUTTON));
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(h.global()._mainMenuScreen.get()));
}

// Items whose find-list entries are shown and not found, in entry order.
inline std::vector<int> shownItems(HOClass& r) {
    std::vector<int> out;
    for (auto& c : r.itemUIAr)
        if (c->displayed && !c->itemIsFound) out.push_back(c->itemIdx);
    for (auto& t : r.itemTextUIAr)
        if (t->aktif && !t->itemIsFound && !r.itemHOAr[t->idx]->found) out.push_back(t->idx);
    return out;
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
