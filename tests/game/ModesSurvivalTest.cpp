// The Survival round and run: per-scene pools spread a scene's items over visits, one clock runs
// across levels, each level is on another scene, and level 8 unlocks Memory Flash.
#include <algorithm>
#include <set>

#include "HOClassSurvival.h"
#include "ModesFixture.h"

namespace {

std::vector<int> shownItems(HOClass& r) {
    std::vector<int> out;
    for (auto& c : r.itemUIAr)
        if (c->displayed && !c->itemIsFound) out.push_back(c->itemIdx);
    for (auto& t : r.itemTextUIAr)
        if (t->aktif && !t->itemIsFound && !r.itemHOAr[t->idx]->found) out.push_back(t->idx);
    return out;
}

TEST_F(ModesTest, SurvivalRunsOneClockAcrossLevelsOnAnotherSceneEachTime) {
    extrasGame(ConstClass::SURVIVAL_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
    ASSERT_EQ(TGlobalClass::gameDifficulty, ConstClass::NORMAL_DIFFICULTY);
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        closeDialog();
        auto& r = useRound<HOClassSurvival>();
        EXPECT_EQ(gs().currentLevelSurvival, level);
        ASSERT_EQ(r.listedItemAr->size(), 12u);
        std::set<int> distinct(r.listedItemAr->begin(), r.listedItemAr->end());
        EXPECT_EQ(distinct.size(), 12u);
        for (int k : *r.listedItemAr) EXPECT_EQ(r.itemTypeAr[k], HOClass::AS_HO_OBJECT_ID);
        const int before = ScoreManager::totalScore;
        for (int guard = 0; guard < 20 && !r.roundEnded(); ++guard) {
            for (int k : shownItems(r)) ASSERT_TRUE(tapItem(k));
            waitForFlights();
        }
        ASSERT_TRUE(r.roundEnded());
        EXPECT_EQ(ScoreManager::totalScore - before, 12 * 200);
        EXPECT_EQ(dialogs().activeState, TWindowState::LEVEL_COMPLETE);
        const double clock = gs().gameDuration;
        EXPECT_LT(clock, 300);
        const int scene = gs().selectedPack;
        gs().onLevelComplete();
        ASSERT_TRUE(h->settle());
        EXPECT_NE(gs().selectedPack, scene);
        // The clock goes on from where the level left it (it runs again during the fade-in).
        EXPECT_NEAR(gs().gameDuration, clock, 0.3);
        EXPECT_DOUBLE_EQ(gs().totalTime, 300);
    }
    // Reaching level 8 unlocks Memory Flash.
    auto& p = TSaveGame::currentPlayer;
    p.memoryFlashUnlock = false;
    TGlobalClass::memoryFlashJustUnlocked = false;
    gs().currentLevelSurvival = 7;
    gs().onLevelComplete();
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(gs().currentLevelSurvival, 8);
    EXPECT_TRUE(p.memoryFlashUnlock);
    EXPECT_TRUE(TGlobalClass::memoryFlashJustUnlocked);
}

TEST_F(ModesTest, SurvivalPoolsListEveryItemOfASceneOnceBeforeAnyComesBack) {
    extrasGame(ConstClass::SURVIVAL_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    const int scene = gs().selectedPack;
    HOClassSurvival::poolOf(scene).clear();
    std::vector<IntList> visits;
    int normals = 0;
    for (int v = 0; v < 4; ++v) {
        auto& r = useRound<HOClassSurvival>(false, true);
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

TEST_F(ModesTest, SurvivalResumedLevelShowsTheSavedListAndLeavesThePoolsAlone) {
    extrasGame(ConstClass::SURVIVAL_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    closeDialog();
    auto& r = useRound<HOClassSurvival>();
    const int k = shownItems(r).at(0);
    ASSERT_TRUE(tapItem(k));
    waitForFlights();
    gs().saveOnExit();
    const IntList listed = *r.listedItemAr;
    const PoolList pools = *TGlobalClass::unusedItemAr;
    std::vector<IntList> before;
    for (auto& p : pools) before.push_back(*p);

    TGlobalClass::arcadeMode = false;
    TGlobalClass::loadGame = true;
    enterPlay();
    auto& back = useRound<HOClassSurvival>(true);
    EXPECT_EQ(*back.listedItemAr, listed);
    EXPECT_TRUE(back.itemHOAr[k]->found);
    EXPECT_EQ(back.totalItems, 11);
    EXPECT_EQ(back.itemFoundCount, 1);
    ASSERT_EQ(TGlobalClass::unusedItemAr->size(), before.size());
    for (std::size_t s = 0; s < before.size(); ++s) EXPECT_EQ(*(*TGlobalClass::unusedItemAr)[s], before[s]) << s;
}

TEST_F(ModesTest, SurvivalDamagedPoolsAreSkippedAndASmallSceneListsWhatItHas) {
    extrasGame(ConstClass::SURVIVAL_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    const int scene = gs().selectedPack;
    // A stored pool naming items this file does not have, and pools missing altogether.
    TGlobalClass::unusedItemAr = std::make_shared<PoolList>(3);
    HOClassSurvival::poolOf(scene) = IntList{-4, 100000, 100001};
    gs().MAX_ITEMS = 500;  // more than any scene holds
    auto& r = useRound<HOClassSurvival>(false, true);
    EXPECT_EQ(TGlobalClass::unusedItemAr->size(), 15u);
    EXPECT_EQ(r.listedItemAr->size(), r.itemAsNormal.size());
    EXPECT_EQ(r.maxItems, static_cast<int>(r.itemAsNormal.size()));
    EXPECT_EQ(r.totalItems, r.maxItems);
    for (int k : *r.listedItemAr) EXPECT_EQ(r.itemTypeAr[k], HOClass::AS_HO_OBJECT_ID);
}

}  // namespace
