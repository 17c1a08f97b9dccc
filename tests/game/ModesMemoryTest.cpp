// The Memory round driven through the play screen: the memorise layout, the hidden list and
// finds in any order.
#include <algorithm>

#include "HOClassMemory.h"
#include "ModesFixture.h"

namespace {

using platform::Point;

TEST_F(ModesTest, MemoryLaysTheListOutHidesItAtStartAndEveryItemIsFindable) {
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
    auto& r = useRound<HOClassMemory>();
    ASSERT_EQ(r.maxItems, 5);
    ASSERT_TRUE(gs().onMemorize);
    EXPECT_EQ(dialogs().activeState, TWindowState::SETUP_MEMORY_ITEM);
    // The dialog lays the entries out as it opens.
    if (!routed) dialogs().showWindow(TWindowState::SETUP_MEMORY_ITEM);
    const Point at[] = {{360, 210}, {510, 210}, {660, 210}, {435, 360}, {585, 360}};
    ASSERT_EQ(r.itemDisplayUIAr.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        auto& d = r.itemDisplayUIAr[i];
        EXPECT_FLOAT_EQ(d->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(d->y(), at[i].y) << i;
        EXPECT_TRUE(d->visible());
        EXPECT_EQ(r.itemUIAr[i]->placeNumber, i);
        // Above the dialog backdrop.
        EXPECT_GT(h->global()._gameS->getChildIndex(d.get()),
                  h->global()._gameS->getChildIndex(dialogs()._blackScreen.get()));
    }
    EXPECT_EQ(r.itemsFoundText->text(), "Items found:\n0  of  5");

    // START ends memorising at once.
    tapAt({512, 550});
    EXPECT_FALSE(gs().onMemorize);
    EXPECT_FALSE(dialogs()._blackScreen->visible());
    for (auto& d : r.itemDisplayUIAr) {
        EXPECT_FALSE(d->visible());
        EXPECT_FLOAT_EQ(d->x(), 100);
        EXPECT_FLOAT_EQ(d->y(), 300);
    }
    // Any order: last listed first.
    std::vector<int> order(r.listedItemAr->rbegin(), r.listedItemAr->rend());
    const int before = ScoreManager::totalScore;
    for (int k : order) {
        ASSERT_TRUE(tapItem(k));
        EXPECT_TRUE(r.itemHOAr[k]->found);
    }
    EXPECT_EQ(ScoreManager::totalScore - before, 5 * 100);
    waitForFlights();
    h->step(20);
    EXPECT_EQ(r.itemsFoundText->text(), "Items found:\n5  of  5");
    EXPECT_TRUE(r.roundEnded());
    EXPECT_EQ(dialogs().activeState, TWindowState::LEVEL_COMPLETE);
}

TEST_F(ModesTest, MemoryWordsLayOutInTwoColumnsAndHideWhenTheCountdownEnds) {
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::WORD_MODE, ConstClass::NORMAL_DIFFICULTY);
    auto& r = useRound<HOClassMemory>();
    ASSERT_EQ(r.itemTextUIAr.size(), 6u);
    if (!routed) dialogs().showWindow(TWindowState::SETUP_MEMORY_ITEM);
    const Point at[] = {{400, 230}, {600, 230}, {400, 280}, {600, 280}, {400, 330}, {600, 330}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(r.itemTextUIAr[i]->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(r.itemTextUIAr[i]->y(), at[i].y) << i;
        EXPECT_TRUE(r.itemTextUIAr[i]->aktif);
        EXPECT_EQ(r.itemTextUIAr[i]->color(), 0xFFFFFFu);
    }
    EXPECT_NEAR(gs().memorizeDuration, 18, 0.5);
    SKIP_UNLESS_ROUTED("the end of the memorise countdown");
    stepSeconds(18.5);
    EXPECT_FALSE(gs().onMemorize);
    for (auto& e : r.itemTextUIAr) EXPECT_FALSE(e->visible());
    const int k = r.listedItemAr->back();
    ASSERT_TRUE(tapItem(k));
    EXPECT_TRUE(r.itemHOAr[k]->found);
}

TEST_F(ModesTest, MemoryOddCountsCentreTheLastRowAndTheHelpPageMovesTheListAway) {
    // Seven pictures at Challenge: four then three, the second row shifted half a column.
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::SILHOUETTE_MODE, ConstClass::CHALLENGE_DIFFICULTY);
    auto& r = useRound<HOClassMemory>();
    ASSERT_EQ(r.itemUIAr.size(), 7u);
    r.setMemoryList(true);
    const Point at[] = {{300, 210}, {450, 210}, {600, 210}, {750, 210}, {375, 360}, {525, 360}, {675, 360}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->y(), at[i].y) << i;
        // Silhouette copies are shown in full colour in this round.
        EXPECT_EQ(r.itemUIAr[i]->image->color(), 0xFFFFFFu);
    }
    r.moveDisplayItems();
    for (auto& d : r.itemDisplayUIAr) {
        EXPECT_FLOAT_EQ(d->x(), 300);
        EXPECT_FLOAT_EQ(d->y(), 1500);
    }
    // A found entry is left out of the layout; the others keep their places in the rows.
    r.itemUIAr[0]->itemIsFound = true;
    r.setMemoryList(true);
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr[0]->y(), 1500);
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr[1]->x(), 300);
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr[4]->x(), 750);
}

TEST_F(ModesTest, MemoryInArcadeHidesTheListBehindTheHelpThenMemorisesAndPlays) {
    arcadeLevel(35);  // "MP"
    auto& r = useRound<HOClassMemory>();
    SKIP_UNLESS_ROUTED("the Memory help page and the countdown");
    ASSERT_EQ(dialogs().activeState, TWindowState::MEMORY_HELP);
    for (auto& d : r.itemDisplayUIAr) {
        EXPECT_FLOAT_EQ(d->x(), 300);
        EXPECT_FLOAT_EQ(d->y(), 1500);
    }
    tapAt({512, 550});  // the help's button leads on to memorising
    ASSERT_EQ(dialogs().activeState, TWindowState::SETUP_MEMORY_ITEM);
    ASSERT_TRUE(gs().onMemorize);
    const Point at[] = {{360, 210}, {510, 210}, {660, 210}, {360, 360}, {510, 360}, {660, 360}};
    ASSERT_EQ(r.itemDisplayUIAr.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->y(), at[i].y) << i;
    }
    const double clock = gs().gameDuration;
    stepSeconds(18.5);
    EXPECT_FALSE(gs().onMemorize);
    EXPECT_FALSE(dialogs()._blackScreen->visible());
    // The clock stood still while memorising: it has run only since the countdown ended.
    EXPECT_NEAR(gs().gameDuration, clock - 0.5, 0.05);
    for (auto& d : r.itemDisplayUIAr) EXPECT_FALSE(d->visible());
    for (int k : *r.listedItemAr) ASSERT_TRUE(tapItem(k));
    waitForFlights();
    h->step(10);
    EXPECT_EQ(r.itemsFoundText->text(), "Items found:\n6  of  6");
    EXPECT_EQ(dialogs().activeState, TWindowState::ARCADE_LEVEL_COMPLETE);
}

}  // namespace
