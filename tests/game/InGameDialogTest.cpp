// The dialogs of the play and match-3 screens, driven on the real screens headless: the level
// results with their bookkeeping, pause with its switches, the memorise countdown and the
// mini-game's start, skip and rescue.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Achievement.h"
#include "AdsClass.h"
#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClassMemory.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TNonStateButton.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/Http.h"
#include "platform/app/NativeExtension.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace {

using WS = TWindowState;
using BTN = TNonStateButton;

// Counts the log lines that hold both the quoted call name and the event text anywhere in them. It
// is a plain substring match, so a longer event name containing the text would count too. The log
// keeps growing until it is cleared, which is why the tests clear it just before the step they
// measure.
int loggedCalls(const std::string& event) {
    const auto& log = platform::NativeExtension::callLog();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find("\"logEvent\"") != std::string::npos && line.find(event) != std::string::npos;
    }));
}

// Reads the object's own visible flag and takes a null pointer as not shown. An EXPECT_FALSE on it
// therefore also passes for an object that was not created.
bool shown(const platform::DisplayObjectPtr& obj) { return obj && obj->visible(); }

// Expected labels go through the window's own lookup, so a reworded language file changes both
// sides of a comparison together.
std::string lang(const char* key) { return TWindowDisplay::lang(key); }

// Boots a fresh game for each test and loads a profile named Ann from slot 0. The helpers below
// then bring up a level as a continued campaign or as a new mode game, and the tests mostly open
// windows directly with showWindow instead of playing up to them.
class InGameDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Booting comes first because the window and both screens are fetched from the booted game
        // below. A failed assertion in SetUp keeps the test body from running, so the tests can
        // use these pointers without checking them.
        ASSERT_TRUE(h.boot());
        // The slot is marked used and named before loadPlayer, so the profile is loaded from a
        // slot that is already filled in.
        TSaveGame::usedSlot[0] = true;
        TSaveGame::playerName[0] = "Ann";
        TSaveGame::lastPlayer = 1;
        TSaveGame::loadPlayer(0);
        wd = TGlobalClass::_windowDisplay.get();
        ASSERT_NE(wd, nullptr);
        gs = h.global().gameScreen.get();
        m3 = h.global()._match3Screen.get();
    }

    // Continues the campaign at `level`, set up afresh with `score`, on the screen that plays it.
    void continueArcade(int level, int score) {
        // A reference, so the writes below change the live profile that the screen reads when it
        // starts.
        auto& p = TSaveGame::currentPlayer;
        p.currentLevelArcade = level;
        p.scoreArcade = score;
        // Score and starting score are equal, as at the start of a level. Tests raise
        // ScoreManager's score afterwards and expect a retry or a skip to fall back to this value.
        p.initScore = score;
        p.forceNewGame = true;
        p.startedArcade = true;
        TGlobalClass::arcadeMode = true;
        // Continuing a campaign means loadGame on and newGame off; startMode sets the pair the
        // other way round.
        TGlobalClass::loadGame = true;
        TGlobalClass::newGame = false;
        TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        // The last level of each block of five belongs to the match-3 screen: 4 and 19 leave a
        // remainder of 4 and go there, while 6, 10, 35 and 150 go to the hidden-object screen.
        if (level % 5 == 4)
            h.game().fadeToScreen(h.global()._match3Screen);
        else
            h.game().fadeToScreen(h.global().gameScreen);
        // The fade has to finish before a test touches the screen's state. A failed assertion
        // inside a helper leaves only the helper; the calling test runs on.
        ASSERT_TRUE(h.settle());
    }

    // A new game of a mode of the Extras page.
    void startMode(int mode, int difficulty = ConstClass::NORMAL_DIFFICULTY) {
        // Arcade mode has to be switched off explicitly, since the flag is static and the pause
        // dialog, for one, shows different rows and tips by it.
        TGlobalClass::arcadeMode = false;
        TGlobalClass::gameMode = mode;
        TGlobalClass::HOMode = ConstClass::PICTURE_MODE;
        TGlobalClass::gameDifficulty = difficulty;
        TGlobalClass::newGame = true;
        TGlobalClass::loadGame = false;
        h.game().fadeToScreen(h.global().gameScreen);
        ASSERT_TRUE(h.settle());
    }

    // Taps the middle of the object's bounds, so x 100 with width 80 is hit at 140. The press goes
    // through the harness's input instead of calling the button's handler, and a hidden target is
    // reported here instead of showing up later as a puzzling state.
    void tap(const platform::DisplayObjectPtr& obj) {
        ASSERT_TRUE(obj && obj->visible());
        const auto r = obj->getBounds(nullptr);
        h.tap(r.x + r.width / 2, r.y + r.height / 2);
    }

    // Slot 0 of a key as the main store's file holds it now.
    platform::StoreValue stored(const char* key) {
        // Saves may still be on their way to the disk. Without this wait the file could be read
        // with its old contents.
        platform::LocalStore::waitForWrites();
        std::ifstream in(platform::LocalStore("Gloamstead").filePath());
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, platform::StoreValue> values;
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(platform::LocalStore::decode(text.str(), values));
        // The index operator adds a default value for a missing key, so an absent key is read from
        // that value instead of throwing.
        const auto& slots = values[key].asList();
        return slots.empty() ? platform::StoreValue() : slots[0];
    }
    // The -1 lies outside the levels and scores the tests expect, so it cannot pass for one of
    // them.
    int storedProfileInt(const char* key) { return stored(key).asInt(-1); }
    bool storedProfileBool(const char* key) { return stored(key).asBool(); }

    // Declared before the pointers that refer into its game. These are plain observers: the window
    // and the screens belong to the game's own smart pointers and must not be deleted here.
    GameHarness h;
    TWindowDisplay* wd = nullptr;
    GameScreen* gs = nullptr;
    Match3MiniGame* m3 = nullptr;
};

// ---- Arcade level complete ------------------------------------------------------------------

struct WinCase {
    // Becomes the last part of the test's name through the generator below, so it may hold only
    // letters, digits and underscores and must differ from case to case.
    const char* name;
    int level;
    // Put on the level's clock just before the window opens, since that is when the time bonus is
    // worked out.
    double secondsLeft;
    bool relax;
    // Points expected on top of the 1000 the level starts with; 0 also means the bonus line stays
    // hidden.
    int bonus;
};

