// The title screen driven headless: first launch, its buttons, a second visit.
#include "DialogTestSupport.h"

#include "AchievementScreen.h"
#include "Credits.h"
#include "Game.h"

using namespace dialogtest;
using TS = TWindowState;

TEST_F(DialogTest, FirstLaunchGreetsPlainlyAndPlayOpensTheListWithTheNameEntry) {
    auto& t = title();
    EXPECT_EQ(t.currentPlayerText->text(), lang("T_welcome1_text") + " " + lang("T_welcome2_text"));
    EXPECT_EQ(t.changePlayerText->text(), lang("T_change_player2_text"));
    EXPECT_FLOAT_EQ(t.extrasButton->alpha(), 0.5f);
    EXPECT_FALSE(t.extrasButton->touchable());
    tapOn(h, t.extrasButton);
    EXPECT_EQ(wd().activeState, 0u);
    EXPECT_FALSE(backdropShown());
    ASSERT_TRUE(TGlobalClass::MusicSlowPlaying);
    // Without a profile there is nothing to mark as started.
    TGlobalClass::arcadeMode = true;
    t.setStarted(true);
    EXPECT_FALSE(TSaveGame::currentPlayer.startedArcade);
    EXPECT_TRUE(h.readStore(TSaveGame::MAIN_STORE_NAME)->get("startedArcade").isNull() ||
                !h.readStore(TSaveGame::MAIN_STORE_NAME)->get("startedArcade").asList().at(0).asBool());
    TGlobalClass::arcadeMode = false;
    ASSERT_TRUE(h.global().ps && h.global().psFound);

    tapOn(h, t.playButton);
    auto& w = wd();
    EXPECT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);
    // The list stays visible beneath the name entry, dimmed: the backdrop lies under the small frame.
    EXPECT_TRUE(w.widgetBG->visible());
    EXPECT_TRUE(backdropRightUnder(w.smallWidgetBG));
    EXPECT_LT(layerIndex(w.chooseSlotAr[0]), layerIndex(w._blackScreen));
    for (auto& name : w.playerNameAr) EXPECT_EQ(name->text(), lang("W_empty_text"));
    EXPECT_EQ(w.uniButton->_text->text(), lang("W_close_button"));
    EXPECT_EQ(w.uniButton->idx, TNonStateButton::CANCEL_BUTTON);
    ASSERT_TRUE(w.inputName);
    EXPECT_TRUE(w.inputName->visible());
    EXPECT_TRUE(w.inputName->hasFocus());
    EXPECT_FALSE(w.smallButtonRight->enabled());

    // A tap on the dimmed list does nothing.
    tapOn(h, w.chooseSlotAr[2]);
    EXPECT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);

    tapOn(h, w.smallButtonLeft);  // Cancel: back to the list
    EXPECT_EQ(w.activeState, TS::CHANGE_PLAYER);
    EXPECT_FALSE(w.inputName->visible());
    EXPECT_TRUE(backdropRightUnder(w.widgetBG));
    EXPECT_FALSE(w.buttonLeft->enabled());  // nothing to delete
    EXPECT_TRUE(w.buttonRight->enabled());
    tapOn(h, w.buttonLeft);
    EXPECT_EQ(w.activeState, TS::CHANGE_PLAYER);
    tapOn(h, w.uniButton);  // Close
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.widgetBG->visible());
    EXPECT_EQ(t.currentPlayerText->text(), lang("T_welcome1_text") + " " + lang("T_welcome2_text"));
    EXPECT_FALSE(t.extrasButton->touchable());
}

TEST_F(DialogTest, SecondVisitRebuildsOnceAndKeepsTheMuteAndOneHandlerPerButton) {
    auto& t = title();
    tapOn(h, t.soundButton);
    EXPECT_TRUE(h.global().Mute());
    EXPECT_EQ(t.soundButton->texture(), t.titleAtlas->getTexture("mute"));
    tapOn(h, t.creditsButton);
    ASSERT_TRUE(h.global()._creditsScreen->creditsContainer->visible());
    h.tap(20, 590);  // anywhere on the panel closes it
    EXPECT_FALSE(h.global()._creditsScreen->creditsContainer->visible());
    // A late Start of the dialogs' loading does not build the screen a second time.
    t.Start();
    h.step(5);
    EXPECT_EQ(t.buttonAr.size(), 8u);
    EXPECT_EQ(wd().buttonAr.size(), 16u);

    tapOn(h, t.achievementButton);
    EXPECT_FALSE(t._bolehKlik);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global()._achievementScreen.get());
    EXPECT_EQ(wd().buttonAr.size(), 10u);
    EXPECT_FALSE(wd().inputName);
    EXPECT_TRUE(wd().chooseSlotAr.empty());
    EXPECT_FALSE(wd().redText);

    h.game().fadeToScreen(h.global()._mainMenuScreen);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global()._mainMenuScreen.get());
    EXPECT_EQ(t.buttonAr.size(), 8u);
    EXPECT_EQ(wd().buttonAr.size(), 16u);
    EXPECT_EQ(t.soundButton->texture(), t.titleAtlas->getTexture("mute"));
    EXPECT_TRUE(t._bolehKlik);
    EXPECT_FALSE(h.global()._creditsScreen->creditsContainer->visible());
    // A late Start of the dialogs' loading does not build the screen a second time.
    t.Start();
    h.step(5);
    EXPECT_EQ(t.buttonAr.size(), 8u);
    EXPECT_EQ(wd().buttonAr.size(), 16u);

    // One tap turns the page once, however many visits registered the handler.
    tapOn(h, t.helpButton);
    ASSERT_EQ(wd().activeState, TS::HOWTOPLAY);
    tapOn(h, wd().buttonRight);
    EXPECT_EQ(wd().helpPage, 1);
}

TEST_F(DialogTest, ExitWindowNoLeavesTheTitleAsItWasAndYesQuits) {
    tapOn(h, title().exitButton);
    auto& w = wd();
    ASSERT_EQ(w.activeState, TS::EXIT_WINDOW);
    EXPECT_EQ(w.smallWidgetNotifMenu->text(), lang("W_exit_title"));
    EXPECT_EQ(w.smallButtonLeft->idx, TNonStateButton::CANCELEXIT_BUTTON);
    EXPECT_FALSE(w.smallUniButton->visible());
    EXPECT_FALSE(w.smallCloseButton->visible());
    tapOn(h, title().playButton);  // beneath the backdrop: nothing happens
    EXPECT_EQ(w.activeState, TS::EXIT_WINDOW);
    tapOn(h, w.smallButtonLeft);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.smallWidgetBG->visible());
    EXPECT_FALSE(platform::App::instance().quitRequested());
    tapOn(h, title().exitButton);
    tapOn(h, w.smallButtonRight);
    EXPECT_TRUE(platform::App::instance().quitRequested());
}
