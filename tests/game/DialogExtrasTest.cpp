// The Extras page driven through the real title screen: the star count, the two pages, the star
// notice and purchase, and the choices that lead from a mode to the play screen.
#include "DialogTestSupport.h"

#include "ConstClass.h"
#include "GameScreen.h"
#include "vorn/gameEngine.h"

using namespace dialogtest;
using TS = TWindowState;
using NB = TNonStateButton;

namespace {
// Lets a test check where a fade is heading before the current screen has changed.
vorn::Screen* fadeTarget() { return vorn::gameEngine::getInstance()->_nextScreen; }

// Taps the choice row whose slot carries the given code.
void tapRow(GameHarness& h, int code) {
    for (auto& slot : wd().chooseSlotAr) {
        // A slot's name holds its code as text, so rows are found by meaning and not by position.
        // Hidden slots are skipped, as they may still carry a code from an earlier window.
        if (slot->visible() && slot->name() == std::to_string(code)) {
            tapOn(h, slot);
            return;
        }
    }
    // Records a failure without stopping the test, so the checks after the call still run.
    ADD_FAILURE() << "no row for code " << code;
}

// Codes of the visible rows in slot order, which lets a test compare both the choice and its
// sequence. A visible slot whose name is not a number makes std::stoi throw.
std::vector<int> shownRowCodes() {
    std::vector<int> codes;
    for (auto& slot : wd().chooseSlotAr)
        if (slot->visible()) codes.push_back(std::stoi(slot->name()));
    return codes;
}

// The small frame is shared with the star notice and the purchase dialog, so its visibility alone
// does not prove that the page is open; a mode button, an arrow and the star count are checked
// with it.
bool pageShown() {
    auto& w = wd();
    return w.smallWidgetBG->visible() && w.classicButton->visible() && w.nextArrow->visible() &&
           w.starEarnedInfo->visible();
}

class ExtrasTest : public DialogTest {
protected:
    // The base fixture has to set up first, because creating the profile works on the running
    // game. Each test then starts with the profile Ann selected.
    void SetUp() override {
        DialogTest::SetUp();
        createProfile("Ann");
    }
    // A failed ASSERT in a helper like this one leaves the helper and not the calling test, which
    // goes on with its next line.
    void openPage() {
        tapOn(h, title().extrasButton);
        ASSERT_EQ(wd().activeState, TS::EXTRAS_WINDOW);
    }
    // Opens the page on page 2 (Classic, Memory, Survival, Memory Flash, Magic Lens, Mirrored).
    void openSecondPage() {
        openPage();
        // The page reopens where it was last left, so the arrow is tapped only when page 1 is
        // showing; an unconditional tap could turn back from page 2.
        if (!wd().curExtrasPage) tapOn(h, wd().nextArrow);
        ASSERT_TRUE(wd().curExtrasPage);
    }
    // To be called right after the tap that starts a game, while the fade is still running. It
    // covers the destination screen and the global values that tell the play screen what to start.
    void expectStartedPlay(int mode, int style, int difficulty) {
        EXPECT_TRUE(h.fading());
        EXPECT_EQ(fadeTarget(), h.global().gameScreen.get());
        EXPECT_FALSE(TGlobalClass::arcadeMode);
        EXPECT_TRUE(TGlobalClass::newGame);
        EXPECT_FALSE(TGlobalClass::loadGame);
        EXPECT_EQ(TGlobalClass::gameMode, mode);
        EXPECT_EQ(TGlobalClass::HOMode, style);
        EXPECT_EQ(TGlobalClass::gameDifficulty, difficulty);
    }
};
}  // namespace

