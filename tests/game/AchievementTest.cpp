/*
 * Checks how achievements are counted, unlocked and announced, without a real screen. Calls to
 * Achievement change the counters and flags of TSaveGame::currentPlayer and write their notice
 * into a small hand-made window display, where the tests read the title, the text and the panel's
 * position. Time passes only when a test advances the main juggler, which makes the slide and the
 * delayed Grand Cup check repeatable. A profile has to exist first, because counters and flags are
 * indexed by achievement id. Calls within one test build on each other's counters, so their order
 * matters.
 */
#include "StateTestFixture.h"
#include "TWindowDisplay.h"

using A = Achievement;

namespace {

class AchievementTest : public StateTest {
protected:
    // The profile is created before the panel is attached, and each test starts with that profile
    // active.
    void SetUp() override {
        StateTest::SetUp();
        startUp();
        createProfile("Ann");
        wd_ = std::make_shared<TWindowDisplay>();
        wd_->achievementNotif = std::make_shared<cSprite>(nullptr);
        // 1500 is the resting place to which a finished notice returns; 850 is where it stops to
        // be read.
        wd_->achievementNotif->setPosition(1500, 200);
        wd_->achievementNotifTitle = std::make_shared<ExtendTextField>(300, 40, "");
        wd_->achievementNotifInfo = std::make_shared<ExtendTextField>(300, 80, "");
        // Notices find the panel through this static pointer, so the fixture's own display
        // receives them.
        TGlobalClass::_windowDisplay = wd_;
    }
    // The small tolerance keeps rounding in the summed t from adding a frame: 0.5 seconds gives 30
    // steps of 1/60.
    void frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) platform::Juggler::main().advanceTime(1.0 / 60);
    }
    float panelX() const { return wd_->achievementNotif->x(); }
    std::string shownTitle() const { return wd_->achievementNotifTitle->text(); }
    std::string shownInfo() const { return wd_->achievementNotifInfo->text(); }
    TPlayer& player() { return TSaveGame::currentPlayer; }
    // Sets the flags directly, so no notice and no Grand Cup check is started. Ids 7 and 8 stay
    // locked, one award short of the eight that Grand Cup needs.
    void unlockFirstSeven() {
        for (unsigned id = 0; id < 7; ++id) player().unlocked[id] = true;
    }

    std::shared_ptr<TWindowDisplay> wd_;
};

}  // namespace

TEST_F(AchievementTest, TableAndPlaceholder) {
    EXPECT_EQ(A::ALL_TARGET, (std::vector<int>{15, 100000, 5000, 10, 10, 50, 200, 1, 8}));
    ASSERT_EQ(A::title.size(), 9u);
    ASSERT_EQ(A::info.size(), 9u);
    ASSERT_EQ(A::infoProgress.size(), 9u);
    player().achievementCounter[A::ITEM_HUNTER] = 5000;
    // The counter and the target are both filled in with thousands separators, so 5000 of 5000
    // reads 5,000/5,000.
    EXPECT_EQ(A::fillValue(A::info[A::ITEM_HUNTER], A::ITEM_HUNTER), "You've found 5,000/5,000 Hidden Objects!");
    player().achievementCounter[A::GET_SMARTER] = 5;
    EXPECT_EQ(A::fillValue(A::infoProgress[A::GET_SMARTER], A::GET_SMARTER),
              "You've completed 5/10 Memory levels without a Hint!");
    EXPECT_EQ(A::fillValue(A::infoProgress[A::SURVIVOR], A::SURVIVOR),
              "Finish 10 levels in Survival Mode in a Single Run!");
}

TEST_F(AchievementTest, NoticeSlidesInWaitsAndSlidesOut) {
    player().achievementCounter[A::FABULOUS_FAN] = 3;
    A::tweenAchievementProgress(A::FABULOUS_FAN);
    EXPECT_EQ(shownTitle(), "FABULOUS FAN");
    EXPECT_EQ(shownInfo(), "You've found 3/15 Quillmoor logos!");
    // Halfway through the slide the panel must be strictly between its two stops. It has arrived
    // by 1.05 seconds, still stands at 1.95 and is back by 3.15.
    frames(0.5);
    EXPECT_LT(panelX(), 1500);
    EXPECT_GT(panelX(), 850);
    // The two text fields are separate objects, so each has to follow the panel's x.
    EXPECT_FLOAT_EQ(wd_->achievementNotifTitle->x(), panelX());
    EXPECT_FLOAT_EQ(wd_->achievementNotifInfo->x(), panelX());
    frames(0.55);
    EXPECT_FLOAT_EQ(panelX(), 850);
    frames(0.9);
    EXPECT_FLOAT_EQ(panelX(), 850);  // still waiting
    frames(1.2);
    EXPECT_FLOAT_EQ(panelX(), 1500);
    EXPECT_FLOAT_EQ(wd_->achievementNotifInfo->x(), 1500);
    // An empty juggler shows that the finished notice left no tween or delayed call behind.
    EXPECT_EQ(platform::Juggler::main().size(), 0u);
}

TEST_F(AchievementTest, ANewNoticeTakesOverThePanel) {
    A::tweenAchievementProgress(A::FABULOUS_FAN);
    // The first notice is still sliding in when the second one starts.
    frames(0.5);
    player().achievementCounter[A::HARDCORE] = 10;
    A::tweenAchievementProgress(A::HARDCORE);
    EXPECT_EQ(shownTitle(), "HARDCORE");
    EXPECT_EQ(shownInfo(), "You've completeed 10/50 Hidden Object levels without using Hint");
    // Four seconds outlast a whole notice. One clean return to 1500 with an empty juggler shows
    // that the two runs did not pile up.
    frames(4);
    EXPECT_FLOAT_EQ(panelX(), 1500);
    EXPECT_EQ(platform::Juggler::main().size(), 0u);
}

TEST_F(AchievementTest, LevelAdvanceCountsSurvivorThenGetSmarterThenHardcore) {
    // GET SMARTER: a notice at every fifth, the unlock at ten; hinted levels do not count.
    for (int i = 1; i <= 10; ++i) {
        // Cleared before each call, so a title found afterwards was written by that call and not
        // by an earlier one.
        wd_->achievementNotifTitle->setText("");
        A::countLevelAdvance(true, ConstClass::MEMORY_MODE, false, 0);
        EXPECT_EQ(player().achievementCounter[A::GET_SMARTER], i);
        if (i == 5) {
            EXPECT_EQ(shownTitle(), "HARDCORE");  // both at 5; HARDCORE is tested last
        } else if (i < 10) {
            EXPECT_EQ(shownTitle(), "") << i;
        }
    }
    EXPECT_TRUE(player().unlocked[A::GET_SMARTER]);
    EXPECT_FALSE(player().unlocked[A::HARDCORE]);
    // The third argument marks a hinted level, so both counters stay at 10.
    A::countLevelAdvance(true, ConstClass::MEMORY_MODE, true, 0);
    EXPECT_EQ(player().achievementCounter[A::GET_SMARTER], 10);
    EXPECT_EQ(player().achievementCounter[A::HARDCORE], 10);

    // Ten levels are already counted, so forty more bring HARDCORE to its target of 50.
    for (int i = 0; i < 40; ++i) A::countLevelAdvance(true, ConstClass::CLASSIC_MODE, false, 0);
    EXPECT_TRUE(player().unlocked[A::HARDCORE]);
    A::countLevelAdvance(true, ConstClass::CLASSIC_MODE, false, 0);
    EXPECT_EQ(player().achievementCounter[A::HARDCORE], 50);  // no counting once unlocked

    // SURVIVOR: only in a Survival run, from level 10.
    A::countLevelAdvance(true, ConstClass::SURVIVAL_MODE, false, 12);
    A::countLevelAdvance(false, ConstClass::CLASSIC_MODE, false, 12);
    A::countLevelAdvance(false, ConstClass::SURVIVAL_MODE, false, 9);
    EXPECT_FALSE(player().unlocked[A::SURVIVOR]);
    // The three calls before this one each miss a single condition: the first argument, the mode,
    // or the level with 9 instead of 10. This one meets all three.
    A::countLevelAdvance(false, ConstClass::SURVIVAL_MODE, false, 10);
    EXPECT_TRUE(player().unlocked[A::SURVIVOR]);
    EXPECT_EQ(shownTitle(), "SURVIVOR");
}

