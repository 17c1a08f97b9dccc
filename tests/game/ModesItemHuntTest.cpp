// The Item Hunt round driven through the play screen: the first 20 category items of set C, all
// wanted at once, and the "Find <category>" counter.
#include <algorithm>

#include "HOClassSpecial.h"
#include "ModesFixture.h"

namespace {

// Two tests play level 10. The first closes the help dialog, compares the wanted list with the
// round's own category items, then taps the whole list and follows the counter from 0 to 20. The
// second finds three items, leaves to the title and enters again with the load flag set, so its
// counts must come from the saved round.
TEST_F(ModesTest, ItemHuntWantsTheTwentyCategoryItemsAtOnceAndCountsThem) {
    arcadeLevel(10);  // "H"
    ASSERT_EQ(TGlobalClass::gameMode, ConstClass::SPECIAL_MODE);
    ASSERT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::SPECIAL_HELP));
    pressOpeningDialogs();
    ASSERT_EQ(gs().gameSet, 3);
    ASSERT_ROUND(HOClassSpecial, r);
    ASSERT_EQ(r.listedItemAr->size(), 20u);
    EXPECT_EQ(*r.listedItemAr, IntList(r.itemAsNormal.begin(), r.itemAsNormal.begin() + 20));
    // The text keys count packs from 1 while selectedPack counts from 0, so pack 0 reads
    // G_HO_Special_1.
    const std::string category = TGlobalClass::getText("G_HO_Special_" + std::to_string(gs().selectedPack + 1));
    ASSERT_FALSE(category.empty());
    EXPECT_EQ(r.itemsFoundText->text(), "Find " + category + "\n0  OF  20");
    // Every entry is displayed at the same spot, (100, 300), with its picture hidden, so the
    // entries can overlap without showing.
    for (std::size_t i = 0; i < r.itemUIAr.size(); ++i) {
        EXPECT_TRUE(r.itemUIAr[i]->displayed);
        EXPECT_FALSE(r.itemUIAr[i]->image->visible());
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->x(), 100);
        EXPECT_FLOAT_EQ(r.itemDisplayUIAr[i]->y(), 300);
    }
    // A normal item of the file beyond the twenty is not wanted.
    if (r.itemAsNormal.size() > 20) {
        // Index 20 is the twenty-first item. It may have no free point to tap, and tapItem would
        // fail the test then, so pointOn is asked first.
        const int extra = r.itemAsNormal[20];
        if (pointOn(extra)) {
            ASSERT_TRUE(tapItem(extra));
            EXPECT_EQ(r.lastSound, "wrong_click");
        }
    }
    const int before = ScoreManager::totalScore;
    // Tapping in reverse list order shows that any wanted item counts, not just the next one
    // listed.
    std::vector<int> order(r.listedItemAr->rbegin(), r.listedItemAr->rend());
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(tapItem(order[i]));
        EXPECT_TRUE(r.itemHOAr[order[i]]->found);
        // The fifth find is at i == 4; the counter is read once its flights have landed.
        if (i == 4) {
            waitForFlights();
            EXPECT_EQ(r.itemsFoundText->text(), "Find " + category + "\n5  OF  20");
        }
    }
    // Read before the last wait for flights: the points, 20 * 200 = 4000, do not depend on the
    // landing.
    EXPECT_EQ(ScoreManager::totalScore - before, 20 * 200);
    waitForFlights();
    EXPECT_EQ(r.itemsFoundText->text(), "Find " + category + "\n20  OF  20");
    EXPECT_TRUE(r.roundEnded());
    EXPECT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::ARCADE_LEVEL_COMPLETE_ADS));  // level 10
}

TEST_F(ModesTest, ItemHuntResumesWithItsSavedFindsCounted) {
    arcadeLevel(10);
    pressOpeningDialogs();
    ASSERT_ROUND(HOClassSpecial, r);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tapItem(r.listedItemAr->at(i)));
    waitForFlights();
    ASSERT_NO_FATAL_FAILURE(playsupport::leaveToTitle(*h));
    // Continue on the Arcade continue dialog.
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = true;
    enterPlay();
    ASSERT_ROUND(HOClassSpecial, back);
    // totalItems holds what is still to find: 20 - 3 = 17.
    EXPECT_EQ(back.totalItems, 17);
    const std::string category = TGlobalClass::getText("G_HO_Special_" + std::to_string(gs().selectedPack + 1));
    EXPECT_EQ(back.itemsFoundText->text(), "Find " + category + "\n3  OF  20");
}

}  // namespace
