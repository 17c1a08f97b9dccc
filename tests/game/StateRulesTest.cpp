/*
 * Pins the game's rule tables and small helpers by setting the static state of TGlobalClass and
 * checking what its functions return or write. Mode, difficulty, Arcade flag and list style sit in
 * those statics, while the bonus flag and Arcade level are read from the play screen, so a test
 * sets both sides before it calls. The item count is stored by setMaxItems and must be recomputed
 * after a change, whereas clock, hint time and multiplier come straight from getters. Star awards
 * go from TGlobalClass to the current player and to the text fields of the window display
 * installed there.
 */
#include <cmath>
#include <limits>
#include <set>

#include "StateTestFixture.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"

using C = ConstClass;

namespace {

// One row of the rule table: the first six fields are inputs, the last four the expected results.
// Rows are filled by position, so a new field must be added to each row in the same place.
struct RuleCase {
    int mode, difficulty;
    bool arcade, bonus;
    // The list style is normally one of the codes 30 to 33 that getHOMode returns, but the Night
    // row passes its mode number here too. The level is 0 in the rows outside Arcade.
    int hoMode, level;
    int maxItems, duration;
    double hint;
    int multiplier;
};

// mode, difficulty, Arcade, bonus, list style, Arcade level -> items, clock, hint, multiplier
const RuleCase RULES[] = {
    {C::MEMORY_MODE, 1, true, false, 30, 49, 6, 120, 25, 2},
    {C::MEMORY_MODE, 1, true, false, 30, 50, 7, 120, 25, 2},
    {C::MEMORY_MODE, 1, true, false, 32, 74, 7, 180, 25, 2},
    {C::MEMORY_MODE, 1, true, false, 30, 75, 8, 120, 25, 2},
    {C::MEMORY_MODE, 0, false, false, 30, 0, 5, 120, 15, 1},
    {C::MEMORY_MODE, 1, false, false, 31, 0, 6, 180, 25, 2},
    {C::MEMORY_MODE, 2, false, false, 30, 0, 7, 60, 35, 4},
    {C::DEBUG_MODE, 0, false, false, 30, 0, 30, 120, 1, 1},
    {C::MEMORYFLASH_MODE, 0, false, false, 30, 0, 8, 180, 15, 1},
    {C::MEMORYFLASH_MODE, 1, false, false, 30, 0, 10, 180, 25, 2},
    {C::MEMORYFLASH_MODE, 2, false, false, 30, 0, 12, 180, 35, 3},
    {C::EXPRESS_MODE, 1, true, false, 30, 3, 15, 6, 25, 2},
    {C::SPECIAL_MODE, 1, true, false, 32, 8, 20, 180, 25, 2},
    {C::CLASSIC_MODE, 1, true, true, 30, 12, 15, 60, 25, 2},
    {C::CLASSIC_MODE, 1, true, true, 32, 12, 15, 90, 25, 2},
    {C::CLASSIC_MODE, 1, true, false, 30, 12, 12, 120, 25, 2},
    {C::CLASSIC_MODE, 1, true, false, 33, 12, 12, 180, 25, 2},
    {C::CLASSIC_MODE, 1, false, true, 30, 0, 5, 120, 25, 2},  // bonus outside Arcade: normal clock
    {C::CLASSIC_MODE, 2, false, true, 31, 0, 5, 60, 35, 4},
    {C::CLASSIC_MODE, 0, false, false, 33, 0, 12, 120, 15, 1},
    {C::MIRROR_MODE, 2, false, false, 30, 0, 12, 60, 35, 4},
    {C::NIGHT_MODE, 1, false, false, C::NIGHT_MODE, 0, 12, 180, 25, 2},
    {C::SURVIVAL_MODE, 0, false, false, 30, 0, 12, 300, 30, 2},
    {C::SURVIVAL_MODE, 2, false, false, 32, 0, 12, 300, 30, 2},
    {C::CLASSIC_MODE, 7, false, false, 30, 0, 12, 120, 35, 2},  // difficulty out of range
};

}  // namespace

