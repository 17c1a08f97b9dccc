// Rules of play a player meets, driven through the real game: Classic scoring and the Extras
// bonus level, the stars of an Arcade level, hints on word groups, the logo, the help pages a
// level opens with, and the modes that leaving an Arcade game late unlocks.
#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "Achievement.h"
#include "HOClassClassic.h"
#include "ModesFixture.h"

namespace {

using WS = TWindowState;

constexpr platform::Point HINT_BUTTON{101.5f, 531};

class RulesTest : public ModesTest {
protected:
    void newArcadeGame() {
        TGlobalClass::arcadeMode = true;
        TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
        TGlobalClass::newGame = true;
        enterPlay();
    }
    void completeByEscape() { playsupport::completeByEscape(*h); }
    void nextLevel() { playsupport::pressNextLevel(*h); }
    // Finds the one shown entry of a bonus level, waits for it to land and returns its points.
    int findShown() {
        const auto shown = playsupport::shownItems(round());
        EXPECT_EQ(shown.size(), 1u);
        if (shown.empty()) return 0;
        const int before = ScoreManager::totalScore;
        EXPECT_TRUE(tapItem(shown[0]));
        const int points = ScoreManager::totalScore - before;
        waitForFlights();
        return points;
    }
};

// ---- Classic scoring and the Extras bonus level -----------------------------------------------

TEST_F(RulesTest, AnArcadeBonusLevelScoresThreeHundredAFind) {
    arcadeLevel(5);  // "B"
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(WS::BONUS_HELP));
    pressOpeningDialogs();
    ASSERT_NE(roundAs<HOClassClassic>(), nullptr);
    ASSERT_TRUE(gs().bonusLevel);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(findShown(), 300) << "find " << i;
}

struct BonusCase {
    const char* name;
    int difficulty;
    int firstPoints;     // the first find's points; each later find adds as much again
    bool clockRunsOut;   // two finds, then the clock ends the level
};
std::ostream& operator<<(std::ostream& os, const BonusCase& c) { return os << c.name; }

