// The Memory round driven through the play screen: the memorise layout, the hidden list and
// finds in any order.
#include <algorithm>

#include "HOClassMemory.h"
#include "ModesFixture.h"

namespace {

using platform::Point;

TEST_F(ModesTest, MemoryLaysTheListOutHidesItAtStartAndEveryItemIsFindable) {
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
    ASSERT_ROUND(HOClassMemory, r);
    ASSERT_EQ(r.maxItems, 5);
    ASSERT_TRUE(gs().onMemorize);
    // The memorise dialog opens with the level and lays the entries out.
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::SETUP_MEMORY_ITEM));
    EXPECT_NEAR(gs().memorizeDuration, 15, 0.5);  // 3 s an item, less the fade-in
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
    ASSERT_TRUE(pressButton(TNonStateButton::START_BUTTON));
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
    EXPECT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::LEVEL_COMPLETE));
}

TEST_F(ModesTest, MemoryWordsLayOutInTwoColumnsAndHideWhenTheCountdownEnds) {
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::WORD_MODE, ConstClass::NORMAL_DIFFICULTY);
    ASSERT_ROUND(HOClassMemory, r);
    ASSERT_EQ(r.itemTextUIAr.size(), 6u);
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::SETUP_MEMORY_ITEM));
    const Point at[] = {{400, 230}, {600, 230}, {400, 280}, {600, 280}, {400, 330}, {600, 330}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(r.itemTextUIAr[i]->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(r.itemTextUIAr[i]->y(), at[i].y) << i;
        EXPECT_TRUE(r.itemTextUIAr[i]->aktif);
        EXPECT_EQ(r.itemTextUIAr[i]->color(), 0xFFFFFFu);
    }
    EXPECT_NEAR(gs().memorizeDuration, 18, 0.5);
    // The play clock stands still while the countdown runs, then the list hides itself.
    const double clock = gs().gameDuration;
    runClock(17.5);
    EXPECT_TRUE(gs().onMemorize);
    EXPECT_TRUE(r.itemTextUIAr[0]->visible());
    runClock(1);
    EXPECT_FALSE(gs().onMemorize);
    EXPECT_FALSE(playsupport::backdropShown());
    EXPECT_GT(gs().gameDuration, clock - 1);
    for (auto& e : r.itemTextUIAr) EXPECT_FALSE(e->visible());
    const int k = r.listedItemAr->back();
    ASSERT_TRUE(tapItem(k));
    EXPECT_TRUE(r.itemHOAr[k]->found);
}

TEST_F(ModesTest, MemorySevenPicturesLayOutInRowsOfFourAndThreeInFullColour) {
    // Seven pictures at Challenge: four then three, the second row shifted half a column.
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::SILHOUETTE_MODE, ConstClass::CHALLENGE_DIFFICULTY);
    ASSERT_ROUND(HOClassMemory, r);
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::SETUP_MEMORY_ITEM));
    EXPECT_NEAR(gs().memorizeDuration, 21, 0.5);
    ASSERT_EQ(r.itemUIAr.size(), 7u);
    const Point at[] = {{300, 210}, {450, 210}, {600, 210}, {750, 210}, {375, 360}, {525, 360}, {675, 360}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->y(), at[i].y) << i;
        // Silhouette copies are shown in full colour in this round.
        EXPECT_EQ(r.itemUIAr[i]->image->color(), 0xFFFFFFu);
    }
}

TEST_F(ModesTest, MemoryInArcadeHidesTheListBehindTheHelpThenMemorisesAndPlays) {
    arcadeLevel(35);  // "MP"
    ASSERT_ROUND(HOClassMemory, r);
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::MEMORY_HELP));
    for (auto& d : r.itemDisplayUIAr) {
        EXPECT_FLOAT_EQ(d->x(), 300);
        EXPECT_FLOAT_EQ(d->y(), 1500);
    }
    ASSERT_TRUE(pressButton(TNonStateButton::OK_BUTTON));  // the help's button leads on to memorising
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::SETUP_MEMORY_ITEM));
    ASSERT_TRUE(gs().onMemorize);
    const Point at[] = {{360, 210}, {510, 210}, {660, 210}, {360, 360}, {510, 360}, {660, 360}};
    ASSERT_EQ(r.itemDisplayUIAr.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->x(), at[i].x) << i;
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->y(), at[i].y) << i;
    }
    const double clock = gs().gameDuration;
    runClock(18.5);
    EXPECT_FALSE(gs().onMemorize);
    EXPECT_FALSE(dialogs()._blackScreen->visible());
    // The clock stood still while memorising: it has run only since the countdown ended.
    EXPECT_GT(gs().gameDuration, clock - 1);
    EXPECT_LT(gs().gameDuration, clock);
    for (auto& d : r.itemDisplayUIAr) EXPECT_FALSE(d->visible());
    for (int k : *r.listedItemAr) ASSERT_TRUE(tapItem(k));
    waitForFlights();
    h->step(10);
    EXPECT_EQ(r.itemsFoundText->text(), "Items found:\n6  of  6");
    EXPECT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::ARCADE_LEVEL_COMPLETE));
}

}  // namespace
