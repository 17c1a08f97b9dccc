// How the find list shows its picture entries: Half Baked halves that fill and centre in their
// slots, items without usable halves kept out of that list, and silhouettes on light wells.
#include <algorithm>
#include <cmath>

#include "HOClassClassic.h"
#include "ModesFixture.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace {

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
    bool empty() const { return x1 < x0; }
    float cx() const { return (x0 + x1 + 1) / 2.0f; }
    float cy() const { return (y0 + y1 + 1) / 2.0f; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

// Draws one display object alone on a clear stage-sized picture and keeps its pixels.
platform::BitmapDataPtr drawAlone(platform::DisplayObject& object) {
    auto target = platform::RenderTexture::create(1024, 600);
    target->clear();
    target->draw(object);
    return target->rootBitmap();
}

// The box of the pixels at least half opaque.
Box opaqueBox(const platform::BitmapData& b) {
    Box box{b.width(), b.height(), -1, -1};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            if ((b.getPixel32(x, y) >> 24) < 128) continue;
            box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        }
    return box;
}

int luminance(uint32_t argb) {
    return static_cast<int>((((argb >> 16) & 0xFF) * 299 + ((argb >> 8) & 0xFF) * 587 + (argb & 0xFF) * 114) / 1000);
}

}  // namespace

class ListEntriesTest : public ModesTest {
protected:
    // An Extras game of `mode` on scene `pack` (0-based): a new game on the first, the next
    // level of the run on any other.
    void playScene(int mode, int style, int difficulty, int pack) {
        extrasGame(mode, style, difficulty);
        if (pack != 0) {
            TGlobalClass::newGame = false;
            TGlobalClass::loadGame = false;
            gs().bonusLevel = false;
            gs().selectedPack = pack;
            enterPlay();
        }
        ASSERT_EQ(gs().selectedPack, pack);
        playsupport::closeDialog();
        h->step(2);
    }
    int markedNormals() {
        int n = 0;
        for (int k : round().itemAsNormal) n += round().halvesShown(k) ? 0 : 1;
        return n;
    }
    bool listsAMarkedItem() {
        for (int k : *round().listedItemAr)
            if (!round().halvesShown(k)) return true;
        return false;
    }
};

TEST_F(ListEntriesTest, HalfBakedListsOnlyItemsWhoseHalvesShowAndOtherModesListThemAll) {
    // Scene 1 of set B keeps the most items out of halves; the other scenes of both sets follow.
    bool classicListedOne = false;
    for (int pack : {0, 2, 6, 13}) {
        for (int difficulty : {ConstClass::CASUAL_DIFFICULTY, ConstClass::CHALLENGE_DIFFICULTY}) {
            SCOPED_TRACE("scene " + std::to_string(pack + 1) + " difficulty " + std::to_string(difficulty));
            playScene(ConstClass::HALFBAKED_MODE, ConstClass::HALFBAKED_MODE, difficulty, pack);
            ASSERT_GT(markedNormals(), 0) << "the scene keeps no item out of halves";
            EXPECT_EQ(round().listedItemAr->size(), 12u);
            EXPECT_FALSE(listsAMarkedItem());
            playScene(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, difficulty, pack);
            EXPECT_EQ(round().listedItemAr->size(), 12u);
            classicListedOne = classicListedOne || listsAMarkedItem();
        }
    }
    EXPECT_TRUE(classicListedOne) << "Classic never listed a marked item: the mark reached other modes";
}

TEST_F(ListEntriesTest, AHalfBakedBonusLevelLeftOnlyMarkedItemsDrawsFromTheRestOfTheScene) {
    playScene(ConstClass::HALFBAKED_MODE, ConstClass::HALFBAKED_MODE, ConstClass::CHALLENGE_DIFFICULTY, 0);
    // The level before left nothing in the pool but items kept out of halves.
    auto left = std::make_shared<IntList>();
    for (int k : round().itemAsNormal)
        if (!round().halvesShown(k)) left->push_back(k);
    ASSERT_FALSE(left->empty());
    TGlobalClass::unusedItemArClassic = left;
    TGlobalClass::newGame = false;
    TGlobalClass::loadGame = false;
    gs().bonusLevel = true;
    enterPlay();
    ASSERT_TRUE(gs().bonusLevel);
    EXPECT_EQ(round().listedItemAr->size(), 5u);
    EXPECT_FALSE(listsAMarkedItem());
    // The marked items stay where they were for a later Classic draw.
    for (int k : *left) EXPECT_NE(std::find(TGlobalClass::unusedItemArClassic->begin(),
                                            TGlobalClass::unusedItemArClassic->end(), k),
                                  TGlobalClass::unusedItemArClassic->end());
}