TEST_F(StateTest, RuleTablesFollowModeDifficultyArcadeBonusAndListStyle) {
    for (const auto& c : RULES) {
        // The checks below sit on the same lines for each row, so only this trace tells which row
        // failed.
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " difficulty " + std::to_string(c.difficulty) + " arcade " +
                     std::to_string(c.arcade) + " bonus " + std::to_string(c.bonus) + " list " +
                     std::to_string(c.hoMode) + " level " + std::to_string(c.level));
        // Each pass writes all six inputs, so nothing carries over from the row before.
        TGlobalClass::gameMode = c.mode;
        TGlobalClass::gameDifficulty = c.difficulty;
        TGlobalClass::arcadeMode = c.arcade;
        TGlobalClass::HOMode = c.hoMode;
        playScreen().bonusLevel = c.bonus;
        // In Arcade the Memory item count steps up with the level: 49 gives 6 items, 50 and 74
        // give 7, 75 gives 8.
        playScreen().currentLevelArcade = c.level;
        TGlobalClass::setMaxItems();
        EXPECT_EQ(TGlobalClass::maxItems, c.maxItems);
        // The bonus flag shortens the clock only in Arcade: Classic at difficulty 1 with style 30
        // gives 60 there, but 120 without the flag or outside Arcade.
        EXPECT_EQ(TGlobalClass::getGameDuration(), c.duration);
        EXPECT_DOUBLE_EQ(TGlobalClass::getHintRecoverTime(), c.hint);
        // Difficulties 0, 1 and 2 give 1, 2 and 4 in Memory but 1, 2 and 3 in Memory Flash;
        // Survival stays at 2 whatever the difficulty, and an out-of-range difficulty also gives
        // 2.
        EXPECT_EQ(TGlobalClass::getDifficultyMultiplier(), c.multiplier);
        EXPECT_EQ(TGlobalClass::getAllowedMissClick(), 3);
    }
}

TEST_F(StateTest, MemoryAndFlashKeepTheirItemCountForAnUnknownDifficulty) {
    for (int mode : {C::MEMORY_MODE, C::MEMORYFLASH_MODE}) {
        TGlobalClass::gameMode = mode;
        TGlobalClass::gameDifficulty = 5;
        // Neither mode yields 9 for any difficulty in the table, so finding 9 afterwards shows
        // that the count was left alone.
        TGlobalClass::maxItems = 9;
        TGlobalClass::setMaxItems();
        EXPECT_EQ(TGlobalClass::maxItems, 9);
    }
    // No play screen yet: level 0 and no bonus round.
    vorn::Global::resetForTests();
    TGlobalClass::gameMode = C::MEMORY_MODE;
    TGlobalClass::arcadeMode = true;
    // Level 0 falls below the step at 50, hence the same 6 items as the table row for level 49.
    TGlobalClass::setMaxItems();
    EXPECT_EQ(TGlobalClass::maxItems, 6);
}

TEST_F(StateTest, LetterCodesAndModeNames) {
    // The whole string must match, case included: "M3" is a code of its own, while "c", "CC" and
    // the empty string give 0.
    const std::pair<const char*, int> modes[] = {{"C", 41}, {"M", 42}, {"B", 48}, {"H", 47}, {"F", 44},
                                                 {"E", 56}, {"M3", 50}, {"c", 0},  {"", 0},   {"CC", 0}};
    for (const auto& [letter, code] : modes) EXPECT_EQ(TGlobalClass::getGameMode(letter), code) << letter;
    const std::pair<const char*, int> styles[] = {{"P", 30}, {"S", 31}, {"W", 32}, {"A", 33}, {"X", 0}, {"p", 0}};
    for (const auto& [letter, code] : styles) EXPECT_EQ(TGlobalClass::getHOMode(letter), code) << letter;

    // Modes without a display name, and the unknown mode 0, give an empty string.
    const std::pair<int, const char*> names[] = {{41, "CLASSIC"}, {42, "MEMORY"},   {43, "SURVIVAL"}, {44, "MEMORY FLASH"},
                                                 {55, "TRAINING"}, {56, "EXPRESS"}, {45, ""},         {46, ""},
                                                 {51, ""},         {54, ""},        {0, ""}};
    for (const auto& [mode, name] : names) {
        TGlobalClass::gameMode = mode;
        EXPECT_EQ(TGlobalClass::getGameModeName(), name) << mode;
    }
}

TEST_F(StateTest, AddCommasGroupsThousandsAndPadsOneFractionDigit) {
    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers show no decimals, and a single fraction digit is padded to two (12.3 becomes
    // "12.30"), but longer fractions keep their digits, as 0.125 does. Negative zero loses its
    // sign, and NaN and the infinities read as "0".
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {999, "999"},
        {1024, "1,024"},
        {5000, "5,000"},
        {100000, "100,000"},
        {16777215, "16,777,215"},
        {-16777215, "-16,777,215"},
        {-1500, "-1,500"},
        {1024.5, "1,024.50"},
        {12.3, "12.30"},
        {999.99, "999.99"},
        {0.125, "0.125"},
        {-0.5, "-0.50"},
        {2147483647, "2,147,483,647"},
        {-2147483648.0, "-2,147,483,648"},
        {1e21, "1,000,000,000,000,000,000,000"},  // no exponent
        {std::nan(""), "0"},
        {inf, "0"},
        {-inf, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(TGlobalClass::addCommas(value), text) << value;
    EXPECT_EQ(vorn::Global::addCommas(1000), "1,000");
}

TEST_F(StateTest, RandomRangeIsInclusiveAndAnEmptyRangeGivesItsStart) {
    // This is the call that size - 1 makes for an empty list. The 0 it returns is not a valid
    // index there, which is why RandomIndex exists beside it.
    EXPECT_EQ(TGlobalClass::RandomRange(0, -1), 0);
    EXPECT_EQ(TGlobalClass::RandomRange(3, 3), 3);
    EXPECT_EQ(TGlobalClass::RandomRange(5, 1), 5);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int v = TGlobalClass::RandomRange(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
    }
    // All five values from -2 to 2 must turn up, both ends included. If they are equally likely,
    // 200 draws miss one about twice in 10^19 runs, so this does not fail by chance.
    EXPECT_EQ(seen.size(), 5u);
    for (int i = 0; i < 50; ++i) {
        // The span holds 2^32 values, more than an int can count, so computing max - min + 1 in
        // int would overflow.
        const int v = TGlobalClass::RandomRange(INT32_MIN, INT32_MAX);
        (void)v;  // stays representable; UBSan checks the conversion
    }
    // The checked pick: an empty list has no index.
    EXPECT_EQ(TGlobalClass::RandomIndex(0), -1);
    EXPECT_EQ(TGlobalClass::RandomIndex(1), 0);
    for (int i = 0; i < 50; ++i) {
        const int v = TGlobalClass::RandomIndex(3);
        EXPECT_TRUE(v >= 0 && v < 3);
    }
    EXPECT_DOUBLE_EQ(TGlobalClass::Clamp(-1, 0, 10), 0);
    EXPECT_DOUBLE_EQ(TGlobalClass::Clamp(11, 0, 10), 10);
    EXPECT_DOUBLE_EQ(TGlobalClass::Clamp(4, 0, 10), 4);
    // With the bounds crossed, 4 is below 5 and returns at once; testing the upper bound first
    // would give 3.
    EXPECT_DOUBLE_EQ(TGlobalClass::Clamp(4, 5, 3), 5);  // the lower bound is tested first
}

TEST_F(StateTest, StarAwardAddsStarsAndWritesTheNotices) {
    startUp();
    createProfile("Ann");
    auto wd = std::make_shared<TWindowDisplay>();
    wd->widgetNotifInfo = std::make_shared<ExtendTextField>(400, 100, "tip");
    wd->starEarnedInfo = std::make_shared<ExtendTextField>(300, 40, "");
    // Hidden beforehand, so the later visibility check proves that the award itself shows the
    // field.
    wd->starEarnedInfo->setVisible(false);
    TGlobalClass::_windowDisplay = wd;

    // Levels 1, 2, 3 and 5 give one star each, the match-3 level 4 none, level 6 three.
    wd->activeState = TWindowState::ARCADE_LEVEL_COMPLETE;
    // Four single stars bring the total to 4 and leave the tip alone; the triple award that
    // follows makes 7 and replaces it.
    for (int i = 0; i < 4; ++i) TGlobalClass::BonusSuccess(1);
    EXPECT_EQ(wd->widgetNotifInfo->text(), "tip");
    TGlobalClass::BonusSuccess(3);
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 7);
    EXPECT_EQ(wd->starEarnedInfo->text(), "Your Stars: 7 (+3)");
    EXPECT_TRUE(wd->starEarnedInfo->visible());
    EXPECT_FLOAT_EQ(wd->starEarnedInfo->x(), 575);
    EXPECT_FLOAT_EQ(wd->starEarnedInfo->y(), 290);
    EXPECT_EQ(wd->widgetNotifInfo->text(),
              "Congratulations! \nYour Stars have been Tripled (3x) for this level!\nKeep playing to earn more and "
              "unlock Minigames under EXTRAS menu!");
    EXPECT_FLOAT_EQ(wd->widgetNotifInfo->y(), 200);

    // The dialog state decides where the star line goes: y is 290 in the plain level-complete
    // dialog and 110 in this one.
    wd->activeState = TWindowState::ARCADE_LEVEL_COMPLETE_ADS;
    TGlobalClass::BonusSuccess(1);
    EXPECT_EQ(wd->starEarnedInfo->text(), "Your Stars: 8 (+1)");
    EXPECT_FLOAT_EQ(wd->starEarnedInfo->y(), 110);

    // The all-levels dialog keeps its own info text.
    wd->activeState = TWindowState::ARCADE_COMPLETE_ALL;
    wd->widgetNotifInfo->setText("done");
    // An award of 3 would write the tripled notice in the other dialogs, so this is the case that
    // could overwrite "done". The stars still count: 8 + 3 = 11.
    TGlobalClass::BonusSuccess(3);
    EXPECT_EQ(wd->widgetNotifInfo->text(), "done");
    EXPECT_EQ(wd->starEarnedInfo->text(), "Your Stars: 11 (+3)");

    // The award is not saved by itself.
    const auto stored = TSaveGame::_saveGameNewFeature->get("starEarned");
    // The player in memory holds 11 stars while the stored entry is still 0, so code that awards
    // stars has to save them separately.
    EXPECT_EQ(stored.asList()[0].asInt(), 0);
}

TEST_F(StateTest, PoolsStartEmptyAndResetGivesFreshLists) {
    ASSERT_TRUE(TGlobalClass::unusedItemAr);
    ASSERT_EQ(TGlobalClass::unusedItemAr->size(), 15u);
    for (const auto& p : *TGlobalClass::unusedItemAr) EXPECT_TRUE(p && p->empty());
    TGlobalClass::unusedItemArClassic->push_back(4);
    // Comparing pointers shows that a reset installs a new list instead of clearing the old one,
    // so a pointer taken before it no longer refers to the list in use.
    auto old = TGlobalClass::unusedItemArClassic;
    TGlobalClass::resetForTests();
    EXPECT_NE(TGlobalClass::unusedItemArClassic, old);
    EXPECT_TRUE(TGlobalClass::unusedItemArClassic->empty());
    // Read after the reset, so these are the values it leaves for the next test.
    EXPECT_EQ(TGlobalClass::MagicLensSize, 200);
    EXPECT_EQ(TGlobalClass::BonusStarInterval, 2);
    EXPECT_TRUE(TGlobalClass::EnableHintParticle);
    EXPECT_FALSE(TGlobalClass::EnableLeaderboardBtn);
}
