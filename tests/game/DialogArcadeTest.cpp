// The Arcade start dialogs: from a fresh save folder to the start of level 1 by taps and typing,
// the saved-campaign window and Continue.
#include "DialogTestSupport.h"

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "Match3MiniGame.h"
#include "vorn/gameEngine.h"

using namespace dialogtest;
using TS = TWindowState;

namespace {
// The screen the engine will switch to. During a fade-out the current screen is still the old one,
// so this is how a test sees the destination right after a tap.
vorn::Screen* fadeTarget() { return vorn::gameEngine::getInstance()->_nextScreen; }
}  // namespace

// Walks the whole path in order: the first Play tap leads to name entry because no profile exists
// yet, and the second one, with a profile selected, opens the Arcade dialog.
TEST_F(DialogTest, FreshSaveReachesArcadeLevelOneByTapsAndTyping) {
    auto& w = wd();
    tapOn(h, title().playButton);
    typeKeys(h, "Wren");
    tapOn(h, w.smallButtonRight);
    tapOn(h, w.uniButton);  // Select
    ASSERT_EQ(TSaveGame::currentPlayer.name, "Wren");
    // Selecting the new profile must not start a game by itself; the player has to tap Play again.
    ASSERT_FALSE(h.fading());

    tapOn(h, title().playButton);
    ASSERT_EQ(w.activeState, TS::SHOWARCADE_NO_SAVE);
    EXPECT_EQ(w.smallWidgetNotifMenu->text(), lang("W_arcade_title"));
    EXPECT_EQ(w.smallWidgetNotifInfo->text(),
              "Play 150 Exciting Levels set in the mysterious world of Gloamstead.");
    EXPECT_EQ(w.smallUniButton->_text->text(), lang("T_play_text"));

    // The close button leaves everything as it was.
    tapOn(h, w.smallCloseButton);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.smallWidgetBG->visible());
    EXPECT_FALSE(TSaveGame::currentPlayer.startedArcade);

    tapOn(h, title().playButton);
    tapOn(h, w.smallUniButton);
    EXPECT_TRUE(h.fading());
    EXPECT_EQ(fadeTarget(), h.global().gameScreen.get());
    EXPECT_TRUE(TGlobalClass::arcadeMode);
    EXPECT_TRUE(TGlobalClass::newGame);
    EXPECT_EQ(TGlobalClass::gameDifficulty, ConstClass::NORMAL_DIFFICULTY);
    EXPECT_TRUE(TSaveGame::currentPlayer.startedArcade);
    // The dialog stays through the fade-out.
    EXPECT_TRUE(w.smallWidgetBG->visible());
    // The flag in memory is already true at this point, while entry 0 of the stored list still
    // reads false. Code that reads the store during the fade therefore sees the old value.
    auto stored = h.readStore(TSaveGame::MAIN_STORE_NAME)->get("startedArcade");
    EXPECT_FALSE(stored.asList().at(0).asBool());  // stored without a flush
    ASSERT_TRUE(h.stepUntil([&] { return h.currentScreen() == h.global().gameScreen.get(); }, 30));
    // Ten buttons without sound buttons, fourteen with them; the count depends on whether
    // soundButton exists.
    EXPECT_EQ(wd().buttonAr.size(), 10u + (wd().soundButton ? 4u : 0u));
    // The play screen takes over at level 1.
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), h.global().gameScreen.get());
    EXPECT_EQ(h.global().gameScreen->currentLevelArcade, 1);
}

// One saved campaign: the level and score put into the profile, the texts the window must show for
// them, and whether Continue leads to the match-3 screen instead of the play screen.
struct SavedCase {
    int level;
    int score;
    const char* progress;
    const char* shownScore;
    bool toMatch3;
};

class ArcadeSavedTest : public DialogTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(ArcadeSavedTest, ShowsProgressAndScoreAndContinuesOnTheRightScreen) {
    const SavedCase c = GetParam();
    createProfile("Ann");
    // A reference to the live profile, so the values written below are the ones the window reads
    // when it opens.
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = c.level;
    p.scoreArcade = c.score;
    auto& w = wd();
    tapOn(h, title().playButton);
    ASSERT_EQ(w.activeState, TS::SHOWARCADE_SAVED);
    EXPECT_TRUE(backdropRightUnder(w.widgetBG));
    EXPECT_EQ(w.arcadePercentageText->text(), lang("W_current_progress") + "\n" + c.progress + lang("percent"));
    EXPECT_EQ(w.arcadeScoreText->text(), lang("W_current_score") + "\n" + c.shownScore);
    EXPECT_EQ(w.redText->text(), lang("W_savegame_detected"));
    EXPECT_EQ(w.redText->color(), TWindowDisplay::YELLOW);

