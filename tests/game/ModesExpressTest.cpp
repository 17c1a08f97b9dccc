// The Express round driven through the play screen: one entry at a time with its own clock; a
// time-out counts the entry as missed and brings the next; the level always completes.
#include <algorithm>

#include "HOClassExpress.h"
#include "ModesFixture.h"

namespace {

int shownEntries(HOClassExpress& r) {
    int n = 0;
    for (std::size_t i = 0; i < r.itemUIAr.size(); ++i) {
        const bool copyAtSlot = r.itemUIAr[i]->displayed && !r.itemUIAr[i]->itemIsFound &&
                                r.itemDisplayUIAr[i]->x() == 100 && r.itemDisplayUIAr[i]->y() == 300;
        const bool wordAtSlot = r.itemTextUIAr[i]->aktif && !r.itemTextUIAr[i]->itemIsFound &&
                                r.itemTextUIAr[i]->x() == 100 && r.itemTextUIAr[i]->y() == 300;
        if (copyAtSlot || wordAtSlot) ++n;
    }
    return n;
}

class ExpressTest : public ModesTest {
protected:
    // Level 15 ("E"), after its help page.
    void start() {
        arcadeLevel(15);
        ASSERT_EQ(TGlobalClass::gameMode, ConstClass::EXPRESS_MODE);
        ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::EXPRESS_HELP));
        pressOpeningDialogs();
        ASSERT_FALSE(playsupport::backdropShown());
    }
    // The shown entry's six seconds run out on the play screen's clock.
    void timeOut() { runClock(6.25); }
};

TEST_F(ExpressTest, OneEntryAtATimeAndAFindBringsTheNextWithAFreshClock) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_ROUND(HOClassExpress, r);
    ASSERT_EQ(r.listedItemAr->size(), 15u);
    EXPECT_EQ(shownEntries(r), 1);
    EXPECT_EQ(r.currentItemUIIdx, 0);
    EXPECT_EQ(r.currentItemIdx, r.listedItemAr->at(0));
    EXPECT_FALSE(gs().hasHint);

    // A waiting entry's item is a miss.
    const int waiting = r.listedItemAr->at(1);
    ASSERT_TRUE(tapItem(waiting));
    EXPECT_EQ(r.lastSound, "wrong_click");
    EXPECT_FALSE(r.itemHOAr[waiting]->found);

    stepSeconds(2);
    const int k = r.currentItemIdx;
    const int before = ScoreManager::totalScore;
    ASSERT_TRUE(tapItem(k));
    EXPECT_EQ(ScoreManager::totalScore - before, 400);
    EXPECT_TRUE(r.itemTweening);
    const double frozen = gs().gameDuration;
    // A second tap on the item while it flies is a miss.
    const int misses = r.missClickCount;
    ASSERT_TRUE(tapItem(k));
    EXPECT_EQ(r.lastSound, "wrong_click");
    EXPECT_EQ(r.missClickCount, misses + 1);
    EXPECT_EQ(ScoreManager::totalScore - before, 400);
    stepSeconds(0.3);
    EXPECT_DOUBLE_EQ(gs().gameDuration, frozen);  // the clock waits for the flight
    waitForFlights();
    EXPECT_FALSE(r.itemTweening);
    EXPECT_FLOAT_EQ(r.itemDisplayAr[k]->x(), -200);
    EXPECT_EQ(r.currentItemUIIdx, 1);
    EXPECT_EQ(shownEntries(r), 1);
    EXPECT_NEAR(gs().gameDuration, 6, 0.1);
    EXPECT_EQ(r.totalItems, 14);
}

TEST_F(ExpressTest, ATimeOutCountsTheEntryAsMissedAndTheLevelNeverFails) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_ROUND(HOClassExpress, r);
    const int first = r.currentItemIdx;
    const platform::Point place{r.itemDisplayAr[first]->x(), r.itemDisplayAr[first]->y()};
    timeOut();
    // Missed: settled, left visible where it lies, and the next entry is up.
    EXPECT_TRUE(r.itemHOAr[first]->found);
    EXPECT_TRUE(r.itemUIAr[0]->itemIsFound);
    EXPECT_TRUE(r.itemTextUIAr[0]->itemIsFound);
    EXPECT_NE(std::find(r.itemFoundAr->begin(), r.itemFoundAr->end(), first), r.itemFoundAr->end());
    EXPECT_TRUE(r.itemDisplayAr[first]->visible());
    EXPECT_FLOAT_EQ(r.itemDisplayAr[first]->x(), place.x);
    EXPECT_FLOAT_EQ(r.itemDisplayAr[first]->y(), place.y);
    EXPECT_EQ(r.currentItemUIIdx, 1);
    EXPECT_EQ(shownEntries(r), 1);
    EXPECT_NEAR(gs().gameDuration, 6, 0.3);
    EXPECT_EQ(r.totalItems, 14);
    // A tap on the missed item is a miss.
    ASSERT_TRUE(tapItem(first));
    EXPECT_EQ(r.lastSound, "wrong_click");

    // Every other entry times out too: the level still completes, once.
    const int score = ScoreManager::totalScore;
    for (int i = 1; i < 15 && !r.roundEnded(); ++i) timeOut();
    h->step(5);
    EXPECT_TRUE(r.roundEnded());
    EXPECT_EQ(r.totalItems, 0);
    EXPECT_FALSE(gs().gameOver);
    EXPECT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::ARCADE_LEVEL_COMPLETE));
    EXPECT_EQ(ScoreManager::totalScore, score);
    // The clock stands still under the result: nothing more times out or ends.
    timeOut();
    EXPECT_EQ(dialogs().activeState, TWindowState::ARCADE_LEVEL_COMPLETE);
    EXPECT_EQ(gs().currentLevelArcade, 16);
}

TEST_F(ExpressTest, EntriesComeAsPictureSilhouetteOrWordAndWordsReadCapitalised) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_ROUND(HOClassExpress, r);
    int words = 0, silhouettes = 0, pictures = 0;
    for (int i = 0; i < 14 && !r.roundEnded(); ++i) {
        const int e = r.currentItemUIIdx;
        if (r.itemTextUIAr[e]->aktif) {
            ++words;
            EXPECT_EQ(r.itemTextUIAr[e]->text(), HOClass::wordEntryText(r.itemNameAr[r.currentItemIdx]));
        } else if (r.itemUIAr[e]->image->color() == 0x000000u) {
            ++silhouettes;
        } else {
            ++pictures;
        }
        timeOut();
        ASSERT_TRUE(r.roundEnded() || r.currentItemUIIdx == e + 1) << "entry " << e << " did not time out";
    }
    EXPECT_GT(words, 0);
    EXPECT_GT(silhouettes, 0);
    EXPECT_GT(pictures, 0);
}

}  // namespace
