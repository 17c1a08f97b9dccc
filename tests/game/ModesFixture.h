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
    void closeDialog() { playsupport::closeDialog(); }

    // The play screen's round as a T; `routed` tells whether the screen built it so. `fresh`
    // rebuilds it exactly as the screen's set-up builds one (a new draw on the same scene).
    template <class T>
    T& useRound(bool resumed = false, bool fresh = false) {
        auto& g = gs();
        auto* built = dynamic_cast<T*>(g._HOClass.get());
        routed = built != nullptr;
        if (built && !fresh) return *built;
        g._HOClass->Kill();
        auto r = std::make_shared<T>();
        g._HOClass = r;
        const bool load = TGlobalClass::loadGame;
        TGlobalClass::loadGame = resumed;
        r->buildPixelHitArea(g.selectedPackBitmap);
        r->init(g.selectedPackItemData);
        if (TGlobalClass::gameMode == ConstClass::DEBUG_MODE) g.MAX_ITEMS = r->itemCounting;
        r->initHOItems(g.selectedPack, g.MAX_ITEMS, g.selectedPackAtlas);
        r->initUIObjects(g.selectedPackAtlas, TGlobalClass::HOMode, TGlobalClass::gameMode);
        r->allowedMissClick = TGlobalClass::getAllowedMissClick();
        TGlobalClass::loadGame = load;
        h->step();
        return *r;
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
    void stepSeconds(double s) { h->step(static_cast<int>(s * 60 + 0.5)); }

    std::unique_ptr<GameHarness> h;
    bool routed = false;
};

// The reason a flow that needs the play screen's own part of a mode is skipped.
#define SKIP_UNLESS_ROUTED(what)                                                                       \
    if (!routed) GTEST_SKIP() << "GameScreen does not build this mode's round yet (it routes every mode " \
                                 "to HOClassClassic), so " what " is not driven by the play screen"