class ArcadeWinTest : public InGameDialogTest, public ::testing::WithParamInterface<WinCase> {};

// Opening the window is itself what adds the bonus, advances the level, saves and logs. All of
// that is checked before any button is pressed, so a player who quits at the summary keeps the
// result.
TEST_P(ArcadeWinTest, RecordsTheLevelAddsTheDueBonusAndLogsOneEvent) {
    const auto c = GetParam();
    continueArcade(c.level, 1000);
    ASSERT_EQ(gs->currentLevelArcade, c.level);
    // Relax mode and the clock are set once the level is up, so they hold the case's values at the
    // moment the window opens.
    TGlobalClass::relaxModeOn = c.relax;
    gs->gameDuration = c.secondsLeft;
    platform::NativeExtension::clearCallLog();

    wd->showWindow(WS::ARCADE_LEVEL_COMPLETE);

    auto& p = TSaveGame::currentPlayer;
    EXPECT_EQ(ScoreManager::totalScore, 1000 + c.bonus);
    // The bonus has to reach the starting score as well. Otherwise a retry of the next level would
    // fall back to 1000 and lose it.
    EXPECT_EQ(p.initScore, 1000 + c.bonus);
    EXPECT_EQ(p.scoreArcade, 1000 + c.bonus);
    EXPECT_EQ(gs->currentLevelArcade, c.level + 1);
    EXPECT_TRUE(p.forceNewGame);
    EXPECT_FALSE(p.bonusLevelArcade);
    // Read back from the file, which shows that the advance was really saved and not only changed
    // in memory.
    EXPECT_EQ(storedProfileInt("currentLevelArcade"), c.level + 1);
    EXPECT_EQ(storedProfileInt("initScore"), 1000 + c.bonus);
    EXPECT_EQ(loggedCalls("level_complete"), 2);  // one event; the SDK glue sends each twice

    EXPECT_EQ(shown(wd->arcadeBonusScoreText), c.bonus > 0);
    if (c.bonus > 0) {
        EXPECT_EQ(wd->arcadeBonusScoreText->text(), lang("W_bonus_score") + " " + TGlobalClass::addCommas(c.bonus));
    }
    // Progress is worked out from the level just finished, although the counter has already moved
    // on: level 6 gives 6 / 150, which is 4%, and level 15 gives 10%. The cast cuts the fraction
    // off.
    const int percent = static_cast<int>(static_cast<double>(c.level) / 150 * 100);
    EXPECT_EQ(wd->arcadePercentageText->text(), lang("W_current_progress") + "\n" + std::to_string(percent) + "%");
    EXPECT_EQ(wd->arcadeScoreText->text(), lang("W_current_score") + "\n" + TGlobalClass::addCommas(1000 + c.bonus));
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. The tip itself is drawn at random, hence only its heading is compared.
    EXPECT_EQ(wd->widgetNotifInfo->text().rfind(lang("W_tips_text_only") + " ", 0), 0u);
    EXPECT_EQ(wd->buttonLeft->idx, BTN::MAINMENU_BUTTON);
    EXPECT_EQ(wd->buttonRight->idx, BTN::NEXT_LEVEL);
    EXPECT_TRUE(shown(wd->_blackScreen));

    // The level has already been advanced by the window, so the button must only start it. A
    // second advance here would skip a level.
    tap(wd->buttonRight);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(gs));
    EXPECT_EQ(gs->currentLevelArcade, c.level + 1);
}