TEST_F(ListEntriesTest, HalvesFillTheirSlotsWithTheirVisiblePartCentred) {
    int halves = 0, capped = 0;
    for (int pack : {0, 4, 9, 14}) {
        for (int difficulty : {ConstClass::CASUAL_DIFFICULTY, ConstClass::CHALLENGE_DIFFICULTY}) {
            playScene(ConstClass::HALFBAKED_MODE, ConstClass::HALFBAKED_MODE, difficulty, pack);
            auto& r = round();
            for (std::size_t e = 0; e < r.itemUIAr.size(); ++e) {
                if (!r.itemUIAr[e]->displayed) continue;
                SCOPED_TRACE(r.itemFileNameAr[r.itemUIAr[e]->itemIdx]);
                const Box box = opaqueBox(*drawAlone(*r.itemDisplayUIAr[e]));
                ASSERT_FALSE(box.empty());
                const float slotY = 150.0f + 120.0f * static_cast<float>(r.itemUIAr[e]->placeNumber);
                EXPECT_NEAR(box.cx(), 100.0f, 2.0f);
                EXPECT_NEAR(box.cy(), slotY, 2.0f);
                // It fills the slot's box on one side, unless that would enlarge it past the most a
                // picture is enlarged, and stays inside the box on both.
                EXPECT_LE(box.w(), HOClass::HALF_FILL_W + 2);
                EXPECT_LE(box.h(), HOClass::HALF_FILL_H + 2);
                const auto& image = *r.itemUIAr[e]->image;
                const float enlarged = std::max(std::abs(image.scaleX()), std::abs(image.scaleY())) *
                                       std::abs(r.itemDisplayUIAr[e]->scaleY());
                EXPECT_TRUE(box.w() >= HOClass::HALF_FILL_W - 3 || box.h() >= HOClass::HALF_FILL_H - 3 ||
                            enlarged >= HOClass::HALF_MAX_ENLARGE - 1e-3f)
                    << box.w() << " x " << box.h();
                if (enlarged >= HOClass::HALF_MAX_ENLARGE - 1e-3f) ++capped;
                // The entry's own scale, which the find flight shrinks the item to, is left alone.
                EXPECT_FLOAT_EQ(r.itemDisplayUIAr[e]->scaleX(), r.itemDisplayUIAr[e]->scaleY());
                ++halves;
            }
        }
    }
    EXPECT_EQ(halves, 24);
    EXPECT_LT(capped, halves / 2) << "most halves should fill their slot";
}

TEST_F(ListEntriesTest, AHalfOfPixelsNotAtHandIsCentredByItsBounds) {
    // A texture that kept no pixels: the half is placed by its box, still centred and filled.
    auto bitmap = std::make_shared<platform::BitmapData>(60, 40, 0xFF336699);
    auto tex = platform::Texture::fromBitmap(bitmap, 1.0f, false);
    EXPECT_EQ(HOClass::halfOpaqueBounds(tex, 0).width, 0.0f);
    // A clear half gives no box either.
    auto clear = std::make_shared<platform::BitmapData>(60, 40, 0);
    EXPECT_EQ(HOClass::halfOpaqueBounds(platform::Texture::fromBitmap(clear), 1).width, 0.0f);
    // An opaque dot in the right half of a picture is found where it is.
    clear->setPixel32(50, 10, 0xFF000000);
    const auto dot = HOClass::halfOpaqueBounds(platform::Texture::fromBitmap(clear), 3);
    EXPECT_FLOAT_EQ(dot.x, 20.0f);
    EXPECT_FLOAT_EQ(dot.y, 10.0f);
    EXPECT_FLOAT_EQ(dot.width, 1.0f);
    EXPECT_EQ(HOClass::halfOpaqueBounds(platform::Texture::placeholder(), 0).width, 0.0f);
    EXPECT_EQ(HOClass::halfOpaqueBounds(nullptr, 0).width, 0.0f);
}

