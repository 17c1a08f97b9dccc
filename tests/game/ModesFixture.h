// Shared set-up for the round-mode tests: boots the real game headless with a first profile,
// enters the play screen in a given mode and taps scene items at stage points.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "PlaySupport.h"
#include "platform/app/App.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

class ModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<GameHarness>();
        ASSERT_TRUE(playsupport::bootWithProfile(*h));
    }
    void TearDown() override { h.reset(); }

    GameScreen& gs() { return *h->global().gameScreen; }
    HOClass& round() { return *gs()._HOClass; }
    TWindowDisplay& dialogs() { return *TGlobalClass::_windowDisplay; }

    void enterPlay() { playsupport::enterPlay(*h); }
    void extrasGame(int mode, int style, int difficulty) {
        TGlobalClass::arcadeMode = false;
        TGlobalClass::gameMode = mode;
        TGlobalClass::HOMode = style;
        TGlobalClass::gameDifficulty = difficulty;
        TGlobalClass::newGame = true;
        enterPlay();
    }
    void arcadeLevel(int level) { playsupport::enterArcadeLevel(*h, level); }
    // The level's opening dialogs, closed by their own buttons.
    void pressOpeningDialogs() { playsupport::pressOpeningDialogs(*h); }
    bool pressButton(unsigned int role) { return playsupport::pressButton(*h, role); }
    unsigned int dialogShown() { return playsupport::backdropShown() ? dialogs().activeState : 0; }

    // The round the play screen built for the level when it is of class T, else null.
    template <class T>
    T* roundAs() {
        return gs()._HOClass ? dynamic_cast<T*>(gs()._HOClass.get()) : nullptr;
    }

    // A stage point where a tap reaches scene item k first.
    std::optional<platform::Point> pointOn(int k) { return playsupport::pointOn(round(), k); }
    void touch(platform::TouchPhase phase, platform::Point p, int id = 0) {
        platform::App::instance().injectTouch(id, phase, p.x, p.y);
        h->step();
    }
    void tapAt(platform::Point p) {
        touch(platform::TouchPhase::BEGAN, p);
        touch(platform::TouchPhase::ENDED, p);
    }
    bool tapItem(int k) {
        auto p = pointOn(k);
        EXPECT_TRUE(p.has_value()) << "no free point on item " << k;
        if (!p) return false;
        tapAt(*p);
        return true;
    }
    void waitForFlights() {
        ASSERT_TRUE(h->stepUntil([&] { return !gs()._HOClass || round().flightsInProgress() == 0; }, 400));
        h->step(2);
    }
    void stepSeconds(double s) { h->stepSeconds(s); }
    // Long stretches of play clock in quarter-second frames.
    void runClock(double s) { h->stepSeconds(s, 0.25); }

    std::unique_ptr<GameHarness> h;
};

// Declares `T& name`, the round the play screen built for the level; fails the test when the
// screen built a round of another class for the game mode.
#define ASSERT_ROUND(T, name)                                                                   \
    T* name##Built = roundAs<T>();                                                              \
    ASSERT_NE(name##Built, nullptr) << "game mode " << TGlobalClass::gameMode << " is not played by " #T; \
    T& name = *name##Built