class ExtrasBonusTest : public RulesTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(ExtrasBonusTest, FollowsEachLevelOnItsSceneWithNewItemsARisingScoreAndATripleClock) {
    const auto c = GetParam();
    extrasGame(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, c.difficulty);
    ASSERT_FALSE(playsupport::backdropShown());  // a new game never starts on a bonus level
    ASSERT_FALSE(gs().bonusLevel);
    const int scene = gs().selectedPack;
    const IntList regular = *round().listedItemAr;
    ASSERT_EQ(regular.size(), 12u);
    completeByEscape();
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(WS::LEVEL_COMPLETE));
    nextLevel();

    // The bonus level: the same scene, five items none of which the level before listed.
    ASSERT_TRUE(gs().bonusLevel);
    EXPECT_EQ(gs().selectedPack, scene);
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(WS::BONUS_LEVEL));
    ASSERT_NE(roundAs<HOClassClassic>(), nullptr);
    const IntList bonus = *round().listedItemAr;
    ASSERT_EQ(bonus.size(), 5u);
    for (int k : bonus) EXPECT_EQ(std::count(regular.begin(), regular.end(), k), 0) << "item " << k << " again";
    pressOpeningDialogs();

    // Its clock runs three times as fast.
    const double clock = gs().gameDuration;
    runClock(2);
    EXPECT_NEAR(clock - gs().gameDuration, 6, 0.1);

    const int finds = c.clockRunsOut ? 2 : 5;
    for (int i = 0; i < finds; ++i) EXPECT_EQ(findShown(), c.firstPoints * (i + 1)) << "find " << i;
    if (c.clockRunsOut) {
        runClock(gs().gameDuration / 3 + 0.5);
        EXPECT_TRUE(gs().gameOver);
    }
    EXPECT_EQ(dialogShown(), static_cast<unsigned>(WS::BONUS_LEVEL_COMPLETE));

    // After the bonus level the next scene follows with a regular level.
    nextLevel();
    EXPECT_FALSE(gs().bonusLevel);
    EXPECT_EQ(gs().selectedPack, scene + 1);
    EXPECT_FALSE(playsupport::backdropShown());
    EXPECT_EQ(round().listedItemAr->size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ExtrasBonusTest,
                         ::testing::Values(BonusCase{"NormalFoundAll", ConstClass::NORMAL_DIFFICULTY, 200, false},
                                           BonusCase{"ChallengeOutOfTime", ConstClass::CHALLENGE_DIFFICULTY, 400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- stars of an Arcade level -----------------------------------------------------------------

struct StarCase {
    int level;
    unsigned int dialog;
    int stars;
};
std::ostream& operator<<(std::ostream& os, const StarCase& c) { return os << "level " << c.level; }

class StarTest : public RulesTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarTest, EvenLevelsFromSixOnTripleTheStars) {
    const auto c = GetParam();
    arcadeLevel(c.level);
    pressOpeningDialogs();
    const int before = TSaveGame::currentPlayer.starEarned;
    completeByEscape();
    if (c.dialog == WS::ARCADE_COMPLETE_ALL) stepSeconds(2.1);  // after the achievement's notice
    ASSERT_EQ(dialogShown(), c.dialog);
    const int total = before + c.stars;
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, total);
    EXPECT_EQ(dialogs().starEarnedInfo->text(),
              "Your Stars: " + std::to_string(total) + " (+" + std::to_string(c.stars) + ")");
    EXPECT_EQ(dialogs().widgetNotifInfo->text().find("Tripled") != std::string::npos, c.stars == 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, StarTest,
                         ::testing::Values(StarCase{5, WS::ARCADE_LEVEL_COMPLETE, 1},
                                           StarCase{6, WS::ARCADE_LEVEL_COMPLETE, 3},
                                           StarCase{7, WS::ARCADE_LEVEL_COMPLETE, 1},
                                           StarCase{10, WS::ARCADE_LEVEL_COMPLETE_ADS, 3},
                                           StarCase{150, WS::ARCADE_COMPLETE_ALL, 1}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- hints on a word group ----------------------------------------------------------------------

TEST_F(RulesTest, AHintPicksEachUnfoundMemberOfAWordGroupAsOftenAsASingleItem) {
    // A Casual word game (its clock stands still) whose list holds a group of the scene's
    // multiple items; singles are found until the group's entry comes up.
    const ExtendTextField* group = nullptr;
    for (int game = 0; game < 10 && !group; ++game) {
        extrasGame(ConstClass::CLASSIC_MODE, ConstClass::WORD_MODE, ConstClass::CASUAL_DIFFICULTY);
        for (auto& e : round().itemTextUIAr)
            if (round().itemTypeAr[e->idx] == HOClass::AS_MULTIPLE_ID) group = e.get();
    }
    ASSERT_NE(group, nullptr) << "no game listed a group";
    auto& r = round();
    for (int guard = 0; guard < 12 && !group->aktif; ++guard) {
        const auto shown = playsupport::shownItems(r);
        const auto single = std::find_if(shown.begin(), shown.end(),
                                         [&](int k) { return r.itemTypeAr[k] != HOClass::AS_MULTIPLE_ID; });
        ASSERT_NE(single, shown.end());
        ASSERT_TRUE(tapItem(*single));
        waitForFlights();
    }
    ASSERT_TRUE(group->aktif);

    std::set<int> members, singles;
    for (int k : *r.listedItemAr)
        if (r.itemTypeAr[k] == HOClass::AS_MULTIPLE_ID && r.itemNameAr[k] == r.itemNameAr[group->idx]) members.insert(k);
    for (int k : playsupport::shownItems(r))
        if (!members.count(k)) singles.insert(k);
    ASSERT_GE(members.size(), 2u);
    ASSERT_FALSE(singles.empty());

    std::map<int, int> picks;
    const int hints = 40;
    for (int i = 0; i < hints; ++i) {
        ASSERT_TRUE(gs().hasHint) << "hint " << i;
        tapAt(HINT_BUTTON);
        ASSERT_FALSE(gs().hasHint);
        ++picks[static_cast<int>(r.revealedIdx)];
        h->stepSeconds(gs().recoverTime + 0.5, 0.5);
    }
    int groupPicks = 0;
    for (int k : members) {
        EXPECT_GT(picks[k], 0) << "member " << k << " never hinted";
        groupPicks += picks[k];
    }
    for (int k : singles) EXPECT_GT(picks[k], 0) << "single " << k << " never hinted";
    const double expected = static_cast<double>(members.size()) / static_cast<double>(members.size() + singles.size());
    EXPECT_NEAR(static_cast<double>(groupPicks) / hints, expected, 0.2);
}

// ---- the logo ---------------------------------------------------------------------------------

TEST_F(RulesTest, TheLogoIsCollectedOnceForItsSceneAndScoresNothing) {
    newArcadeGame();
    pressOpeningDialogs();
    auto& r = round();
    const int logo = r.itemLogoIdx;
    ASSERT_GE(logo, 0);
    ASSERT_TRUE(r.itemDisplayAr[logo]->visible());
    const int score = ScoreManager::totalScore;
    const int fans = TSaveGame::currentPlayer.achievementCounter.at(Achievement::FABULOUS_FAN);
    const auto point = pointOn(logo);
    ASSERT_TRUE(point);
    tapAt(*point);
    EXPECT_EQ(r.lastSound, "click1");
    tapAt(*point);  // again while it grows
    stepSeconds(1);
    EXPECT_FALSE(r.itemDisplayAr[logo]->visible());
    EXPECT_EQ(std::count(r.itemFoundAr->begin(), r.itemFoundAr->end(), logo), 1);
    EXPECT_EQ(TSaveGame::currentPlayer.achievementCounter.at(Achievement::FABULOUS_FAN), fans + 1);
    ASSERT_GT(TSaveGame::currentPlayer.logoFound.size(), 0u);
    EXPECT_TRUE(TSaveGame::currentPlayer.logoFound[0]);
    EXPECT_EQ(ScoreManager::totalScore, score);
    EXPECT_EQ(r.itemFoundCount, 0);
    EXPECT_EQ(r.totalItems, 12);
    EXPECT_EQ(r.soundCombo, 0);
    EXPECT_EQ(r.missClickCount, 0);

    // Scene 1 again (level 26, its set B): the logo is not there any more.
    arcadeLevel(26);
    ASSERT_EQ(gs().selectedPack, 0);
    ASSERT_GE(round().itemLogoIdx, 0);
    EXPECT_FALSE(round().itemDisplayAr[round().itemLogoIdx]->visible());
}

// ---- help pages at the start of Arcade levels -------------------------------------------------

TEST_F(RulesTest, LevelsTwoAndThreeAlwaysHelpAndNoOtherHelpShowsTwiceInARow) {
    auto opens = [&](unsigned int help) {
        EXPECT_EQ(dialogShown(), help) << "level " << gs().currentLevelArcade;
        if (help) {
            pressOpeningDialogs();
            EXPECT_EQ(gs().lastHelpShown, static_cast<int>(help));
        }
        EXPECT_FALSE(playsupport::backdropShown());
    };
    newArcadeGame();
    opens(WS::CLASSIC_HELP);
    completeByEscape();
    nextLevel();
    opens(WS::ZOOM_HELP);
    arcadeLevel(2);  // level 2 again, right after its own help
    opens(WS::ZOOM_HELP);
    completeByEscape();
    nextLevel();
    opens(WS::HINT_HELP);

    arcadeLevel(6);  // pictures
    opens(WS::CLASSIC_HELP);
    arcadeLevel(11);  // pictures again: no help
    opens(0);
    arcadeLevel(17);  // shuffled words
    opens(WS::WORDANAGRAM_HELP);
    arcadeLevel(27);  // shuffled words again: its row is taken, and no later row is tried
    opens(0);
    arcadeLevel(16);  // pictures, with another help closed since
    opens(WS::CLASSIC_HELP);
}

// ---- modes unlocked by leaving an Arcade game late ----------------------------------------------

struct UnlockCase {
    int level;
    bool classic, memory;
};
std::ostream& operator<<(std::ostream& os, const UnlockCase& c) { return os << "level " << c.level; }

class ArcadeUnlockTest : public RulesTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(ArcadeUnlockTest, LeavingAboveLevelFiftyUnlocksClassicAndAboveSeventyFiveMemory) {
    const auto c = GetParam();
    auto& p = TSaveGame::currentPlayer;
    ASSERT_FALSE(p.classicUnlock);
    ASSERT_FALSE(p.memoryUnlock);
    arcadeLevel(c.level);
    pressOpeningDialogs();
    ASSERT_NO_FATAL_FAILURE(playsupport::leaveToTitle(*h));
    EXPECT_EQ(p.classicUnlock, c.classic);
    EXPECT_EQ(TGlobalClass::classicJustUnlocked, c.classic);
    EXPECT_EQ(p.memoryUnlock, c.memory);
    EXPECT_EQ(TGlobalClass::memoryJustUnlocked, c.memory);
    // Saved with the level.
    auto store = h->readStore(TSaveGame::MAIN_STORE_NAME);
    EXPECT_EQ(store->get("classicUnlocked").asList().at(0).asBool(), c.classic);
    EXPECT_EQ(store->get("memoryUnlocked").asList().at(0).asBool(), c.memory);
    EXPECT_EQ(store->get("currentLevelArcade").asList().at(0).asInt(), c.level);
}

INSTANTIATE_TEST_SUITE_P(Levels, ArcadeUnlockTest,
                         ::testing::Values(UnlockCase{50, false, false}, UnlockCase{51, true, false},
                                           UnlockCase{76, true, true}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