TEST_F(ListEntriesTest, TheMiddleColumnOrRowOfAnOddSizedPictureIsInBothItsHalves) {
    // 41 x 27: column 20 and row 13 straddle the cut, and both halves show part of them.
    struct Case {
        int half, x, y;
    };
    for (const Case& c : {Case{0, 5, 13}, Case{1, 5, 13}, Case{2, 20, 5}, Case{3, 20, 5}}) {
        SCOPED_TRACE("half " + std::to_string(c.half));
        auto bitmap = std::make_shared<platform::BitmapData>(41, 27, 0);
        bitmap->setPixel32(c.x, c.y, 0xFF000000);
        const auto found = HOClass::halfOpaqueBounds(platform::Texture::fromBitmap(bitmap), c.half);
        EXPECT_FLOAT_EQ(found.width, 1.0f);
        EXPECT_FLOAT_EQ(found.height, 1.0f);
    }
}

TEST_F(ListEntriesTest, SilhouettesStayBlackOnLightWellsThatLeaveWithTheRound) {
    playScene(ConstClass::CLASSIC_MODE, ConstClass::SILHOUETTE_MODE, ConstClass::NORMAL_DIFFICULTY, 0);
    auto* classic = roundAs<HOClassClassic>();
    ASSERT_NE(classic, nullptr);
    ASSERT_EQ(classic->listWells.size(), 3u);
    auto& layer = *h->global()._gameS;
    const auto screen = drawAlone(layer);
    int shown = 0;
    for (std::size_t e = 0; e < round().itemUIAr.size(); ++e) {
        auto& copy = *round().itemUIAr[e];
        if (!copy.displayed) continue;
        ++shown;
        const int y = 150 + 120 * copy.placeNumber;
        SCOPED_TRACE("slot " + std::to_string(copy.placeNumber));
        // The copy is drawn above its well, and the well above the list panel.
        EXPECT_GT(layer.getChildIndex(round().itemDisplayUIAr[e].get()),
                  layer.getChildIndex(classic->listWells[copy.placeNumber].get()));
        EXPECT_GT(layer.getChildIndex(classic->listWells[copy.placeNumber].get()),
                  layer.getChildIndex(gs().BG_UI.get()));
        // Around the silhouette the well shows light.
        for (auto [dx, dy] : {std::pair{-58, 0}, {58, 0}, {0, -48}, {0, 48}})
            EXPECT_GT(luminance(screen->getPixel32(100 + dx, y + dy)), 150) << dx << "," << dy;
        // Where the copy is opaque it is black.
        const Box box = opaqueBox(*drawAlone(*round().itemDisplayUIAr[e]));
        ASSERT_FALSE(box.empty());
        const auto alone = drawAlone(*round().itemDisplayUIAr[e]);
        int dark = 0, solid = 0;
        for (int py = box.y0; py <= box.y1; ++py)
            for (int px = box.x0; px <= box.x1; ++px) {
                if ((alone->getPixel32(px, py) >> 24) < 250) continue;
                ++solid;
                dark += luminance(screen->getPixel32(px, py)) < 20 ? 1 : 0;
            }
        ASSERT_GT(solid, 0);
        EXPECT_EQ(dark, solid);
    }
    EXPECT_EQ(shown, 3);
    // Between the wells the dark panel shows through.
    EXPECT_LT(luminance(screen->getPixel32(100, 210)), 110);

    // A picture list has no wells; the wells of the silhouette round are gone with it.
    std::vector<std::weak_ptr<platform::DisplayObject>> wells(classic->listWells.begin(), classic->listWells.end());
    playScene(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY, 0);
    for (auto& w : wells) {
        auto well = w.lock();
        EXPECT_TRUE(!well || !well->parent());
    }
    ASSERT_NE(roundAs<HOClassClassic>(), nullptr);
    EXPECT_TRUE(roundAs<HOClassClassic>()->listWells.empty());
}

TEST_F(ListEntriesTest, ASilhouetteBonusLevelHasOneWellUnderItsOneSlot) {
    playScene(ConstClass::CLASSIC_MODE, ConstClass::SILHOUETTE_MODE, ConstClass::NORMAL_DIFFICULTY, 0);
    TGlobalClass::newGame = false;
    TGlobalClass::loadGame = false;
    gs().bonusLevel = true;
    enterPlay();
    ASSERT_TRUE(gs().bonusLevel);
    auto* classic = roundAs<HOClassClassic>();
    ASSERT_NE(classic, nullptr);
    ASSERT_EQ(classic->listWells.size(), 1u);
    EXPECT_FLOAT_EQ(classic->listWells[0]->y(), 150.0f);
}
