// The training round driven through the play screen: one item at a time found by a touch-down,
// straight on to the next file after the last, through all 45 scene item files.
#include <algorithm>

#include "HOClassDebug.h"
#include "ModesFixture.h"

namespace {

class TrainingTest : public ModesTest {
protected:
    void startTraining() {
        TGlobalClass::arcadeMode = false;
        TGlobalClass::gameMode = ConstClass::DEBUG_MODE;
        TGlobalClass::HOMode = ConstClass::PICTURE_MODE;
        TGlobalClass::gameDifficulty = ConstClass::CASUAL_DIFFICULTY;
        TGlobalClass::newGame = true;
        enterPlay();
    }
};

TEST_F(TrainingTest, EachItemIsFoundByATouchDownAndTheLastMovesOnToTheNextFile) {
    startTraining();
    ASSERT_ROUND(HOClassDebug, r);
    ASSERT_EQ(gs().packXMLDataAr.at(gs().selectedPack), "HO1_data_A.xml");
    const int n = r.itemCounting;
    ASSERT_GE(n, 35);
    EXPECT_EQ(static_cast<int>(r.listedItemAr->size()), n);
    EXPECT_EQ(r.maxItems, n);
    // The first entry: two copies and the name.
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr[0]->y(), 150);
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr2[0]->y(), 270);
    EXPECT_FLOAT_EQ(r.itemTextUIAr[0]->y(), 390);
    EXPECT_EQ(r.itemTextUIAr[0]->text(), HOClassDebug::nameText(r.itemNameAr[r.listedItemAr->at(0)]));

    // A listed item whose entry is not shown: a miss, never a penalty.
    auto other = pointOn(r.listedItemAr->at(1));
    ASSERT_TRUE(other);
    for (int i = 0; i < 6; ++i) touch(platform::TouchPhase::BEGAN, *other);
    touch(platform::TouchPhase::ENDED, *other);
    EXPECT_EQ(r.lastSound, "wrong_click");
    EXPECT_FALSE(gs().penaltyQuad->visible());
    EXPECT_FALSE(r.itemHOAr[r.listedItemAr->at(1)]->found);

    // The shown item is found at the touch-down, even if the finger then drags.
    const int k0 = r.listedItemAr->at(0);
    auto p = pointOn(k0);
    ASSERT_TRUE(p);
    touch(platform::TouchPhase::BEGAN, *p);
    EXPECT_TRUE(r.itemHOAr[k0]->found);
    touch(platform::TouchPhase::MOVED, {p->x + 60, p->y});
    touch(platform::TouchPhase::ENDED, {p->x + 60, p->y});
    stepSeconds(1);
    EXPECT_EQ(r.itemDebugCount, 1);
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr[1]->y(), 150);
    EXPECT_FLOAT_EQ(r.itemDisplayUIAr[0]->x(), -100);
    // It stays in the scene at its normal size.
    EXPECT_EQ(r.itemDisplayAr[k0]->parent(), gs().zoomContainer.get());
    EXPECT_NEAR(r.itemDisplayAr[k0]->scaleX(), 1.0, 1e-4);
    EXPECT_TRUE(r.itemDisplayAr[k0]->visible());

    const int score = ScoreManager::totalScore;
    const auto keep = gs()._HOClass;  // the level's end tears the round down
    for (int i = 1; i < n; ++i) {
        const int k = r.listedItemAr->at(i);
        ASSERT_TRUE(h->stepUntil([&] { return r.itemDebugCount == i; }, 120)) << i;
        auto q = pointOn(k);
        ASSERT_TRUE(q) << "item " << k;
        touch(platform::TouchPhase::BEGAN, *q);
        touch(platform::TouchPhase::ENDED, *q);
        ASSERT_TRUE(r.itemHOAr[k]->found) << i;
        if (i + 1 < n) h->step(25);
    }
    EXPECT_EQ(ScoreManager::totalScore - score, (n - 1) * 100);
    ASSERT_TRUE(h->stepUntil([&] { return keep->roundEnded(); }, 60));
    // No dialog: the play screen fades to the next file.
    EXPECT_FALSE(dialogs()._blackScreen->visible());
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(gs().selectedPack, 1);
    EXPECT_EQ(gs().packXMLDataAr.at(1), "HO1_data_B.xml");
}

TEST_F(TrainingTest, TheRunWalksThroughAllFortyFiveFiles) {
    startTraining();
    ASSERT_EQ(gs().packXMLDataAr.size(), 45u);
    for (int file = 0; file < 45; ++file) {
        SCOPED_TRACE(gs().packXMLDataAr[file]);
        ASSERT_EQ(gs().selectedPack, file);
        ASSERT_ROUND(HOClassDebug, r);
        ASSERT_GT(r.itemCounting, 0);
        EXPECT_EQ(static_cast<int>(r.listedItemAr->size()), r.itemCounting);
        EXPECT_EQ(r.maxItems, r.itemCounting);
        if (file == 30) {
            EXPECT_EQ(gs().packXMLDataAr[file], "HO1_data_C.xml");
        }
        // The last find of the file, as the round's removal ends it.
        r.totalItems = 1;
        r.removeItem(r.listedItemAr->at(0), 0);
        EXPECT_TRUE(r.roundEnded());
        // A second end (a late removal) must not skip a file.
        r.removeItem(r.listedItemAr->at(0), 0);
        ASSERT_TRUE(h->settle());
    }
    // Past the last file the play screen starts the walk again.
    EXPECT_EQ(gs().selectedPack, 0);
}

}  // namespace
