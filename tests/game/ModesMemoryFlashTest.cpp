// The Memory Flash round driven through the play screen: hidden list, five decoys, one item per
// flash in list order, found items staying in the scene.
#include <algorithm>

#include "HOClassMemoryFlash.h"
#include "ModesFixture.h"

namespace {

using platform::Point;

// These tests start Memory Flash as an extras game, where the difficulty sets the length of the
// list. They follow a round from its hidden state, through the tap on the start text at (100,
// 300), to the flashes that bring in one listed item after each find. Nothing listed is visible
// before that tap, so the later tests make it before they look for an item. The last test covers
// the hint, which is spent only once an item has come in.
TEST_F(ModesTest, MemoryFlashListsEightTenOrTwelveHiddenItemsAndFiveDecoys) {
    const std::pair<int, int> cases[] = {{ConstClass::CASUAL_DIFFICULTY, 8},
                                         {ConstClass::NORMAL_DIFFICULTY, 10},
                                         {ConstClass::CHALLENGE_DIFFICULTY, 12}};
    // Each pass starts a new game, so the round is fetched again inside the loop and not kept from
    // the pass before.
    for (const auto& [difficulty, items] : cases) {
        SCOPED_TRACE(items);
        extrasGame(ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, difficulty);
        ASSERT_ROUND(HOClassMemoryFlash, r);
        EXPECT_EQ(r.maxItems, items);
        EXPECT_EQ(r.totalItems, items);
        ASSERT_EQ(static_cast<int>(r.listedItemAr->size()), items);
        int visibleNormal = 0;
        for (std::size_t k = 0; k < r.itemHOAr.size(); ++k) {
            const auto type = r.itemTypeAr[k];
            const bool visible = r.itemDisplayAr[k]->visible();
            if (type == HOClass::AS_MULTIPLE_ID || r.itemHOAr[k]->listed) {
                EXPECT_FALSE(visible) << k;
            }
            // Listed items are hidden at this point, so the normal items still visible must be the
            // decoys, and their number is compared with DECOYS.
            if (type == HOClass::AS_HO_OBJECT_ID && visible) {
                ++visibleNormal;
                EXPECT_FALSE(r.itemHOAr[k]->listed);
            }
        }
        EXPECT_EQ(visibleNormal, HOClassMemoryFlash::DECOYS);
        for (auto& c : r.itemUIAr) EXPECT_FALSE(c->image->visible());
        EXPECT_FALSE(r.itemsFoundText->visible());
        EXPECT_TRUE(gs().startText->visible());
    }
}

TEST_F(ModesTest, MemoryFlashRevealsTheListInOrderOnePerFlashAfterEachFind) {
    extrasGame(ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
    ASSERT_ROUND(HOClassMemoryFlash, r);
    const IntList list = *r.listedItemAr;
    ASSERT_EQ(list.size(), 8u);
    // Taps do nothing while the start text shows.
    const int decoy = r.decoys().at(0);
    // tapItem returns true when it found a point to tap, not when the tap scored; the unchanged
    // miss count is what shows the tap was ignored.
    ASSERT_TRUE(tapItem(decoy));
    EXPECT_EQ(r.missClickCount, 0);

    tapAt({100, 300});  // the start text
    EXPECT_FALSE(gs().startText->visible());
    EXPECT_TRUE(r.itemsFoundText->visible());
    stepSeconds(0.5);
    EXPECT_TRUE(r.itemDisplayAr[list[0]]->visible());
    EXPECT_FALSE(r.itemDisplayAr[list[1]]->visible());

    // A wrong tap on the scene counts but brings no penalty and keeps the run of click sounds.
    ASSERT_TRUE(tapItem(decoy));
    EXPECT_EQ(r.missClickCount, 1);
    EXPECT_EQ(r.lastSound, "wrong_click");
    EXPECT_FALSE(gs().penaltyQuad->visible());

    // Taken after the wrong tap on the decoy, so the total below covers the eight finds and the
    // repeated tap only.
    const int before = ScoreManager::totalScore;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const int k = list[i];
        // The next item comes in only after the previous find, so the test steps until it is
        // visible, within a limit, before tapping.
        ASSERT_TRUE(h->stepUntil([&] { return r.itemDisplayAr[k]->visible(); }, 200));
        // The item after this one must still be hidden; the last item has no successor to check.
        if (i + 1 < list.size()) {
            EXPECT_FALSE(r.itemDisplayAr[list[i + 1]]->visible());
        }
        ASSERT_TRUE(tapItem(k));
        EXPECT_TRUE(r.itemHOAr[k]->found);
        // The sound number rises with the run of finds and stops at 8: i = 0 gives click2, i = 6
        // gives click8 and i = 7 stays at click8. The miss on the first item below must not reset
        // the run, as i = 1 still expects click3.
        EXPECT_EQ(r.lastSound, "click" + std::to_string(std::min<int>(static_cast<int>(i) + 2, 8)));
        // A found item stays in the scene.
        EXPECT_EQ(r.itemDisplayAr[k]->parent(), gs().zoomContainer.get());
        // The find's tween must be over before the counter text is compared.
        stepSeconds(0.75);
        EXPECT_FALSE(r.itemTweening);
        EXPECT_EQ(r.itemsFoundText->text(), "Items found:\n" + std::to_string(i + 1) + "  of  8");
        // Tapping it again is a miss.
        if (i == 0) {
            ASSERT_TRUE(tapItem(k));
            EXPECT_EQ(r.lastSound, "wrong_click");
        }
    }
    // 8 * 100 = 800, so the second tap on the first item added and took nothing.
    EXPECT_EQ(ScoreManager::totalScore - before, 8 * 100);
    EXPECT_TRUE(r.roundEnded());
    EXPECT_EQ(dialogShown(), static_cast<unsigned>(TWindowState::LEVEL_COMPLETE));
    for (int k : list) {
        EXPECT_TRUE(r.itemDisplayAr[k]->visible());
        // The scale is compared with a tolerance because a find animates the item, which must end
        // at its normal size.
        EXPECT_NEAR(r.itemDisplayAr[k]->scaleX(), 1.0, 1e-4);
    }
}

TEST_F(ModesTest, MemoryFlashHintPointsOnlyAtAnItemAlreadyBroughtIn) {
    extrasGame(ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, ConstClass::CASUAL_DIFFICULTY);
    ASSERT_ROUND(HOClassMemoryFlash, r);
    ASSERT_TRUE(gs().hasHint);
    const Point hintButton{101.5f, 531};
    // The hint must survive this press, since the same button is pressed again below and has to
    // spend it then.
    tapAt(hintButton);  // nothing has come in yet
    EXPECT_TRUE(gs().hasHint);
    tapAt({100, 300});
    stepSeconds(0.5);
    tapAt(hintButton);
    EXPECT_FALSE(gs().hasHint);
    // With no finds made, the only item brought in is the first of the list, so the hint must
    // point there.
    EXPECT_EQ(static_cast<int>(r.revealedIdx), r.listedItemAr->at(0));
}

}  // namespace
