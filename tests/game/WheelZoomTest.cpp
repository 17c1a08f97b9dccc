// The mouse wheel zooms the play screen's scene the way a pinch does, and is never a tap.
#include <gtest/gtest.h>

#include <memory>

#include "GameScreen.h"
#include "HOClass.h"
#include "PlaySupport.h"
#include "TGlobalClass.h"
#include "platform/app/App.h"
#include "support/GameHarness.h"

namespace {

// Each test boots its own harness into a Classic arcade round, sends wheel notches through the App
// at a chosen stage point, then reads the zoom container's scale. The round's miss count and an
// item's found flag show whether the same input was also taken as a click.
class WheelZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<GameHarness>();
        ASSERT_TRUE(playsupport::bootWithProfile(*h));
        TGlobalClass::arcadeMode = true;
        TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
        TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        TGlobalClass::newGame = true;
        playsupport::enterPlay(*h);
        playsupport::closeDialog();
        h->step();
    }
    void TearDown() override { h.reset(); }

    GameScreen& gs() { return *h->global().gameScreen; }
    void wheel(platform::Point p, int notches) {
        platform::App::instance().injectWheel(p.x, p.y, notches);
        // Positive notches zoom in, negative ones out; the frames run here let the zoom show in
        // the scale before the caller reads it.
        h->step(4);
    }

    std::unique_ptr<GameHarness> h;
};

TEST_F(WheelZoomTest, WheelUpZoomsInAndWheelDownBackToOneWithoutAMiss) {
    ASSERT_TRUE(gs().zoomContainer);
    auto& zc = *gs().zoomContainer;
    ASSERT_FLOAT_EQ(zc.scaleX(), 1);
    auto bg = playsupport::backgroundPoint(gs());
    ASSERT_TRUE(bg);
    // Later counts are compared with this one, so the test does not rely on the round starting at
    // zero.
    const int misses = gs()._HOClass->missClickCount;

    wheel(*bg, 1);
    const float zoomed = zc.scaleX();
    EXPECT_GT(zoomed, 1.05f);
    EXPECT_FLOAT_EQ(zc.scaleY(), zoomed);
    wheel(*bg, 2);
    EXPECT_GT(zc.scaleX(), zoomed);
    EXPECT_LE(zc.scaleX(), 2);
    // The pinch's lift on the bare background is no miss.
    EXPECT_EQ(gs()._HOClass->missClickCount, misses);

    // Down steps back toward 1 and stops there.
    auto bg2 = playsupport::backgroundPoint(gs());
    // The zoom has changed what lies where on the stage, so a bare spot is looked up again instead
    // of reusing the first.
    ASSERT_TRUE(bg2);
    const float before = zc.scaleX();
    wheel(*bg2, -1);
    EXPECT_LT(zc.scaleX(), before);
    EXPECT_GE(zc.scaleX(), 1);
    // One and two notches up, then one down, leave two; six down overshoots that, so the scale
    // must stop at 1.
    wheel(*bg2, -6);
    h->step(6);
    EXPECT_NEAR(zc.scaleX(), 1, 1e-4);
    EXPECT_EQ(gs()._HOClass->missClickCount, misses);
}

TEST_F(WheelZoomTest, WheelOverAnItemZoomsButDoesNotFindIt) {
    auto& round = *gs()._HOClass;
    std::optional<platform::Point> at;
    int k = -1;
    for (auto& c : round.itemUIAr) {
        if (!c->displayed || c->itemIsFound) continue;
        // An item without a free point gives an empty optional, and the search goes on to the
        // next.
        if ((at = playsupport::pointOn(round, c->itemIdx))) {
            k = c->itemIdx;
            break;
        }
    }
    // Stops the test before an empty point is dereferenced or k, still -1, is used as an index.
    ASSERT_TRUE(at) << "no shown item with a free point";
    wheel(*at, 1);
    EXPECT_GT(gs().zoomContainer->scaleX(), 1.05f);
    EXPECT_FALSE(round.itemHOAr[k]->found);
}

}  // namespace