// The paying case comes to 20 points a second: 12.5 seconds give 250. Exactly one second pays
// nothing, which fixes the limit as exclusive. The other two cases keep the same 12.5 seconds, so
// only relax mode or the kind of level can account for their 0.
INSTANTIATE_TEST_SUITE_P(Bonus, ArcadeWinTest,
                         ::testing::Values(WinCase{"TimeLeft", 6, 12.5, false, 250},
                                           WinCase{"OneSecondIsNotEnough", 6, 1.0, false, 0},
                                           WinCase{"RelaxGivesNone", 6, 12.5, true, 0},
                                           WinCase{"ExpressGivesNone", 15, 12.5, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The compact window does the same advance and save as the full summary, but it leaves out the
// event and uses its own small text line.
TEST_F(InGameDialogTest, EveryTenthLevelShowsTheCompactSummaryStartsTheProbeAndLogsNothing) {
    continueArcade(10, 500);
    // Half a second is under the limit for a time bonus, so the score has to stay at 500.
    gs->gameDuration = 0.5;
    platform::NativeExtension::clearCallLog();

    wd->showWindow(WS::ARCADE_LEVEL_COMPLETE_ADS);

    EXPECT_EQ(wd->activeState, WS::ARCADE_LEVEL_COMPLETE_ADS);
    EXPECT_TRUE(shown(wd->arcadeBonusScoreTextSmall));
    // Despite its name, this text shows the current score here and not a bonus.
    EXPECT_EQ(wd->arcadeBonusScoreTextSmall->text(), lang("W_current_score") + " 500");
    EXPECT_FALSE(shown(wd->arcadePercentageText));
    EXPECT_FALSE(shown(wd->arcadeBonusScoreText));
    EXPECT_TRUE(AdsClass::onCheckConnection);
    EXPECT_EQ(loggedCalls("level_complete"), 0);
    EXPECT_EQ(TSaveGame::currentPlayer.currentLevelArcade, 11);
    EXPECT_EQ(storedProfileInt("currentLevelArcade"), 11);

    tap(wd->buttonRight);
    // Checked before settling: the button has to stop the probe at once, not when the next screen
    // has arrived.
    EXPECT_FALSE(AdsClass::onCheckConnection);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(gs->currentLevelArcade, 11);
}

// The window's backdrop stops the probe's ticks: a probe that gets no answer shows nothing while
// the window stays, even after the request itself has timed out.
TEST_F(InGameDialogTest, AProbeWithoutAnAnswerShowsNothingWhileTheCompactSummaryStays) {
    // The fake returns false and leaves the status and the body untouched, which stands for a
    // server that gives no answer.
    platform::HttpRequest::setFake([](const std::string&, int&, std::string&) { return false; });
    continueArcade(10, 500);
    wd->showWindow(WS::ARCADE_LEVEL_COMPLETE_ADS);
    ASSERT_TRUE(AdsClass::onCheckConnection);
    // 720 steps, or twelve seconds at the 60 steps a second these tests reckon with.
    h.step(60 * 12);
    // Proves that the request is over. Without this check, the hidden texts below could just mean
    // that it was still waiting.
    EXPECT_EQ(platform::HttpRequest::numOpen(), 0);
    EXPECT_FALSE(shown(AdsClass::reviewText));
    EXPECT_FALSE(shown(AdsClass::redQuad));
    tap(wd->buttonRight);
    EXPECT_FALSE(AdsClass::onCheckConnection);
    EXPECT_FALSE(shown(AdsClass::reviewText));
}

TEST_F(InGameDialogTest, ClockOutOnTheLastLevelEndsTheCampaignInsteadOfPassingIt) {
    continueArcade(150, 12345);
    // A bonus level with 20 seconds left would be worth a time bonus elsewhere, so the unchanged
    // score below shows that the campaign's end takes another path.
    gs->bonusLevel = true;
    gs->gameDuration = 20;

    wd->showWindow(WS::ARCADE_LEVEL_COMPLETE);

    // The caller asked for the ordinary level summary; the window itself switches to the final one
    // on level 150. Code that reads activeState after showWindow must expect such a change.
    EXPECT_EQ(wd->activeState, WS::ARCADE_COMPLETE_ALL);
    EXPECT_EQ(gs->currentLevelArcade, 150);
    EXPECT_EQ(ScoreManager::totalScore, 12345);  // no time bonus on the campaign's end
    // The final score is written without a thousands separator, unlike the running score of the
    // ordinary summary.
    EXPECT_EQ(wd->arcadeScoreText->text(), lang("W_final_score_text_only") + "\n12345");
    EXPECT_EQ(wd->uniButton->idx, BTN::MAINMENU_BUTTON);
    EXPECT_FALSE(shown(wd->buttonRight));
    // The finished campaign is no longer marked as started, while the unlock of survival and the
    // achievement are set in the same step.
    EXPECT_FALSE(TSaveGame::currentPlayer.startedArcade);
    EXPECT_TRUE(TGlobalClass::survivalJustUnlocked);
    EXPECT_TRUE(TSaveGame::currentPlayer.unlocked.at(Achievement::MISSION_ACCOMPLISHED));
}

// Both dialogs share the big frame and its two buttons. The result therefore has to hide the pause
// rows and give the buttons new actions, or the sound and relax switches would stay visible over
// it.
TEST_F(InGameDialogTest, AResultOnTheBigFrameTakesThePauseDialogsPlace) {
    continueArcade(6, 0);
    wd->showWindow(WS::PAUSE_GAME);
    ASSERT_TRUE(shown(wd->soundText));
    ASSERT_TRUE(shown(wd->relaxButton));

    wd->showWindow(WS::ARCADE_LEVEL_FAILED);

    for (const auto& row : {wd->soundText, wd->relaxText}) EXPECT_FALSE(shown(row));
    for (const auto& b : {wd->soundButton, wd->relaxButton}) EXPECT_FALSE(shown(b));
    EXPECT_EQ(wd->buttonLeft->idx, BTN::MAINMENU_BUTTON);
    EXPECT_EQ(wd->buttonRight->idx, BTN::CONTINUE_ARCADE_FAILED);
    EXPECT_EQ(wd->widgetNotifInfo->text(), lang("W_arcade_level_failed_info"));
}

TEST_F(InGameDialogTest, AchievementNoticeSlidesInAboveAnOpenResult) {
    continueArcade(6, 0);
    wd->showWindow(WS::ARCADE_LEVEL_COMPLETE);
    // Preset so that the notice has a known text; the call below only displays the progress, and
    // the text still reads 5 of 10.
    TSaveGame::currentPlayer.achievementCounter[Achievement::GET_SMARTER] = 5;

    Achievement::tweenAchievementProgress(Achievement::GET_SMARTER);
    // By 75 steps the slide-in has finished and the notice rests at x 850. A further 150 steps
    // cover its stay and the way back out to 1500.
    h.step(75);

    auto& layer = *h.global()._gameS;
    EXPECT_NEAR(wd->achievementNotif->x(), 850, 0.5);
    EXPECT_NEAR(wd->achievementNotifInfo->x(), 850, 0.5);
    // A higher child index is drawn later and so lies on top. The notice must be above the dark
    // backdrop to be readable while a result is open.
    EXPECT_GT(layer.getChildIndex(wd->achievementNotif.get()), layer.getChildIndex(wd->_blackScreen.get()));
    EXPECT_EQ(wd->achievementNotifInfo->text(), "You've completed 5/10 Memory levels without a Hint!");
    h.step(150);
    EXPECT_NEAR(wd->achievementNotif->x(), 1500, 0.5);
}

// ---- Arcade level failed --------------------------------------------------------------------

TEST_F(InGameDialogTest, TryAgainReplaysTheLevelFromTheScoreItBeganWith) {
    continueArcade(7, 1200);
    // Stands for 550 points earned during the failed attempt. The starting score in the profile
    // stays at 1200.
    ScoreManager::totalScore = ScoreManager::score = 1750;

    // The progress counts the lost level, in double arithmetic cut to a whole number.
    for (const auto& [level, percent] : {std::pair{88, 57}, {76, 50}, {7, 4}}) {
        // The expected values fit the levels before the lost one. For 88 that is 87 / 150 = 0.58,
        // and times 100 it lands just below 58 in doubles, so the cut gives 57. For 76 it is 75 /
        // 150, or 50, and for 7 it is 6 / 150, or 4. Level 7 comes last so that the replay below
        // starts from the right level.
        gs->currentLevelArcade = level;
        wd->showWindow(WS::ARCADE_LEVEL_FAILED);
        EXPECT_EQ(wd->arcadePercentageText->text(),
                  lang("W_current_progress") + "\n" + std::to_string(percent) + "%");
    }
    // The failure dialog still shows the points of the lost attempt; they are dropped only when
    // the button is pressed.
    EXPECT_EQ(wd->arcadeScoreText->text(), lang("W_current_score") + "\n1,750");

    tap(wd->buttonRight);
    // The score falls back on the tap itself, and the check after settling shows that loading the
    // level does not bring the old one back.
    EXPECT_EQ(ScoreManager::totalScore, 1200);
    EXPECT_EQ(ScoreManager::score, 1200);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(gs));
    EXPECT_EQ(gs->currentLevelArcade, 7);
    EXPECT_EQ(ScoreManager::totalScore, 1200);
}

TEST_F(InGameDialogTest, MainMenuAfterALostLevelMakesContinueStartItAfresh) {
    continueArcade(7, 1200);
    ScoreManager::totalScore = ScoreManager::score = 1750;
    // An expired clock and the game-over flag are the state of a lost level. Saved as it is, it
    // would let Continue open a level that is already over.
    gs->gameDuration = -0.01;
    gs->gameOver = true;
    wd->showWindow(WS::ARCADE_LEVEL_FAILED);

    tap(wd->buttonLeft);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(h.global()._mainMenuScreen.get()));
    // The saved profile must ask for a fresh start and carry the 1200 the level began with, not
    // the 1750 on the screen.
    EXPECT_TRUE(storedProfileBool("forceNewGame"));
    EXPECT_EQ(storedProfileInt("scoreArcade"), 1200);
    EXPECT_EQ(storedProfileInt("currentLevelArcade"), 7);

    // Continues by hand with just the two flags. The profile is left alone, unlike in
    // continueArcade, so the level comes up from what leaving it has stored.
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = true;
    h.game().fadeToScreen(h.global().gameScreen);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(gs->currentLevelArcade, 7);
    EXPECT_EQ(ScoreManager::totalScore, 1200);
    EXPECT_GT(gs->gameDuration, 1.0);  // a full clock, not the lost one
}

TEST_F(InGameDialogTest, ClosingTheWindowOverALostLevelAlsoMakesContinueStartItAfresh) {
    continueArcade(7, 1200);
    ScoreManager::totalScore = ScoreManager::score = 1750;
    gs->gameDuration = -0.01;
    gs->gameOver = true;
    wd->showWindow(WS::ARCADE_LEVEL_FAILED);

    // Neither button has been pressed, so closing the window has to store the same fresh start by
    // itself.
    h.closeWindow();
    EXPECT_TRUE(storedProfileBool("forceNewGame"));
    EXPECT_EQ(storedProfileInt("scoreArcade"), 1200);
    EXPECT_EQ(storedProfileInt("currentLevelArcade"), 7);
}

// ---- Pause ----------------------------------------------------------------------------------

TEST_F(InGameDialogTest, SoundSwitchKeepsBothIconsAndItsLabelInStep) {
    continueArcade(6, 0);
    ASSERT_TRUE(gs->muteIcon && gs->soundIcon);
    // Muted elsewhere first: the pause dialog opens with the switch at OFF.
    h.global().setMute(true);
    // The icons are set by hand to match the muted flag, so that the dialog starts from a state in
    // which all three agree.
    gs->muteIcon->setVisible(true);
    gs->soundIcon->setVisible(false);

    wd->showWindow(WS::PAUSE_GAME);
    EXPECT_TRUE(gs->isPaused());
    EXPECT_TRUE(shown(wd->soundText));
    // The label is taken from the current mute state when the dialog opens, not from what it
    // showed last time.
    EXPECT_EQ(wd->soundButton->_text->text(), lang("W_off_button"));

    // One tap has to change the global flag, both icons and the label. The second tap checks the
    // way back, since a switch that works in one direction only would leave them out of step.
    tap(wd->soundButton);
    EXPECT_FALSE(h.global().Mute());
    EXPECT_TRUE(gs->soundIcon->visible());
    EXPECT_FALSE(gs->muteIcon->visible());
    EXPECT_EQ(wd->soundButton->_text->text(), lang("W_on_button"));

    tap(wd->soundButton);
    EXPECT_TRUE(h.global().Mute());
    EXPECT_FALSE(gs->soundIcon->visible());
    EXPECT_TRUE(gs->muteIcon->visible());
    EXPECT_EQ(wd->soundButton->_text->text(), lang("W_off_button"));

    tap(wd->buttonRight);  // resume
    EXPECT_FALSE(gs->isPaused());
    EXPECT_FALSE(shown(wd->soundText));
    EXPECT_FALSE(shown(wd->_blackScreen));
    EXPECT_FALSE(shown(wd->widgetBG));
}

TEST_F(InGameDialogTest, RelaxSwitchShowsInArcadeAndIsStoredWithoutAFlush) {
    continueArcade(6, 0);
    wd->showWindow(WS::PAUSE_GAME);
    ASSERT_TRUE(shown(wd->relaxText));
    EXPECT_EQ(wd->relaxButton->_text->text(), lang("W_off_button"));
    // Taken after the dialog is open, so only a flush caused by the switch itself could change the
    // count.
    const int flushes = TSaveGame::_saveGame->flushCount();

    tap(wd->relaxButton);

    EXPECT_TRUE(TGlobalClass::relaxModeOn);
    EXPECT_TRUE(TSaveGame::currentPlayer.relaxMode);
    EXPECT_TRUE(TSaveGame::relaxMode[0]);
    // The new value is already in the store object while the flush count stands still, so it
    // reaches the file with a later flush.
    EXPECT_TRUE(TSaveGame::_saveGame->get("relaxMode").asList().at(0).asBool());
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), flushes);
    EXPECT_EQ(wd->relaxButton->_text->text(), lang("W_on_button"));
}

TEST_F(InGameDialogTest, OutsideArcadeThePauseHasNoRelaxRowAndAModeTip) {
    startMode(ConstClass::CLASSIC_MODE);
    // Gathers the texts a mode may show, each with the heading the dialog puts before it, so a
    // drawn tip can be looked up whole.
    std::vector<std::string> extras;
    for (auto n : TGlobalClass::LanguageXMLList->child("data").children("Tips_text_extras"))
        extras.emplace_back(lang("W_tips_text_only") + " " + n.text().as_string());

    // The tip is random, so one pause could hit a right text by chance; six make a draw from the
    // wrong list likelier to show.
    for (int i = 0; i < 6; ++i) {
        wd->showWindow(WS::PAUSE_GAME);
        EXPECT_FALSE(shown(wd->relaxText));
        EXPECT_FALSE(shown(wd->relaxButton));
        const std::string tip = wd->widgetNotifInfo->text();
        EXPECT_NE(std::find(extras.begin(), extras.end(), tip), extras.end()) << tip;
        tap(wd->buttonRight);
    }
}

class TipSlotTest : public InGameDialogTest, public ::testing::WithParamInterface<bool> {};

// Each tip draws one of the two history slots at random, in Arcade and in the modes alike, and
// never repeats the tip that slot holds.
TEST_P(TipSlotTest, EachPauseDrawsOneOfTheTwoSlots) {
    const bool arcade = GetParam();
    if (arcade) {
        continueArcade(6, 0);
        // Removes a help page that the level may have opened, so the pauses below start from a
        // plain level.
        wd->closeHelpPage();
    } else {
        startMode(ConstClass::CLASSIC_MODE);
    }
    std::vector<std::string> tips;
    for (auto n : TGlobalClass::LanguageXMLList->child("data").children(arcade ? "Tips_text" : "Tips_text_extras"))
        tips.emplace_back(lang("W_tips_text_only") + " " + n.text().as_string());
    // With a single tip the slot could not change, and the check for exactly one changed slot
    // would have nothing to go by.
    ASSERT_GE(tips.size(), 2u);

    int uses[2] = {0, 0};
    for (int i = 0; i < 40; ++i) {
        const int before[2] = {wd->lastFunFact, wd->lastTrivia};
        wd->showWindow(WS::PAUSE_GAME);
        const int after[2] = {wd->lastFunFact, wd->lastTrivia};
        // The two comparisons add up as 0 or 1 each, so the sum is 1 only when exactly one slot
        // changed. This works because a slot does not draw its own last tip again: each draw shows
        // up as a change.
        ASSERT_EQ((after[0] != before[0]) + (after[1] != before[1]), 1) << i;
        const int slot = after[1] != before[1] ? 1 : 0;
        ++uses[slot];
        ASSERT_LT(after[slot], static_cast<int>(tips.size()));
        // The slot stores the tip's index in document order, the same order in which the list
        // above was gathered.
        EXPECT_EQ(wd->widgetNotifInfo->text(), tips[after[slot]]);
        tap(wd->buttonRight);
    }
    // If the slots are drawn with even odds, the chance that 40 pauses leave one of them unused is
    // about one in 550 billion.
    EXPECT_GT(uses[0], 0);
    EXPECT_GT(uses[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, TipSlotTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Arcade" : "Modes"); });

TEST_F(InGameDialogTest, AShortTipListNeverHangsThePause) {
    startMode(ConstClass::CLASSIC_MODE);
    auto data = TGlobalClass::LanguageXMLList->child("data");
    // Drops the first tip as long as another one follows, which leaves exactly one. The node
    // refers to the shared language document, so the window sees the shortened list.
    while (data.child("Tips_text_extras").next_sibling("Tips_text_extras"))
        data.remove_child(data.child("Tips_text_extras"));
    // Copied into a string, because the node it comes from is removed further down.
    const std::string only = data.child("Tips_text_extras").text().as_string();
    // The rule against repeating a tip cannot be kept with a single tip. A draw that looped until
    // it found a different one would not return from the second opening.
    for (int i = 0; i < 3; ++i) {
        wd->showWindow(WS::PAUSE_GAME);
        EXPECT_EQ(wd->widgetNotifInfo->text(), lang("W_tips_text_only") + " " + only);
    }
    data.remove_child("Tips_text_extras");
    wd->showWindow(WS::PAUSE_GAME);
    // With no tips at all, only the heading remains, without the space that would come before a
    // tip.
    EXPECT_EQ(wd->widgetNotifInfo->text(), lang("W_tips_text_only"));
}

TEST_F(InGameDialogTest, BonusIntroStartClosesItsSmallFrame) {
    startMode(ConstClass::CLASSIC_MODE);
    wd->showWindow(WS::BONUS_LEVEL);
    EXPECT_EQ(wd->smallWidgetNotifMenu->text(), lang("W_bonus_level_title"));
    EXPECT_EQ(wd->smallUniButton->idx, BTN::START_BUTTON);
    tap(wd->smallUniButton);
    EXPECT_FALSE(shown(wd->_blackScreen));
    EXPECT_FALSE(shown(wd->smallWidgetBG));
    EXPECT_FALSE(shown(wd->smallUniButton));
}

TEST_F(InGameDialogTest, MemoryLevelsPauseWithTheMemoryHint) {
    startMode(ConstClass::MEMORY_MODE);
    // The memorise dialog is open at this point and its Start button is the shared uniButton; it
    // is closed first so that the pause opens over a running level.
    tap(wd->uniButton);  // end the memorising
    wd->showWindow(WS::PAUSE_GAME);
    EXPECT_EQ(wd->widgetNotifInfo->text(), lang("W_tips_memory"));
}

// ---- Round start ----------------------------------------------------------------------------

TEST_F(InGameDialogTest, MemoriseCountdownRunsDownAndClosesTheDialog) {
    startMode(ConstClass::MEMORY_MODE);
    ASSERT_EQ(wd->activeState, WS::SETUP_MEMORY_ITEM);
    ASSERT_TRUE(gs->onMemorize);
    EXPECT_TRUE(shown(wd->widgetBG));
    EXPECT_EQ(wd->uniButton->idx, BTN::START_BUTTON);
    // Three seconds for each item, so ten items would give 30 seconds. The comparison is "at
    // most", since settling may already have used up part of the time.
    const double full = 3.0 * TGlobalClass::maxItems;
    EXPECT_LE(gs->memorizeDuration, full);

    bool sawOne = false;
    ASSERT_TRUE(h.stepUntil(
        [&] {
            // Remembers whether the last second was ever displayed. The text has to be watched
            // step by step, because it is gone once the dialog has closed.
            sawOne = sawOne || wd->widgetNotifInfo->text() == lang("W_memorize_it_info") + " 1 's";
            return !gs->onMemorize;
        },
        static_cast<int>(full * 60) + 120));
    EXPECT_TRUE(sawOne);
    EXPECT_FALSE(shown(wd->_blackScreen));
    EXPECT_FALSE(shown(wd->widgetBG));
    EXPECT_FALSE(shown(wd->uniButton));
}

TEST_F(InGameDialogTest, StartEndsTheMemorisingAtOnce) {
    startMode(ConstClass::MEMORY_MODE);
    ASSERT_EQ(wd->activeState, WS::SETUP_MEMORY_ITEM);
    tap(wd->uniButton);
    EXPECT_FALSE(gs->onMemorize);
    // Start sets the timer below zero instead of clearing it, and this exact value is part of what
    // the test fixes.
    EXPECT_DOUBLE_EQ(gs->memorizeDuration, -0.5);
    EXPECT_FALSE(shown(wd->_blackScreen));
    EXPECT_FALSE(shown(wd->widgetBG));
    EXPECT_FALSE(shown(wd->widgetNotifInfo));
}

// ---- Results outside Arcade -----------------------------------------------------------------

TEST_F(InGameDialogTest, ModeResultsWriteTheScoreTheirWay) {
    startMode(ConstClass::CLASSIC_MODE, ConstClass::CHALLENGE_DIFFICULTY);
    // One score for the windows below, so that the differences in their texts come from each
    // window's own format.
    ScoreManager::totalScore = 12345;
    platform::NativeExtension::clearCallLog();

    wd->showWindow(WS::LEVEL_COMPLETE);
    // The level summary groups the digits with a comma, while the time-out window below writes the
    // same score without one.
    EXPECT_EQ(wd->smallWidgetNotifInfo->text(), "Score : 12,345");
    EXPECT_FLOAT_EQ(wd->smallWidgetNotifInfo->fontSize(), 45);
    EXPECT_EQ(wd->smallUniButton->idx, BTN::NEXT_LEVEL);
    EXPECT_EQ(loggedCalls("level_complete"), 2);

    wd->showWindow(WS::TIMES_UP);
    EXPECT_EQ(wd->widgetNotifMenu->text(), lang("W_score_text_only") + " 12345");
    EXPECT_EQ(wd->notifMenu->text(), lang("W_timesup_title"));
    EXPECT_EQ(wd->uniButton->idx, BTN::MAINMENU_BUTTON);
    // Running out of time must not unlock Memory. The check also makes sure that the unlock seen
    // further down comes from the congratulations window.
    EXPECT_FALSE(TSaveGame::currentPlayer.memoryUnlock);

    // Set to true so that the window's clearing of it can be seen.
    TSaveGame::currentPlayer.startedClassic = true;
    wd->showWindow(WS::CONGRATULATIONS);
    EXPECT_EQ(wd->notifMenu->text(), lang("W_congrats_title"));
    EXPECT_TRUE(TSaveGame::currentPlayer.memoryUnlock);
    EXPECT_TRUE(TGlobalClass::memoryJustUnlocked);
    EXPECT_FALSE(TSaveGame::currentPlayer.startedClassic);
    EXPECT_TRUE(AdsClass::onCheckConnection);
}

// ---- Mini-game ------------------------------------------------------------------------------

TEST_F(InGameDialogTest, MiniGameStartNamesTheTargetsAndSkipConfirmsFirst) {
    // Set before the screen is entered, so the counter is known and a skip can be seen to move it
    // from 3 to 4.
    TSaveGame::currentPlayer.match3Level = 3;
    continueArcade(19, 800);
    ASSERT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(m3));
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::MATCH3_START));

    // Replaces the round's own goals with fixed ones and opens the window again, so that the
    // sentence is built from known numbers. Each type picks its label by number: type 5 reads
    // Match3_Items_5.
    m3->targetTotal = {30, 40, 40};
    m3->targetType = {2, 5, 9};
    m3->totalMoves = 45;
    wd->showWindow(WS::MATCH3_START);
    const std::string sentence = lang("W_minigame_info1") + " 30 " + lang("Match3_Items_2") + ", 40 " +
                                 lang("Match3_Items_5") + " " + lang("W_minigame_info2") + " 40 " +
                                 lang("Match3_Items_9") + " " + lang("W_minigame_info3") + " 45 " +
                                 lang("W_minigame_info4");
    EXPECT_EQ(wd->widgetNotifInfo->text(), sentence);
    EXPECT_EQ(wd->widgetNotifMenu->text(), "MINI GAME");

    tap(wd->buttonLeft);
    EXPECT_EQ(wd->activeState, static_cast<unsigned>(WS::CONFIRM_SKIP));
    EXPECT_TRUE(shown(wd->smallWidgetBG));
    // Cancel has to bring back the dialog that asked, with its text intact, and take away only the
    // small frame on top of it.
    tap(wd->smallButtonRight);  // Cancel
    EXPECT_EQ(wd->activeState, static_cast<unsigned>(WS::MATCH3_START));
    EXPECT_FALSE(shown(wd->smallWidgetBG));
    EXPECT_EQ(wd->widgetNotifInfo->text(), sentence);

    // Points won in the mini-game so far. Skipping gives them up, and the total returns to the 800
    // from the start of the level.
    ScoreManager::totalScore = ScoreManager::score = 2100;
    tap(wd->buttonLeft);
    tap(wd->smallButtonLeft);  // Skip
    auto& p = TSaveGame::currentPlayer;
    EXPECT_FALSE(p.startedMatch3);
    EXPECT_EQ(p.match3Level, 4);
    EXPECT_EQ(ScoreManager::totalScore, 800);
    // Saved with the level after the mini-game, so a crash now never replays it.
    EXPECT_EQ(storedProfileInt("match3Level"), 4);
    EXPECT_EQ(storedProfileInt("currentLevelArcade"), 20);
    EXPECT_FALSE(storedProfileBool("startedMatch3"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(gs));
    EXPECT_EQ(gs->currentLevelArcade, 20);
    EXPECT_EQ(ScoreManager::totalScore, 800);
}

TEST_F(InGameDialogTest, ALostMiniGameOffersSkipAndCancelReturnsToTheFailure) {
    continueArcade(4, 300);
    tap(wd->buttonRight);  // Start
    EXPECT_FALSE(shown(wd->_blackScreen));

    wd->showWindow(WS::ARCADE_LEVEL_FAILED);
    // On the match-3 screen the left button of the failure dialog offers a skip; on an ordinary
    // level the same button leads to the main menu.
    EXPECT_EQ(wd->buttonLeft->idx, BTN::SKIP_BUTTON);
    EXPECT_EQ(wd->buttonLeft->_text->text(), lang("W_skip_button"));
    tap(wd->buttonLeft);
    EXPECT_EQ(wd->activeState, static_cast<unsigned>(WS::CONFIRM_SKIP));
    tap(wd->smallButtonRight);  // Cancel
    // The confirmation was opened from the failure dialog this time, so Cancel must return there
    // and not to the start dialog.
    EXPECT_EQ(wd->activeState, WS::ARCADE_LEVEL_FAILED);
    EXPECT_EQ(wd->widgetNotifMenu->text(), lang("W_arcade_level_failed"));

    ScoreManager::totalScore = ScoreManager::score = 950;
    tap(wd->buttonRight);  // Try Again
    // Trying again resets the score in the same way as on an ordinary level, then opens the
    // mini-game anew with its start dialog.
    EXPECT_EQ(ScoreManager::totalScore, 300);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(m3));
    EXPECT_EQ(wd->activeState, static_cast<unsigned>(WS::MATCH3_START));
}

TEST_F(InGameDialogTest, AWonMiniGameShowsItsMovesBonusAndAddsNoTimeBonus) {
    continueArcade(4, 3000);
    tap(wd->buttonRight);  // Start
    gs->gameDuration = 80;  // left over from the level before: must not count again
    // The moves bonus is already part of the total: 3000 + 1200 = 4200. The window may only
    // display it; adding it again would give 5400.
    m3->convertedBonus = 1200;
    ScoreManager::totalScore = 4200;
    platform::NativeExtension::clearCallLog();

    wd->showWindow(WS::ARCADE_LEVEL_COMPLETE);

    EXPECT_EQ(ScoreManager::totalScore, 4200);
    EXPECT_EQ(wd->arcadeBonusScoreText->text(), lang("W_bonus_score") + " 1,200");
    EXPECT_EQ(wd->arcadeScoreText->text(), lang("W_current_score") + "\n4,200");
    EXPECT_EQ(gs->currentLevelArcade, 5);
    // The full total becomes the starting score of level 5, so a retry there keeps the mini-game's
    // bonus.
    EXPECT_EQ(TSaveGame::currentPlayer.initScore, 4200);
    EXPECT_EQ(storedProfileInt("currentLevelArcade"), 5);
    EXPECT_EQ(loggedCalls("level_complete"), 2);

    tap(wd->buttonRight);  // next level
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(gs));
    EXPECT_EQ(gs->currentLevelArcade, 5);
}

TEST_F(InGameDialogTest, RescueShowsNothingAndGivesMoreMoves) {
    continueArcade(4, 0);
    tap(wd->buttonRight);  // Start
    // The state in which a rescue is due: no moves left on the board.
    m3->board().setTotalMoveLeft(0);

    wd->showWindow(WS::RESCUE);

    // The rescue is entered as a window state but draws no dialog. Its effect lies on the board,
    // which gets its moves at once.
    EXPECT_EQ(wd->activeState, WS::RESCUE);
    EXPECT_FALSE(shown(wd->_blackScreen));
    EXPECT_EQ(m3->board().totalMoveLeft(), 35);
}

TEST_F(InGameDialogTest, PauseOnTheMiniGameShowsTheRelaxRowAndSwitchesItsIcons) {
    continueArcade(4, 0);
    tap(wd->buttonRight);  // Start
    // The match-3 screen has its own pair of icons, so the sound switch has to update those and
    // not the ones of the hidden-object screen.
    ASSERT_TRUE(m3->muteIcon && m3->soundIcon);
    wd->showWindow(WS::PAUSE_GAME);
    EXPECT_TRUE(shown(wd->relaxButton));
    tap(wd->soundButton);
    EXPECT_TRUE(h.global().Mute());
    EXPECT_TRUE(m3->muteIcon->visible());
    EXPECT_FALSE(m3->soundIcon->visible());

    // Main Menu on the mini-game saves the board and goes to the title screen.
    tap(wd->buttonLeft);
    // Leaving by the main menu keeps the round marked as started, whereas a skip clears that mark.
    EXPECT_TRUE(storedProfileBool("startedMatch3"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(h.global()._mainMenuScreen.get()));
}

// ---- the no-hint count across a mini-game ----------------------------------------------------

struct NoHintCase {
    const char* name;
    bool hint;       // the hint was used in the hidden-object level before the mini-game
    bool skip;       // the mini-game is skipped rather than won
    int afterLevel;  // HARDCORE's counter after the hidden-object level's advance
    int afterMini;   // and after the mini-game's
};

class NoHintAdvanceTest : public InGameDialogTest, public ::testing::WithParamInterface<NoHintCase> {};

// An advance after a mini-game counts when no hint was used since the hidden-object level
// before it began.
TEST_P(NoHintAdvanceTest, TheMiniGameAdvanceCountsByTheLevelBeforeIt) {
    const auto c = GetParam();
    // Held by reference, so that the checks further down read the live counter after each advance.
    auto& counter = TSaveGame::currentPlayer.achievementCounter.at(Achievement::HARDCORE);
    // Level 3 is followed by level 4, which is a mini-game, so two advances in a row can be
    // watched.
    continueArcade(3, 500);
    ASSERT_EQ(gs->currentLevelArcade, 3);
    // The level opens with its hint page, which has to be dismissed before the hint can be used.
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::HINT_HELP));
    tap(wd->smallUniButton);  // Got it
    if (c.hint) {
        ASSERT_TRUE(gs->hasHint);
        // Aims at a fixed spot on the screen. The assertion after it confirms that the tap reached
        // the hint, so a moved button fails here and not in the counter checks.
        h.tap(101.5f, 531);
        ASSERT_TRUE(gs->usingHint);
    }
    // Ends the level along the screen's own path, not by opening the result window directly, so
    // the hint's use is carried along as in play.
    for (int i = 0; i < 3; ++i) h.key(platform::Keyboard::ESCAPE);
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::ARCADE_LEVEL_COMPLETE));
    tap(wd->buttonRight);  // next level: the mini-game
    EXPECT_EQ(counter, c.afterLevel);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(m3));
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::MATCH3_START));

    if (c.skip) {
        tap(wd->buttonLeft);
        tap(wd->smallButtonLeft);
    } else {
        tap(wd->buttonRight);  // Start
        // The win is staged by opening the result; the board does not have to be solved for the
        // advance to be tested.
        wd->showWindow(WS::ARCADE_LEVEL_COMPLETE);
        tap(wd->buttonRight);
    }
    EXPECT_EQ(counter, c.afterMini);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(gs->currentLevelArcade, 5);
}

// Without a hint both advances count, 0 to 1 to 2, whether the mini-game is won or skipped. One
// hint in level 3 keeps the counter at 0 through both, because the mini-game does not start a new
// record of hints.
INSTANTIATE_TEST_SUITE_P(Hardcore, NoHintAdvanceTest,
                         ::testing::Values(NoHintCase{"NoHintThenWin", false, false, 1, 2},
                                           NoHintCase{"NoHintThenSkip", false, true, 1, 2},
                                           NoHintCase{"HintThenWin", true, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a level that ends under its opening dialogs --------------------------------------------

struct OpenHelpCase {
    const char* name;
    int level;
    // The window state of the page that the level is expected to open with; it is also the value
    // the screen has to remember as the last help shown.
    unsigned help;
};

class HelpAtLevelEndTest : public InGameDialogTest, public ::testing::WithParamInterface<OpenHelpCase> {};

// Three Escapes under a help page end the level: the page goes as its own button would take it,
// and the result dialog stands alone.
TEST_P(HelpAtLevelEndTest, CompletingTheLevelClosesTheHelpPage) {
    const auto c = GetParam();
    continueArcade(c.level, 100);
    ASSERT_EQ(wd->activeState, c.help);
    // The page must really be open at this point, or the test would pass without having closed
    // anything.
    ASSERT_TRUE(shown(wd->smallUniButton));
    for (int i = 0; i < 3; ++i) h.key(platform::Keyboard::ESCAPE);
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::ARCADE_LEVEL_COMPLETE));
    EXPECT_FALSE(shown(wd->smallUniButton));
    EXPECT_EQ(gs->lastHelpShown, static_cast<int>(c.help));
    // Matters for the Memory page, whose own button starts the memorising. Here the level is
    // already over, so no countdown may be left running.
    EXPECT_FALSE(gs->onMemorize);
    // Gives late effects of closing the page a second to act. The page and the result share the
    // dark backdrop, so a delayed hide would take it away from under the result.
    h.step(60);
    EXPECT_TRUE(shown(wd->_blackScreen));
    EXPECT_TRUE(shown(wd->widgetBG));
    EXPECT_TRUE(shown(wd->buttonLeft));
    EXPECT_TRUE(shown(wd->buttonRight));
    EXPECT_EQ(wd->widgetNotifMenu->text(), lang("W_summary_title"));
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpAtLevelEndTest,
                         ::testing::Values(OpenHelpCase{"Zoom", 2, WS::ZOOM_HELP},
                                           OpenHelpCase{"Memory", 35, WS::MEMORY_HELP}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Memory level that ends while its list is being memorised takes the countdown with it: the
// result dialog and the next level's dialogs are left as they are, however long they stay.
TEST_F(InGameDialogTest, TheMemoriseCountdownEndsWithItsLevel) {
    continueArcade(35, 100);
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::MEMORY_HELP));
    tap(wd->smallUniButton);  // Got it: the countdown starts
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::SETUP_MEMORY_ITEM));
    ASSERT_TRUE(gs->onMemorize);
    // Lets the countdown run for a second, so that it is in progress when the level ends.
    h.step(60);
    // Gives null if the level is not a Memory level. The shared pointer also keeps the object
    // alive after the level has ended, so its item displays can still be examined.
    auto memory = std::dynamic_pointer_cast<HOClassMemory>(gs->_HOClass);
    ASSERT_TRUE(memory);
    for (int i = 0; i < 3; ++i) h.key(platform::Keyboard::ESCAPE);
    ASSERT_EQ(wd->activeState, static_cast<unsigned>(WS::ARCADE_LEVEL_COMPLETE));
    EXPECT_FALSE(gs->onMemorize);
    for (auto& d : memory->itemDisplayUIAr) EXPECT_FALSE(d->visible());

    const std::string countdown = lang("W_memorize_it_info");
    // The whole countdown in steps plus two seconds: ten items would give 1800 + 120. Waiting this
    // long covers the moment at which a surviving countdown would run out and close whatever
    // dialog is open.
    const int longerThanTheCountdown = static_cast<int>(3.0 * TGlobalClass::maxItems * 60) + 120;
    const std::string resultText = wd->widgetNotifInfo->text();
    h.step(longerThanTheCountdown);
    EXPECT_EQ(wd->widgetNotifInfo->text(), resultText);
    EXPECT_TRUE(shown(wd->_blackScreen));
    EXPECT_TRUE(shown(wd->widgetBG));

    tap(wd->buttonRight);  // next level
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(gs->currentLevelArcade, 36);
    EXPECT_FALSE(gs->onMemorize);
    // What level 36 opens with is not fixed here. Its state is recorded on arrival and compared
    // after the wait, so the test holds with or without an opening dialog.
    const unsigned opened = wd->activeState;
    const bool dialog = shown(wd->widgetBG);
    h.step(longerThanTheCountdown);
    EXPECT_EQ(wd->activeState, opened);
    EXPECT_EQ(shown(wd->widgetBG), dialog);
    EXPECT_EQ(shown(wd->_blackScreen), dialog);
    // The text must not begin with the countdown's wording, which would mean that the old level
    // was still writing into the shared window.
    EXPECT_NE(wd->widgetNotifInfo->text().rfind(countdown, 0), 0u);
}

}  // namespace