TEST_F(AchievementTest, ItemHunterLogosScoreTilesAndTheCampaign) {
    // 2498 becomes 2499 in silence, and the next item reaches 2,500 and brings a notice. With true
    // as the argument, 2998 behaves the same way towards 3,000.
    player().achievementCounter[A::ITEM_HUNTER] = 2498;
    A::countItemFound(false);
    EXPECT_EQ(shownTitle(), "");
    A::countItemFound(false);
    EXPECT_EQ(shownInfo(), "You've found 2,500/5,000 Hidden Objects!");
    player().achievementCounter[A::ITEM_HUNTER] = 2998;
    wd_->achievementNotifInfo->setText("");
    A::countItemFound(true);
    EXPECT_EQ(shownInfo(), "");
    A::countItemFound(true);
    EXPECT_EQ(shownInfo(), "You've found 3,000/5,000 Hidden Objects!");
    player().achievementCounter[A::ITEM_HUNTER] = 4999;
    A::countItemFound(false);
    EXPECT_TRUE(player().unlocked[A::ITEM_HUNTER]);
    EXPECT_EQ(shownInfo(), "You've found 5,000/5,000 Hidden Objects!");
    A::countItemFound(false);
    // Unlike HARDCORE, this counter goes on past its target after the unlock, which is why the
    // achievements screen can show more than 5,000.
    EXPECT_EQ(player().achievementCounter[A::ITEM_HUNTER], 5001);  // still counted

    // Fourteen calls stop one short of the target. The fifteenth unlocks and switches to the text
    // for a finished achievement.
    for (int i = 1; i < 15; ++i) A::countLogoFound();
    EXPECT_EQ(shownInfo(), "You've found 14/15 Quillmoor logos!");
    A::countLogoFound();
    EXPECT_TRUE(player().unlocked[A::FABULOUS_FAN]);
    EXPECT_EQ(shownInfo(), "You've found all Quillmoor logos!");

    // This counter is taken from the arcade score when a level is built. 99999 is one too few, and
    // exactly 100000 is enough.
    player().scoreArcade = 99999;
    A::countLevelBuilt();
    EXPECT_FALSE(player().unlocked[A::BRAGGING_RIGHTS]);
    player().scoreArcade = 100000;
    A::countLevelBuilt();
    EXPECT_TRUE(player().unlocked[A::BRAGGING_RIGHTS]);
    EXPECT_EQ(player().achievementCounter[A::BRAGGING_RIGHTS], 100000);

    for (int i = 0; i < 150; ++i) A::countTileRemoved();
    // Building a new minigame sets the counter back to zero. Without that, the 150 earlier tiles
    // and the next 199 would pass 200 and unlock too soon.
    A::countMatch3Built();
    EXPECT_EQ(player().achievementCounter[A::PUZZLE_LOVER], 0);
    for (int i = 0; i < 199; ++i) A::countTileRemoved();
    EXPECT_FALSE(player().unlocked[A::PUZZLE_LOVER]);
    A::countTileRemoved();
    EXPECT_TRUE(player().unlocked[A::PUZZLE_LOVER]);

    EXPECT_FALSE(A::countArcadeLevelCompleted(149));
    // True is returned for the call that makes the award. Level 149 is too early, and a repeat of
    // 150 finds the flag already set.
    EXPECT_TRUE(A::countArcadeLevelCompleted(150));
    EXPECT_FALSE(A::countArcadeLevelCompleted(150));
    // Nothing here saves: the store still has the flags of the last save.
    EXPECT_FALSE(TSaveGame::_saveGame->get("unlocked").asList()[0].asList()[A::PUZZLE_LOVER].asBool());
}

TEST_F(AchievementTest, GrandCupFollowsTheEighthAwardOnce) {
    unlockFirstSeven();
    player().achievementCounter[A::PUZZLE_LOVER] = 199;  // unused id counters stay as they are
    A::countArcadeLevelCompleted(150);  // the eighth
    EXPECT_EQ(shownTitle(), "MISSION ACCOMPLISHED");
    // The eighth award does not unlock Grand Cup at once. At 1.9 seconds its notice is still
    // standing; by 2.1 the check has run and the second notice has replaced the first.
    frames(1.9);
    EXPECT_FALSE(player().unlocked[A::GRAND_CUP]);  // only once it starts to slide out
    frames(0.2);
    EXPECT_TRUE(player().unlocked[A::GRAND_CUP]);
    EXPECT_EQ(shownTitle(), "GRAND CUP");
    EXPECT_EQ(shownInfo(), "You've achieved the achievement of all achievements!");
    frames(3.5);
    EXPECT_FLOAT_EQ(panelX(), 1500);
    EXPECT_EQ(platform::Juggler::main().size(), 0u);
}

TEST_F(AchievementTest, GrandCupCheckBelongsToTheProfileItStartedFor) {
    unlockFirstSeven();
    A::countArcadeLevelCompleted(150);
    // Stores Ann's flags before another profile takes her place, so that she can be loaded again
    // below.
    TSaveGame::save();
    // Another profile becomes active while the notice is on screen.
    createProfile("Ben");
    // Ben now meets the condition himself, so a check that looked just at the active player would
    // wrongly reward him.
    for (unsigned id = 0; id < 8; ++id) player().unlocked[id] = true;
    frames(3.5);
    EXPECT_FALSE(player().unlocked[A::GRAND_CUP]);
    // Slot 0 is Ann's. Her check was dropped at the switch and is not made up for when she
    // returns.
    TSaveGame::loadPlayer(0);
    EXPECT_FALSE(player().unlocked[A::GRAND_CUP]);
}

TEST_F(AchievementTest, LoadingAProfileNeverUnlocksGrandCup) {
    for (unsigned id = 0; id < 8; ++id) player().unlocked[id] = true;
    TSaveGame::save();
    // The eight flags come back from the store this time. The check hangs on a new award, so
    // meeting the condition by loading starts nothing.
    restart();
    frames(4);
    EXPECT_FALSE(player().unlocked[A::GRAND_CUP]);
    // A progress notice does not check either.
    A::tweenAchievementProgress(A::HARDCORE);
    frames(4);
    EXPECT_FALSE(player().unlocked[A::GRAND_CUP]);
}