TEST_F(ExtrasTest, PageShowsStarsTurnsAndReopensOnTheLastPage) {
    auto& w = wd();
    TSaveGame::currentPlayer.starEarned = 42;
    // One star mode is bought in advance, so page 1 has to show a white label beside a red one.
    TSaveGame::currentPlayer.mysteryUnlock = true;
    openPage();
    EXPECT_TRUE(backdropRightUnder(w.smallWidgetBG));
    EXPECT_EQ(w.smallWidgetNotifMenu->text(), lang("T_extras_text"));
    EXPECT_EQ(w.starEarnedInfo->text(), "42");
    // The star, the count and the arrows lie above the frame, so the backdrop does not cover them.
    for (const platform::DisplayObjectPtr& o : {platform::DisplayObjectPtr(w.star), platform::DisplayObjectPtr(w.starEarnedInfo),
                                                platform::DisplayObjectPtr(w.nextArrow), platform::DisplayObjectPtr(w.prevArrow)}) {
        EXPECT_TRUE(o->visible());
        EXPECT_GT(layerIndex(o), layerIndex(w.smallWidgetBG));
    }

    // The first opening shows page 1: the four star modes, red until bought.
    EXPECT_FALSE(w.curExtrasPage);
    EXPECT_EQ(w.smallWidgetNotifInfo->text(), lang("T_extras_notif"));
    EXPECT_TRUE(w.smallWidgetNotifInfo->visible());
    EXPECT_FALSE(w.magicLensBtn->visible());
    EXPECT_FALSE(w.mirrorBtn->visible());
    // Both pages reuse the same button objects, and idx holds the role of the moment:
    // classicButton is Half Baked on page 1 and Classic on page 2. A member's name therefore does
    // not tell which mode a tap chooses.
    EXPECT_EQ(w.classicButton->idx, NB::HALFBAKED_BUTTON);
    EXPECT_EQ(w.classicButton->_text->text(), lang("T_half_text"));
    EXPECT_EQ(w.classicButton->_text->color(), TWindowDisplay::RED);
    EXPECT_EQ(w.memoryButton->idx, NB::MYSTERY_BUTTON);
    EXPECT_EQ(w.memoryButton->_text->color(), TWindowDisplay::WHITE);
    EXPECT_EQ(w.flashButton->idx, NB::NIGHT_BUTTON);

    // The previous arrow turns to page 2 as well: the open modes white, Magic Lens and Mirrored red.
    tapOn(h, w.prevArrow);
    EXPECT_TRUE(w.curExtrasPage);
    EXPECT_FALSE(w.smallWidgetNotifInfo->visible());
    // Same order as the roles array below, as the loop pairs the two by index; the first four are
    // the open modes and the last two need stars.
    const TNonStateButtonPtr page2[6] = {w.classicButton, w.memoryButton, w.survivalButton,
                                         w.flashButton, w.magicLensBtn, w.mirrorBtn};
    const unsigned roles[6] = {NB::CLASSIC_BUTTON, NB::MEMORY_BUTTON, NB::SURVIVAL_BUTTON,
                               NB::FLASH_BUTTON, NB::MAGICLENS_BUTTON, NB::MIRRORED_BUTTON};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(page2[i]->visible());
        EXPECT_EQ(page2[i]->idx, roles[i]);
        EXPECT_EQ(page2[i]->_text->color(), i < 4 ? TWindowDisplay::WHITE : TWindowDisplay::RED);
    }
    EXPECT_EQ(w.classicButton->_text->text(), lang("T_classic_text"));

    // Close writes nothing and hides every piece; the page reopens where it was left.
    tapOn(h, w.smallCloseButton);
    EXPECT_FALSE(backdropShown());
    for (const platform::DisplayObjectPtr& o :
         {platform::DisplayObjectPtr(w.smallWidgetBG), platform::DisplayObjectPtr(w.classicButton),
          platform::DisplayObjectPtr(w.mirrorBtn), platform::DisplayObjectPtr(w.nextArrow),
          platform::DisplayObjectPtr(w.star), platform::DisplayObjectPtr(w.starEarnedInfo)})
        EXPECT_FALSE(o->visible());
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 42);
    openPage();
    EXPECT_TRUE(w.curExtrasPage);
    EXPECT_EQ(w.classicButton->idx, NB::CLASSIC_BUTTON);
    EXPECT_TRUE(w.mirrorBtn->visible());
    // With two pages, either arrow turns to the other one, so the next arrow goes from page 2 back
    // to page 1.
    tapOn(h, w.nextArrow);
    EXPECT_FALSE(w.curExtrasPage);
    EXPECT_EQ(w.classicButton->idx, NB::HALFBAKED_BUTTON);
}

TEST_F(ExtrasTest, TooFewStarsShowTheStarNotice) {
    auto& w = wd();
    // One star below the price of 100, the highest count that must still be refused.
    TSaveGame::currentPlayer.starEarned = 99;
    openPage();
    tapOn(h, w.flashButton);  // Night on page 1
    ASSERT_EQ(w.activeState, TS::STAR_INFO);
    // The tap writes the mode and the style before the star check turns it down, so these globals
    // change even though no game starts.
    EXPECT_EQ(TGlobalClass::gameMode, ConstClass::NIGHT_MODE);
    EXPECT_EQ(TGlobalClass::HOMode, ConstClass::NIGHT_MODE);
    EXPECT_EQ(w.extrasID, NB::NIGHT_BUTTON);
    EXPECT_FALSE(pageShown());
    EXPECT_TRUE(backdropRightUnder(w.smallWidgetBG));
    EXPECT_EQ(w.smallWidgetNotifMenu->text(), "EXTRAS INFO");
    EXPECT_EQ(w.smallWidgetNotifInfo->text(),
              "Keep playing ARCADE mode to earn Stars! You need 100 Stars to unlock this minigame!\n"
              "Current Stars: 99");
    EXPECT_EQ(w.smallUniButton->idx, NB::OK_BUTTON);

    tapOn(h, w.smallUniButton);
    EXPECT_EQ(w.activeState, TS::EXTRAS_WINDOW);
    EXPECT_TRUE(pageShown());
    // The OK button belongs to the notice and has to be hidden when the page returns.
    EXPECT_FALSE(w.smallUniButton->visible());
    EXPECT_FALSE(TSaveGame::currentPlayer.nightUnlock);
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 99);
}

// A star mode to buy: the stars held, the page and role that lead to its button, and the places
// where the purchase must show up in the profile and in storage.
struct PurchaseCase {
    int stars;
    bool secondPage;
    unsigned role;
    // A pointer to a member of TPlayer, so one test body can check a different unlock flag for
    // each case.
    bool TPlayer::*bought;
    // The stored key differs from the field's name: nightUnlock is stored as nightUnlocked.
    const char* storedKey;
    const char* storeName;
};

class PurchaseTest : public ExtrasTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTest, YesSpendsTheStarsSavesAndUnlocks) {
    const PurchaseCase c = GetParam();
    auto& w = wd();
    auto& p = TSaveGame::currentPlayer;
    p.starEarned = c.stars;
    if (c.secondPage) openSecondPage();
    else openPage();
    TNonStateButtonPtr button;
    // Searches by role among the visible buttons, because the same object plays different roles on
    // the two pages. The page must be open before this, as the roles are set by it.
    for (auto& b : w.buttonAr)
        if (b->visible() && b->idx == c.role) button = b;
    ASSERT_TRUE(button);
    tapOn(h, button);
    ASSERT_EQ(w.activeState, TS::BUY_EXTRAS);
    EXPECT_EQ(w.smallWidgetNotifInfo->text(), "Do you want to spend 100 Stars to unlock this minigame?");
    EXPECT_EQ(w.smallButtonLeft->idx, NB::NO_BUTTON);
    EXPECT_EQ(w.smallButtonRight->idx, NB::YES_BUTTON);

    tapOn(h, w.smallButtonRight);
    // The window state does not change after Yes. The same window swaps its text and puts one OK
    // button in place of No and Yes, so the state alone does not tell whether the purchase was
    // made.
    EXPECT_EQ(w.activeState, TS::BUY_EXTRAS);
    EXPECT_TRUE(p.*(c.bought));
    EXPECT_EQ(p.starEarned, c.stars - 100);
    EXPECT_EQ(w.smallWidgetNotifInfo->text(),
              "You have unlocked this minigame\nYou can play this minigame now. Keep playing ARCADE mode to earn "
              "more stars to unlock all minigames");
    EXPECT_FALSE(w.smallButtonLeft->visible());
    EXPECT_FALSE(w.smallButtonRight->visible());
    EXPECT_EQ(w.smallUniButton->idx, NB::OK_BUTTON);
    // Saved at once, with the whole profile.
    EXPECT_TRUE(h.readStore(c.storeName)->get(c.storedKey).asList().at(0).asBool());
    // The star count sits in the second store for both cases, while the unlock flag may be in
    // either one. The purchase has to reach both parts of the profile.
    EXPECT_EQ(h.readStore(TSaveGame::SECOND_STORE_NAME)->get("starEarned").asList().at(0).asInt(), c.stars - 100);

    // OK: back on the page with the lower count and a white label; the mode is not started.
    tapOn(h, w.smallUniButton);
    ASSERT_EQ(w.activeState, TS::EXTRAS_WINDOW);
    EXPECT_EQ(w.starEarnedInfo->text(), std::to_string(c.stars - 100));
    // The page is redrawn on the same button object, so the pointer found before the purchase
    // still refers to the right mode.
    EXPECT_EQ(button->_text->color(), TWindowDisplay::WHITE);
    EXPECT_FALSE(h.fading());
}

// 100 stars is the exact price and leaves 0, which shows that the limit is inclusive; 150 leaves
// 50. The two cases also cover both pages and both stores.
INSTANTIATE_TEST_SUITE_P(
    Modes, PurchaseTest,
    ::testing::Values(PurchaseCase{100, false, NB::NIGHT_BUTTON, &TPlayer::nightUnlock, "nightUnlocked",
                                   TSaveGame::SECOND_STORE_NAME},
                      PurchaseCase{150, true, NB::MAGICLENS_BUTTON, &TPlayer::magicLensUnlock, "magicLensUnlocked",
                                   TSaveGame::MAIN_STORE_NAME}));

// The two ways out differ: No returns to the Extras page, while the close button dismisses the
// dialog and the page together. Neither takes stars or unlocks the mode.
TEST_F(ExtrasTest, NoAndCloseLeaveTheStarsAlone) {
    auto& w = wd();
    auto& p = TSaveGame::currentPlayer;
    p.starEarned = 120;
    openPage();
    tapOn(h, w.classicButton);  // Half Baked
    ASSERT_EQ(w.activeState, TS::BUY_EXTRAS);
    tapOn(h, w.smallButtonLeft);  // No
    EXPECT_EQ(w.activeState, TS::EXTRAS_WINDOW);
    EXPECT_TRUE(pageShown());
    EXPECT_FALSE(w.smallButtonLeft->visible());
    EXPECT_FALSE(w.smallButtonRight->visible());

    tapOn(h, w.classicButton);
    ASSERT_EQ(w.activeState, TS::BUY_EXTRAS);
    tapOn(h, w.smallCloseButton);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.smallWidgetBG->visible());
    EXPECT_FALSE(pageShown());
    EXPECT_EQ(p.starEarned, 120);
    EXPECT_FALSE(p.halfBakedUnlock);
}

TEST_F(ExtrasTest, ClassicChoosesStyleThenDifficultyAndFadesToPlay) {
    auto& w = wd();
    openSecondPage();
    tapOn(h, w.classicButton);
    ASSERT_EQ(w.activeState, TS::DEFAULT_GAME_MODE);
    EXPECT_FALSE(pageShown());
    EXPECT_TRUE(backdropRightUnder(w.widgetBG));
    EXPECT_EQ(w.notifMenu->text(), lang("W_gamemode_title"));
    // Style rows use codes from 30 up and difficulty rows use 0 to 2, so a window can tell from
    // the code whether a row belongs to it.
    EXPECT_EQ(shownRowCodes(), (std::vector<int>{30, 31, 32}));
    EXPECT_TRUE(w.picture->visible() && w.silhouette->visible() && w.word->visible());
    EXPECT_EQ(w.uniButton->idx, NB::CANCEL_BUTTON);

    tapRow(h, ConstClass::SILHOUETTE_MODE);
    ASSERT_EQ(w.activeState, TS::CHOOSE_DIFFICULTY);
    EXPECT_EQ(TGlobalClass::HOMode, ConstClass::SILHOUETTE_MODE);
    EXPECT_TRUE(backdropRightUnder(w.widgetBG));
    EXPECT_EQ(w.notifMenu->text(), lang("W_gamedifficulty_title"));
    EXPECT_FALSE(w.picture->visible());
    EXPECT_EQ(shownRowCodes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.difficultyInfoAr[0]->text(), lang("W_casual_info"));
    // Choosing a style does not mark the game as started yet; the flag is set once a difficulty is
    // chosen, so backing out here leaves no saved game behind.
    EXPECT_FALSE(TSaveGame::currentPlayer.startedClassic);

    tapRow(h, ConstClass::CHALLENGE_DIFFICULTY);
    expectStartedPlay(ConstClass::CLASSIC_MODE, ConstClass::SILHOUETTE_MODE, ConstClass::CHALLENGE_DIFFICULTY);
    EXPECT_TRUE(TSaveGame::currentPlayer.startedClassic);
    EXPECT_TRUE(w.widgetBG->visible());  // the window stays through the fade-out
    ASSERT_TRUE(h.stepUntil([&] { return h.currentScreen() == h.global().gameScreen.get(); }, 30));
    EXPECT_EQ(wd().buttonAr.size(), 10u + (wd().soundButton ? 4u : 0u));
}

// A mode with its own style window: the button's role, whether the mode must be bought first, the
// window state it opens, and the row codes expected there in order.
struct StyleCase {
    unsigned role;
    bool bought;
    unsigned window;
    std::vector<int> rows;
};

class StyleWindowTest : public ExtrasTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleWindowTest, OffersItsOwnRowsAndIgnoresOthers) {
    const StyleCase c = GetParam();
    auto& w = wd();
    // Set before the tap, because an unbought star mode would lead to the star notice instead of
    // the style window. Memory is open from the start and needs neither flag.
    TSaveGame::currentPlayer.magicLensUnlock = c.bought;
    TSaveGame::currentPlayer.mirrorUnlock = c.bought;
    openSecondPage();
    TNonStateButtonPtr button;
    for (auto& b : w.buttonAr)
        if (b->visible() && b->idx == c.role) button = b;
    ASSERT_TRUE(button);
    tapOn(h, button);
    ASSERT_EQ(w.activeState, c.window);
    EXPECT_EQ(shownRowCodes(), c.rows);
    // The slot after the last expected row must be hidden: with two rows that is index 2. Rows
    // fill the slots without gaps, so Memory's {30, 32} uses slots 0 and 1.
    EXPECT_FALSE(w.chooseSlotAr[c.rows.size()]->visible());
    // The last row tells which picture belongs in the window: {30, 32} ends in the word style and
    // {30, 31} in the silhouette style, and the picture of the style left out stays hidden.
    EXPECT_EQ(w.word->visible(), c.rows.back() == ConstClass::WORD_MODE);
    EXPECT_EQ(w.silhouette->visible(), c.rows.back() == ConstClass::SILHOUETTE_MODE);

    // A code of the other kind counts for nothing.
    w.chooseSlotAr[0]->setName("1");
    // Slot 0 now carries 1, a difficulty code, in a window that offers styles. The tap must
    // neither change the window nor start a fade.
    tapOn(h, w.chooseSlotAr[0]);
    EXPECT_EQ(w.activeState, c.window);
    EXPECT_FALSE(h.fading());

    // Cancel goes back to the title screen with nothing written.
    tapOn(h, w.uniButton);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.widgetBG->visible());
    EXPECT_TRUE(shownRowCodes().empty());
    EXPECT_FALSE(w.modeTextAr[0]->visible());
    EXPECT_FALSE(h.fading());
}

INSTANTIATE_TEST_SUITE_P(Modes, StyleWindowTest,
                         ::testing::Values(StyleCase{NB::MEMORY_BUTTON, false, TS::MEMORY_GAME_MODE, {30, 32}},
                                           StyleCase{NB::MAGICLENS_BUTTON, true, TS::MAGICLENSMR_GAME_MODE, {30, 31}},
                                           StyleCase{NB::MIRRORED_BUTTON, true, TS::MAGICLENSMR_GAME_MODE, {30, 31}}));

TEST_F(ExtrasTest, MemoryFlashKeepsPictureStyleAndShowsItsOwnDifficulties) {
    auto& w = wd();
    // A style left by an earlier game; Memory Flash has no style window, so it must set the
    // picture style itself.
    TGlobalClass::HOMode = ConstClass::WORD_MODE;
    openSecondPage();
    tapOn(h, w.flashButton);
    ASSERT_EQ(w.activeState, TS::FLASH_DIFFICULTY);
    EXPECT_EQ(TGlobalClass::HOMode, ConstClass::PICTURE_MODE);
    // The difficulty rows are shared with the other modes, but their descriptions are replaced by
    // Memory Flash's own texts.
    EXPECT_EQ(w.difficultyInfoAr[0]->text(), lang("W_casual_flash_info"));
    EXPECT_EQ(w.difficultyInfoAr[2]->text(), lang("W_challenging_flash_info"));
    tapRow(h, ConstClass::CASUAL_DIFFICULTY);
    expectStartedPlay(ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
    EXPECT_TRUE(TSaveGame::currentPlayer.startedMemoryFlash);
}

TEST_F(ExtrasTest, BoughtVariantGoesStraightToDifficulty) {
    auto& w = wd();
    TSaveGame::currentPlayer.negativeUnlock = true;
    openPage();
    // A bought page 1 mode skips both the purchase and the style choice. Its style is the mode
    // value itself, which is why the same constant is expected for both below.
    tapOn(h, w.survivalButton);  // Negative on page 1
    ASSERT_EQ(w.activeState, TS::CHOOSE_DIFFICULTY);
    tapRow(h, ConstClass::NORMAL_DIFFICULTY);
    expectStartedPlay(ConstClass::NEGATIVE_MODE, ConstClass::NEGATIVE_MODE, ConstClass::NORMAL_DIFFICULTY);
    EXPECT_TRUE(TSaveGame::currentPlayer.startedNegative);
}

TEST_F(ExtrasTest, SurvivalStartsAtOnceAtNormal) {
    auto& w = wd();
    // Survival asks for no difficulty, so it has to replace this value with Normal, or the earlier
    // game's choice would carry over. The style set next is left as it is.
    TGlobalClass::gameDifficulty = ConstClass::CHALLENGE_DIFFICULTY;  // left by an earlier game
    TGlobalClass::HOMode = ConstClass::SILHOUETTE_MODE;
    openSecondPage();
    tapOn(h, w.survivalButton);
    expectStartedPlay(ConstClass::SURVIVAL_MODE, ConstClass::SILHOUETTE_MODE, ConstClass::NORMAL_DIFFICULTY);
    EXPECT_TRUE(TSaveGame::currentPlayer.startedSurvival);
    EXPECT_FALSE(w.widgetBG->visible());
}

TEST_F(ExtrasTest, SavedModeGameOffersNewGameAndContinue) {
    auto& w = wd();
    auto& p = TSaveGame::currentPlayer;
    // This flag alone makes the Classic button open the saved-game window instead of the style
    // choice.
    p.startedClassic = true;
    openSecondPage();
    tapOn(h, w.classicButton);
    ASSERT_EQ(w.activeState, TS::CLASSIC_NEWGAME);
    EXPECT_EQ(w.smallWidgetNotifMenu->text(), lang("W_continue_title"));
    EXPECT_EQ(w.smallButtonLeft->idx, NB::NEWGAME_BUTTON);
    EXPECT_EQ(w.smallButtonRight->idx, NB::CONTINUE_BUTTON);

    // New Game leads to the list-style choice; Cancel there keeps the saved game.
    tapOn(h, w.smallButtonLeft);
    ASSERT_EQ(w.activeState, TS::DEFAULT_GAME_MODE);
    EXPECT_FALSE(w.smallWidgetBG->visible());
    EXPECT_FALSE(w.smallCloseButton->visible());
    // Reaching the style choice through New Game does not clear the saved game, so Cancel here
    // still leaves it available to continue.
    tapOn(h, w.uniButton);
    EXPECT_FALSE(backdropShown());
    EXPECT_TRUE(p.startedClassic);

    // The saved-game window comes back, and Continue resumes the game on the play screen.
    openPage();
    // The page reopened on page 2, where it was left, so this button is Classic again without
    // turning the page.
    tapOn(h, w.classicButton);
    ASSERT_EQ(w.activeState, TS::CLASSIC_NEWGAME);
    tapOn(h, w.smallButtonRight);
    EXPECT_TRUE(h.fading());
    EXPECT_EQ(fadeTarget(), h.global().gameScreen.get());
    EXPECT_TRUE(TGlobalClass::loadGame);
    EXPECT_FALSE(TGlobalClass::newGame);
    EXPECT_FALSE(TGlobalClass::arcadeMode);
    EXPECT_EQ(TGlobalClass::gameMode, ConstClass::CLASSIC_MODE);
}

TEST_F(ExtrasTest, StartedStarModeOpensItsSavedWindowBeforeTheStarRule) {
    auto& w = wd();
    auto& p = TSaveGame::currentPlayer;
    p.startedMystery = true;
    // No stars and no purchase, so without the started flag this tap would end at the star notice.
    // A game already begun takes priority over the star rule.
    p.starEarned = 0;
    openPage();
    tapOn(h, w.memoryButton);  // Mystery, not bought
    ASSERT_EQ(w.activeState, TS::MYSTERY_NEWGAME);
    tapOn(h, w.smallButtonLeft);
    // New Game in the saved window also passes over the star rule and goes straight to the
    // difficulties.
    EXPECT_EQ(w.activeState, TS::CHOOSE_DIFFICULTY);
    tapOn(h, w.uniButton);  // Cancel
    EXPECT_TRUE(p.startedMystery);
    EXPECT_FALSE(backdropShown());

    // New Game in the Survival window starts the game at once and leaves the window up.
    p.startedSurvival = true;
    openSecondPage();
    // Survival has neither a style nor a difficulty choice, so New Game has no further window to
    // open and the fade begins at once.
    tapOn(h, w.survivalButton);
    ASSERT_EQ(w.activeState, TS::SURVIVAL_NEWGAME);
    tapOn(h, w.smallButtonLeft);
    expectStartedPlay(ConstClass::SURVIVAL_MODE, TGlobalClass::HOMode, ConstClass::NORMAL_DIFFICULTY);
    EXPECT_TRUE(w.smallWidgetBG->visible());
}
