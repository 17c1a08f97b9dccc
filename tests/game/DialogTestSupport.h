// Shared steps of the dialog and title-screen tests: boot the real game headless, tap widgets by
// their place on the stage, type like a keyboard does.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace dialogtest {

inline TWindowDisplay& wd() { return *TGlobalClass::_windowDisplay; }
inline MainMenuScreen& title() { return *vorn::Global::getInstance()->_mainMenuScreen; }
inline std::string lang(const std::string& key) { return TGlobalClass::getText(key); }

// Taps the middle of a widget as it stands on the stage.
inline void tapOn(GameHarness& h, const platform::DisplayObjectPtr& obj) {
    ASSERT_TRUE(obj);
    const platform::Rect r = obj->getBounds(nullptr);
    h.tap(r.x + r.width / 2, r.y + r.height / 2);
}

// Each character as a real keyboard sends it: key down, its text, key up.
inline void typeKeys(GameHarness& h, const std::string& text) {
    auto& app = platform::App::instance();
    for (char c : text) {
        const uint32_t code = static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(c)));
        app.injectKey(code, true);
        app.injectText(std::string(1, c));
        app.injectKey(code, false);
        h.step();
    }
}

inline bool backdropShown() { return wd()._blackScreen && wd()._blackScreen->visible(); }

// Index of a widget in the game layer (-1 when it is not there).
inline int layerIndex(const platform::DisplayObjectPtr& obj) {
    return vorn::Global::getInstance()->_gameS->getChildIndex(obj.get());
}

// The backdrop lies right beneath the given panel.
inline bool backdropRightUnder(const platform::DisplayObjectPtr& panel) {
    return backdropShown() && layerIndex(wd()._blackScreen) + 1 == layerIndex(panel);
}

// From the title screen: PLAY, a name typed, Done, and the new profile selected.
inline void createProfileByTaps(GameHarness& h, const std::string& name) {
    if (TSaveGame::lastPlayer < 1) tapOn(h, title().playButton);
    else tapOn(h, title().changePlayerQuad);
    if (wd().activeState != TWindowState::CREATE_NEW_PLAYER) tapOn(h, wd().buttonRight);
    ASSERT_EQ(wd().activeState, TWindowState::CREATE_NEW_PLAYER);
    typeKeys(h, name);
    tapOn(h, wd().smallButtonRight);
    ASSERT_EQ(wd().activeState, TWindowState::CHANGE_PLAYER);
    tapOn(h, wd().uniButton);  // Select, the new profile being preselected
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.boot()); }

    void createProfile(const std::string& name) { createProfileByTaps(h, name); }

    GameHarness h;
};

}  // namespace dialogtest