    // New Game asks first; the campaign window stays beneath, dimmed and inert.
    tapOn(h, w.buttonLeft);
    ASSERT_EQ(w.activeState, TS::CONFIRMARCADE_NEWGAME);
    EXPECT_TRUE(w.widgetBG->visible());
    EXPECT_TRUE(backdropRightUnder(w.smallWidgetBG));
    // Continue now has a lower layer than the black screen, which is what keeps it from taking the
    // next tap.
    EXPECT_LT(layerIndex(w.buttonRight), layerIndex(w._blackScreen));
    EXPECT_EQ(w.smallWidgetNotifInfo->text(), "Do you really want to start a New Game?\nThis can't be undone.");
    // Taps at the button's place on the screen; the unchanged window state afterwards shows that
    // the tap did not reach it.
    h.tap(w.buttonRight->x(), w.buttonRight->y() + 25);  // Continue, beneath the backdrop
    EXPECT_EQ(w.activeState, TS::CONFIRMARCADE_NEWGAME);
    tapOn(h, w.smallButtonRight);  // Cancel
    ASSERT_EQ(w.activeState, TS::SHOWARCADE_SAVED);
    EXPECT_EQ(w.arcadeScoreText->text(), lang("W_current_score") + "\n" + c.shownScore);
    EXPECT_FALSE(w.smallWidgetBG->visible());

    tapOn(h, w.buttonRight);  // Continue
    EXPECT_TRUE(TGlobalClass::arcadeMode);
    EXPECT_TRUE(TGlobalClass::loadGame);
    EXPECT_FALSE(TGlobalClass::newGame);
    // The casts give both branches of the conditional the same pointer type.
    EXPECT_EQ(fadeTarget(), c.toMatch3 ? static_cast<vorn::Screen*>(h.global()._match3Screen.get())
                                       : static_cast<vorn::Screen*>(h.global().gameScreen.get()));
    // Matters for the case saved at level 0, which must have been raised to 1 by now.
    EXPECT_GE(p.currentLevelArcade, 1);
    EXPECT_LE(p.currentLevelArcade, 150);
}

// Progress is (level - 1) / 150 in percent, cut down: level 76 gives 75/150 = 50, level 9 gives
// 8/150 = 5.33, shown as 5, and level 150 gives 149/150 = 99.33, shown as 99, so the last level
// never reads 100 before it is finished. Levels 9 and 149 continue on the match-3 screen, the
// others on the play screen.
INSTANTIATE_TEST_SUITE_P(Levels, ArcadeSavedTest,
                         ::testing::Values(SavedCase{1, 0, "0", "0", false}, SavedCase{76, 1234567, "50", "1,234,567", false},
                                           SavedCase{150, 999, "99", "999", false}, SavedCase{9, 5000, "5", "5,000", true},
                                           SavedCase{149, 10, "98", "10", true},
                                           // A profile that never finished a level: read as level 1.
                                           SavedCase{0, 0, "0", "0", false}));

// Challenge is set beforehand so that Normal at the end can come from nowhere but the new game.
// The started flag stays true, since a new campaign replaces the old one.
TEST_F(DialogTest, ConfirmedNewGameStartsOverAtNormal) {
    createProfile("Ann");
    TSaveGame::currentPlayer.startedArcade = true;
    TSaveGame::currentPlayer.currentLevelArcade = 40;
    TGlobalClass::gameDifficulty = ConstClass::CHALLENGE_DIFFICULTY;
    tapOn(h, title().playButton);
    tapOn(h, wd().buttonLeft);
    tapOn(h, wd().smallButtonLeft);
    EXPECT_EQ(fadeTarget(), h.global().gameScreen.get());
    EXPECT_TRUE(TGlobalClass::newGame);
    EXPECT_EQ(TGlobalClass::gameDifficulty, ConstClass::NORMAL_DIFFICULTY);
    EXPECT_TRUE(TSaveGame::currentPlayer.startedArcade);
}

struct ProgressCase {
    int level;
    const char* shown;
};

class ArcadeProgressTest : public DialogTest, public ::testing::WithParamInterface<ProgressCase> {};

// The campaign window and a result dialog at the same level show the same progress: the level
// before it over the campaign's levels, divided first, then times 100, cut toward zero.
TEST_P(ArcadeProgressTest, TheCampaignWindowAndTheResultAgreeOnTheProgress) {
    const ProgressCase c = GetParam();
    const std::string expected = lang("W_current_progress") + "\n" + c.shown + lang("percent");
    createProfile("Ann");
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = c.level;
    p.forceNewGame = true;
    tapOn(h, title().playButton);
    ASSERT_EQ(wd().activeState, TS::SHOWARCADE_SAVED);
    EXPECT_EQ(wd().arcadePercentageText->text(), expected);

    tapOn(h, wd().buttonRight);  // Continue
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global().gameScreen.get());
    ASSERT_EQ(h.global().gameScreen->currentLevelArcade, c.level);
    // Opens the failure dialog directly instead of losing the level; it fills the same percentage
    // text that the campaign window used.
    wd().showWindow(TS::ARCADE_LEVEL_FAILED);
    EXPECT_EQ(wd().arcadePercentageText->text(), expected);
}

// Level 88 guards the order of the arithmetic: 87/150 is 0.58, and in double precision 0.58 times
// 100 lands just under 58, so the cut gives 57. Multiplying first, 8700/150, would give 58. The
// name generator turns that case into Level88.
INSTANTIATE_TEST_SUITE_P(Levels, ArcadeProgressTest,
                         ::testing::Values(ProgressCase{1, "0"}, ProgressCase{76, "50"}, ProgressCase{88, "57"},
                                           ProgressCase{150, "99"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });
