// The Survival round and run: per-scene pools spread a scene's items over visits, one clock runs
// across levels, each level is on another scene, and level 8 unlocks Memory Flash.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "HOClassSurvival.h"
#include "ModesFixture.h"

namespace {

class SurvivalTest : public ModesTest {
protected:
    void newRun() {
        extrasGame(ConstClass::SURVIVAL_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
        ASSERT_EQ(TGlobalClass::gameDifficulty, ConstClass::NORMAL_DIFFICULTY);
    }
    // The run's next level played on `scene`, as if the draw of the level advance had picked it.
    void nextLevelOn(int scene) {
        gs().selectedPack = scene;
        enterPlay();
    }
    // The level ends at once by the hidden debug action; its result's Next Level goes on.
    void skipLevel() {
        playsupport::completeByEscape(*h);
        ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::LEVEL_COMPLETE));
        playsupport::pressNextLevel(*h);
    }
};

TEST_F(SurvivalTest, OneClockRunsAcrossLevelsOnAnotherSceneEachTimeAndLevelEightUnlocksMemoryFlash) {
    ASSERT_NO_FATAL_FAILURE(newRun());
    auto& p = TSaveGame::currentPlayer;
    p.memoryFlashUnlock = false;
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(playsupport::backdropShown());  // a Survival level opens with no dialog
        ASSERT_ROUND(HOClassSurvival, r);
        EXPECT_EQ(gs().currentLevelSurvival, level);
        ASSERT_EQ(r.listedItemAr->size(), 12u);
        std::set<int> distinct(r.listedItemAr->begin(), r.listedItemAr->end());
        EXPECT_EQ(distinct.size(), 12u);
        for (int k : *r.listedItemAr) EXPECT_EQ(r.itemTypeAr[k], HOClass::AS_HO_OBJECT_ID);
        const int before = ScoreManager::totalScore;
        for (int guard = 0; guard < 20 && !r.roundEnded(); ++guard) {
            for (int k : playsupport::shownItems(r)) ASSERT_TRUE(tapItem(k));
            waitForFlights();
        }
        ASSERT_TRUE(r.roundEnded());
        EXPECT_EQ(ScoreManager::totalScore - before, 12 * 200);
        EXPECT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::LEVEL_COMPLETE));
        const double clock = gs().gameDuration;
        EXPECT_LT(clock, 300);
        const int scene = gs().selectedPack;
        // The second level is the run's seventh: its Next Level reaches level 8.
        if (level == 2) gs().currentLevelSurvival = 7;
        ASSERT_NO_FATAL_FAILURE(playsupport::pressNextLevel(*h));
        EXPECT_NE(gs().selectedPack, scene);
        // The clock goes on from where the level left it (it runs again during the fade-in).
        EXPECT_NEAR(gs().gameDuration, clock, 0.3);
        EXPECT_DOUBLE_EQ(gs().totalTime, 300);
        EXPECT_EQ(p.memoryFlashUnlock, level == 2);
        EXPECT_EQ(TGlobalClass::memoryFlashJustUnlocked, level == 2);
    }
    EXPECT_EQ(gs().currentLevelSurvival, 8);
}

TEST_F(SurvivalTest, TheNextSceneIsNeverTheOneJustPlayed) {
    ASSERT_NO_FATAL_FAILURE(newRun());
    std::set<int> seen;
    for (int level = 1; level <= 30; ++level) {
        ASSERT_NE(roundAs<HOClassSurvival>(), nullptr);
        const int scene = gs().selectedPack;
        seen.insert(scene);
        ASSERT_NO_FATAL_FAILURE(skipLevel());
        ASSERT_NE(gs().selectedPack, scene) << "level " << level;
    }
    EXPECT_GT(seen.size(), 10u);  // and the draw reaches the other scenes
}

TEST_F(SurvivalTest, PoolsListEveryItemOfASceneOnceBeforeAnyComesBack) {
    ASSERT_NO_FATAL_FAILURE(newRun());
    const int scene = gs().selectedPack;
    HOClassSurvival::poolOf(scene).clear();
    std::vector<IntList> visits;
    int normals = 0;
    for (int v = 0; v < 4; ++v) {
        nextLevelOn(scene);
        ASSERT_ROUND(HOClassSurvival, r);
        normals = static_cast<int>(r.itemAsNormal.size());
        visits.push_back(*r.listedItemAr);
    }
    ASSERT_GE(normals, 30);
    const int full = normals / 12, rest = normals % 12;
    ASSERT_LT(full, 4);
    std::set<int> seen;
    for (int v = 0; v < full; ++v)
        for (int k : visits[v]) EXPECT_TRUE(seen.insert(k).second) << "visit " << v << " repeats " << k;
    // The visit on which the pool runs dry lists what is left first, then refilled items that
    // are none of those.
    const IntList& dry = visits[full];
    std::set<int> left;
    for (int i = 0; i < rest; ++i) {
        EXPECT_EQ(seen.count(dry[i]), 0u);
        left.insert(dry[i]);
    }
    EXPECT_EQ(static_cast<int>(seen.size() + left.size()), normals);
    for (std::size_t i = rest; i < dry.size(); ++i) EXPECT_EQ(left.count(dry[i]), 0u);
    std::set<int> oneVisit(dry.begin(), dry.end());
    EXPECT_EQ(oneVisit.size(), dry.size());
}

TEST_F(SurvivalTest, AResumedLevelShowsTheSavedListAndLeavesThePoolsAlone) {
    ASSERT_NO_FATAL_FAILURE(newRun());
    ASSERT_ROUND(HOClassSurvival, r);
    const int k = playsupport::shownItems(r).at(0);
    ASSERT_TRUE(tapItem(k));
    waitForFlights();
    const IntList listed = *r.listedItemAr;
    ASSERT_NO_FATAL_FAILURE(playsupport::leaveToTitle(*h));
    const PoolList pools = *TGlobalClass::unusedItemAr;
    std::vector<IntList> before;
    for (auto& p : pools) before.push_back(*p);

    // Continue on the Survival saved-game window.
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = ConstClass::SURVIVAL_MODE;
    TGlobalClass::loadGame = true;
    enterPlay();
    ASSERT_ROUND(HOClassSurvival, back);
    EXPECT_EQ(*back.listedItemAr, listed);
    EXPECT_TRUE(back.itemHOAr[k]->found);
    EXPECT_EQ(back.totalItems, 11);
    EXPECT_EQ(back.itemFoundCount, 1);
    ASSERT_EQ(TGlobalClass::unusedItemAr->size(), before.size());
    for (std::size_t s = 0; s < before.size(); ++s) EXPECT_EQ(*(*TGlobalClass::unusedItemAr)[s], before[s]) << s;
}

// Scene 3's set A file with only its first five normal items left.
std::string sceneWithFiveNormalItems() {
    const char* data = std::getenv("GLOAMSTEAD_DATA");
    std::ifstream in(std::string(data ? data : "data") + "/graphic/hd/HO3_data_A.xml");
    std::stringstream out;
    std::string line;
    int normals = 0;
    while (std::getline(in, line)) {
        // A normal item's tags are "nm", maybe with "nohalf"; groups, coins and the logo add others.
        const bool normal = line.find(",nm\"") != std::string::npos || line.find(",nm,nohalf\"") != std::string::npos;
        if (normal && ++normals > 5) continue;
        out << line << '\n';
    }
    return out.str();
}

TEST(SurvivalDamagedDataTest, DamagedPoolsAreSkippedAndASmallSceneListsWhatItHas) {
    GameHarness::Options o;
    o.dataFiles["graphic/hd/HO3_data_A.xml"] = sceneWithFiveNormalItems();
    GameHarness h(o);
    ASSERT_TRUE(playsupport::bootWithProfile(h));
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = ConstClass::SURVIVAL_MODE;
    TGlobalClass::newGame = true;
    playsupport::enterPlay(h);
    // Pools as a damaged save leaves them: too few, and one naming items the file does not have.
    TGlobalClass::unusedItemAr = std::make_shared<PoolList>(3);
    HOClassSurvival::poolOf(2) = IntList{-4, 100000, 100001};
    auto& gs = *h.global().gameScreen;
    gs.selectedPack = 2;
    playsupport::enterPlay(h);
    auto* r = dynamic_cast<HOClassSurvival*>(gs._HOClass.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TGlobalClass::unusedItemAr->size(), 15u);
    ASSERT_EQ(r->itemAsNormal.size(), 5u);
    EXPECT_EQ(r->listedItemAr->size(), 5u);
    EXPECT_EQ(r->maxItems, 5);
    EXPECT_EQ(r->totalItems, 5);
    for (int k : *r->listedItemAr) EXPECT_EQ(r->itemTypeAr[k], HOClass::AS_HO_OBJECT_ID);
}

}  // namespace
