// The Night darkness: an overlay on a bare stage (where the light's hole falls and how it is
// drawn), then a booted Night level (the hole follows the finger, the zoom and the hint, and
// leaving the level takes the darkness away).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "HOClass.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "PlaySupport.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "support/HeadlessApp.h"
#include "utilities/Spotlight.h"
#include "vorn/Global.h"

using platform::TouchPhase;
using utilities::Spotlight;

namespace {

int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// True when every colour channel of `dark` is a fifth of `lit` (black at 0.8 over the scene).
bool isFifth(uint32_t dark, uint32_t lit) {
    for (int s : {16, 8, 0})
        if (std::abs(channel(dark, s) - std::lround(channel(lit, s) * 0.2)) > 3) return false;
    return true;
}

// ---- the overlay on a bare stage --------------------------------------------------------------

class SpotlightStageTest : public testsupport::HeadlessAppTest {
protected:
    static constexpr uint32_t WHITE = 0xFFFFFFFFu;
    static constexpr uint32_t DIM = 0xFF333333u;  // white under black at 0.8

    void SetUp() override {
        HeadlessAppTest::SetUp();
        Spotlight::resetForTests();
        stage().addChild(std::make_shared<platform::Quad>(1024.0f, 600.0f, 0xFFFFFF));
        spot = std::make_shared<Spotlight>(824.0f, 600.0f);
        spot->create(0.8f, 0x000000);
        spot->setPosition(204, 0);
        stage().addChild(spot);
        spot->updateSpot(412, 300, 200, 200);
    }
    void TearDown() override {
        Spotlight::resetForTests();
        HeadlessAppTest::TearDown();
    }
    bool lit(float x, float y) { return pixel(static_cast<int>(x), static_cast<int>(y)) == WHITE; }
    bool dim(float x, float y) {
        const uint32_t p = pixel(static_cast<int>(x), static_cast<int>(y));
        const bool ok = isFifth(p, WHITE) && std::abs(channel(p, 16) - channel(DIM, 16)) <= 1;
        if (!ok) ADD_FAILURE() << std::hex << "pixel at " << std::dec << x << "," << y << std::hex << ": " << p;
        return ok;
    }

    std::shared_ptr<Spotlight> spot;
};

TEST_F(SpotlightStageTest, KeepsTheLightAtHalfScaleAndTakesNoTouch) {
    EXPECT_FLOAT_EQ(spot->scaleX(), 2);
    EXPECT_FLOAT_EQ(spot->scaleY(), 2);
    EXPECT_FLOAT_EQ(spot->width(), 824);
    EXPECT_FLOAT_EQ(spot->height(), 600);
    EXPECT_FALSE(spot->touchable());
    EXPECT_NE(app().objectAt(700, 100), spot.get());
    EXPECT_EQ(spot->mSpot->blendMode(), platform::BlendMode::ERASE);
    // The oval is half the light's size on screen, centred on its position.
    EXPECT_FLOAT_EQ(spot->mSpot->x(), 206);
    EXPECT_FLOAT_EQ(spot->mSpot->y(), 150);
    EXPECT_FLOAT_EQ(spot->mSpot->width(), 100);
    EXPECT_FLOAT_EQ(spot->mSpot->height(), 100);
    // The light's own picture is made at its size on screen.
    EXPECT_EQ(spot->mBuffer->rootBitmap()->width(), 200);
    EXPECT_EQ(spot->mBuffer->rootBitmap()->height(), 200);
}

TEST_F(SpotlightStageTest, TheSceneShowsAtAFifthOutsideTheHoleAndFullyInIt) {
    // The hole is centred on overlay (412, 300), stage (616, 300), 200 across.
    EXPECT_TRUE(lit(616, 300));
    EXPECT_TRUE(lit(616 + 60, 300));
    EXPECT_TRUE(lit(616, 300 - 60));
    EXPECT_TRUE(dim(616 + 110, 300));
    EXPECT_TRUE(dim(616, 300 + 110));
    EXPECT_TRUE(dim(300, 50));
    EXPECT_TRUE(dim(1020, 590));
    // The soft rim lets part of the light through.
    const int rim = channel(pixel(616 + 90, 300), 16);
    EXPECT_GT(rim, 0x33);
    EXPECT_LT(rim, 0xFF);
    // Left of the overlay the stage is not darkened at all.
    EXPECT_TRUE(lit(150, 300));
}

// The darkness as it was first drawn: a half-size buffer holding the dark layer with the oval
// erased from it, shown at twice its size. The overlay draws at full size; it must look the same.
TEST_F(SpotlightStageTest, LooksLikeTheHalfSizeBufferStretchedOverTheStage) {
    auto oval = platform::BitmapData::load(platform::AssetManager::resolve(Spotlight::OVAL_IMG_CLS));
    ASSERT_NE(oval, nullptr);
    auto ovalImage = std::make_shared<platform::Image>(platform::Texture::fromBitmap(oval, 1.0f, true));
    ovalImage->setPivotX(ovalImage->texture()->width() / 2);
    ovalImage->setPivotY(ovalImage->texture()->height() / 2);
    ovalImage->setBlendMode(platform::BlendMode::ERASE);
    platform::Quad layer(412, 300, 0x000000);
    auto buffer = platform::RenderTexture::create(412, 300);
    auto reference = std::make_shared<platform::Image>(buffer);
    reference->setPosition(204, 0);
    reference->setScale(2);
    stage().addChild(reference);

    struct Case {
        float x, y, size;
    };
    for (const Case& c : {Case{412, 300, 200}, Case{130.5f, 77, 200}, Case{700, 520, 400}, Case{-30, 300, 200},
                          Case{600, 250, 287}}) {
        spot->updateSpot(c.x, c.y, c.size, c.size);
        ovalImage->setPosition(c.x / 2, c.y / 2);
        ovalImage->setWidth(c.size / 2);
        ovalImage->setHeight(c.size / 2);
        buffer->clear();
        buffer->drawBundled([&] {
            buffer->draw(layer, 0.8f);
            buffer->draw(*ovalImage);
        });
        spot->setVisible(true);
        reference->setVisible(false);
        const std::vector<uint32_t> drawn = pixels();
        spot->setVisible(false);
        reference->setVisible(true);
        const std::vector<uint32_t> expected = pixels();
        reference->setVisible(false);
        spot->setVisible(true);
        // Away from the soft rim the two agree but for rounding; on the rim the oval is
        // sampled a little differently.
        int worst = 0, offRim = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1024; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 1024 + x;
                const int d = std::abs(channel(drawn[i], 8) - channel(expected[i], 8));
                worst = std::max(worst, d);
                const float r = std::hypot(x - (204 + c.x), y - c.y) / (c.size / 2);
                if (d > 2 && (r < 0.5f || r > 1.05f)) ++offRim;
            }
        EXPECT_LE(worst, 16) << c.x << "," << c.y << " size " << c.size;
        EXPECT_EQ(offRim, 0) << c.x << "," << c.y << " size " << c.size;
    }
}

TEST_F(SpotlightStageTest, TheHoleFollowsEveryMoveAndResize) {
    struct Case {
        float x, y, w, h;        // the call
        float cx, cy;            // expected stage centre
        float opaque, outside;   // a radius inside the opaque part, one outside the hole
    };
    const Case cases[] = {
        {200, 200, 0, 0, 404, 200, 60, 110},      // no size: keeps 200 x 200
        {600, 400, 400, 400, 804, 400, 130, 210},  // zoom 2: 400 x 400
        {300, 260, 0, 0, 504, 260, 130, 210},     // and that size stays
        {412, 300, 200, 200, 616, 300, 60, 110},
    };
    float oldX = 616, oldY = 300;
    for (const auto& c : cases) {
        spot->updateSpot(c.x, c.y, c.w, c.h);
        EXPECT_TRUE(lit(c.cx, c.cy)) << c.x;
        EXPECT_TRUE(lit(c.cx + c.opaque, c.cy)) << c.x;
        EXPECT_TRUE(lit(c.cx, c.cy - c.opaque)) << c.x;
        EXPECT_TRUE(dim(c.cx + c.outside, c.cy)) << c.x;
        EXPECT_TRUE(dim(c.cx - c.outside, c.cy)) << c.x;
        if (std::hypot(oldX - c.cx, oldY - c.cy) > 250) {
            EXPECT_TRUE(dim(oldX, oldY)) << "old hole stays at " << c.x;
        }
        oldX = c.cx;
        oldY = c.cy;
    }
    spot->updateSpot(600, 400, 400, 400);
    // A 400 x 400 light: the oval at half that size, the light's picture at the full size.
    EXPECT_FLOAT_EQ(spot->mSpot->width(), 200);
    EXPECT_FLOAT_EQ(spot->mSpot->height(), 200);
    EXPECT_EQ(spot->mBuffer->rootBitmap()->width(), 400);
}

TEST_F(SpotlightStageTest, AHoleBeyondTheEdgeClearsOnlyWhatLiesInside) {
    spot->updateSpot(0, 300, 200, 200);
    EXPECT_TRUE(lit(204 + 2, 300));
    EXPECT_TRUE(lit(204 + 20, 300));
    EXPECT_TRUE(dim(204 + 150, 300));
    EXPECT_TRUE(dim(204 + 2, 100));
    EXPECT_TRUE(lit(190, 300));  // nothing spills left of the overlay
    EXPECT_TRUE(lit(150, 300));

    spot->updateSpot(824, 600, 200, 200);  // the bottom-right corner
    EXPECT_TRUE(lit(1023, 599));
    EXPECT_TRUE(lit(1020, 595));
    EXPECT_TRUE(dim(1020, 400));
    EXPECT_TRUE(dim(204 + 2, 300));  // the earlier hole is gone

    spot->updateSpot(2000, -500, 200, 200);  // wholly outside: all dark
    EXPECT_TRUE(dim(204, 0));
    EXPECT_TRUE(dim(1023, 0));
    EXPECT_TRUE(dim(1023, 599));
    EXPECT_TRUE(dim(204, 599));
}

TEST_F(SpotlightStageTest, OnlyANewSizeMakesANewPictureAndSizesUsedLastAreKept) {
    const int before = spot->redrawCount();
    const auto first = spot->mBuffer;
    spot->updateSpot(412, 300, 200, 200);
    spot->updateSpot(412, 300);
    spot->updateSpot(413, 300);  // a move places the same picture again
    stepFrames(5);
    EXPECT_EQ(spot->redrawCount(), before);
    EXPECT_EQ(spot->mBuffer, first);
    spot->updateSpot(413, 300, 220, 0);
    EXPECT_EQ(spot->redrawCount(), before + 1);
    EXPECT_FLOAT_EQ(spot->mSpot->width(), 110);
    EXPECT_FLOAT_EQ(spot->mSpot->height(), 100);
    EXPECT_EQ(spot->mBuffer->rootBitmap()->width(), 220);
    EXPECT_EQ(spot->mBuffer->rootBitmap()->height(), 200);
    // Back to the first size: its picture comes back, not a new one.
    spot->updateSpot(413, 300, 200, 200);
    EXPECT_EQ(spot->mBuffer, first);

    // The next level's overlay starts from the same picture.
    auto next = std::make_shared<Spotlight>(824.0f, 600.0f);
    next->create(0.8f, 0x000000);
    next->updateSpot(412, 300, 200, 200);
    EXPECT_EQ(next->mBuffer, first);
}

TEST_F(SpotlightStageTest, PicturesPreparedAheadAreTheOnesAnOverlayMakesAndSpareItTheWork) {
    // The fixture's overlay made its pictures itself: the oval at its own size, then the light.
    EXPECT_EQ(Spotlight::picturesMadeHere(), 2);
    const std::vector<uint32_t> light = spot->mBuffer->rootBitmap()->pixels();
    Spotlight::resetForTests();
    Spotlight::prepare(0.8f, 0x000000, 200, 200);
    auto next = std::make_shared<Spotlight>(824.0f, 600.0f);
    next->create(0.8f, 0x000000);
    next->updateSpot(412, 300, 200, 200);
    EXPECT_EQ(Spotlight::picturesMadeHere(), 0);
    EXPECT_TRUE(next->mBuffer->rootBitmap()->pixels() == light);
    // A darkness of another colour was not prepared: its light is made as it is asked for.
    auto grey = std::make_shared<Spotlight>(824.0f, 600.0f);
    grey->create(0.8f, 0x333333);
    EXPECT_EQ(Spotlight::picturesMadeHere(), 1);
}

TEST_F(SpotlightStageTest, TheDefaultDarknessIsDarkGreyAtSevenTenths) {
    auto grey = std::make_shared<Spotlight>(600.0f, 600.0f);
    grey->create();
    EXPECT_FLOAT_EQ(grey->mAlpha, 0.7f);
    EXPECT_EQ(grey->mOverlay->color(), 0x333333u);
    // The first light is the oval at its own size, at the middle: clear in its middle, the dark
    // layer in the corners of its picture.
    const auto& light = *grey->mBuffer->rootBitmap();
    const int w = static_cast<int>(grey->mSpot->texture()->width()) * 2;
    ASSERT_EQ(light.width(), w);
    EXPECT_EQ(light.getPixel32(w / 2, w / 2) >> 24, 0u);
    EXPECT_EQ(light.getPixel32(w / 2 + 160, w / 2) >> 24, 0u);
    EXPECT_EQ(light.getPixel32(0, 0), 0xB3333333u) << std::hex << light.getPixel32(0, 0);
    EXPECT_FLOAT_EQ(grey->mSpot->x(), 150);
    EXPECT_FLOAT_EQ(grey->mSpot->y(), 150);
}

TEST_F(SpotlightStageTest, DisposeReleasesTheLightAndTheOval) {
    std::weak_ptr<platform::Texture> oval = spot->mSpot->texture();
    spot->removeFromParent(true);
    EXPECT_TRUE(spot->isDisposed());
    EXPECT_EQ(spot->mBuffer, nullptr);
    EXPECT_EQ(spot->mSpot, nullptr);
    EXPECT_EQ(spot->texture(), nullptr);
    spot->updateSpot(100, 100, 200, 200);  // harmless once disposed
    spot->dispose();
    EXPECT_TRUE(oval.expired());
    EXPECT_TRUE(lit(616 + 200, 300));
    EXPECT_TRUE(lit(616, 300));
}

// ---- a Night level ----------------------------------------------------------------------------

class NightLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(playsupport::bootIntoExtrasGame(h, ConstClass::NIGHT_MODE, ConstClass::NIGHT_MODE));
    }
    void TearDown() override { h.reset(); }

    GameScreen& gs() { return *h->global().gameScreen; }
    Spotlight* spot() { return gs()._HOClass ? gs()._HOClass->spotFx.get() : nullptr; }
    void touch(TouchPhase phase, float x, float y, int id = 0) {
        platform::App::instance().injectTouch(id, phase, x, y);
        h->step();
    }
    // The scene as it is drawn with and without the darkness.
    void capture() {
        dark = platform::App::instance().readStagePixels();
        spot()->setVisible(false);
        bright = platform::App::instance().readStagePixels();
        spot()->setVisible(true);
    }
    uint32_t at(const std::vector<uint32_t>& px, float x, float y) {
        return px[static_cast<std::size_t>(std::lround(y)) * 1024 + static_cast<std::size_t>(std::lround(x))];
    }
    // The light's centre on the stage lies where the darkened and the plain scene agree, and a
    // point well outside it shows the scene at a fifth.
    void expectHoleAt(float cx, float cy, float radius) {
        capture();
        for (auto [dx, dy] : {std::pair{0.0f, 0.0f}, {radius * 0.5f, 0.0f}, {0.0f, -radius * 0.5f}})
            EXPECT_EQ(at(dark, cx + dx, cy + dy), at(bright, cx + dx, cy + dy)) << cx + dx << "," << cy + dy;
        int checked = 0;
        for (float x = 240; x < 1020; x += 37)
            for (float y = 10; y < 595; y += 41) {
                if (std::hypot(x - cx, y - cy) < radius * 1.1f) continue;
                const uint32_t b = at(bright, x, y);
                if (b == 0xFF000000u) continue;
                ++checked;
                EXPECT_TRUE(isFifth(at(dark, x, y), b)) << x << "," << y << std::hex << " " << at(dark, x, y) << " " << b;
            }
        EXPECT_GT(checked, 50);
    }

    std::unique_ptr<GameHarness> h;
    std::vector<uint32_t> dark, bright;
};

TEST_F(NightLevelTest, TheSceneIsDarkButForTheLightThatFollowsTheFinger) {
    ASSERT_NE(spot(), nullptr);
    EXPECT_EQ(spot()->parent(), h->global()._gameS.get());
    EXPECT_FLOAT_EQ(spot()->x(), 204);
    EXPECT_FLOAT_EQ(spot()->y(), 0);
    // Above the scene and the find list, below the HUD buttons and the dialogs.
    auto* layer = h->global()._gameS.get();
    EXPECT_GT(layer->getChildIndex(spot()), layer->getChildIndex(gs().zoomContainer.get()));
    EXPECT_GT(layer->getChildIndex(spot()), layer->getChildIndex(gs()._HOClass->itemDisplayUIAr.back().get()));
    EXPECT_LT(layer->getChildIndex(spot()), layer->getChildIndex(TGlobalClass::_windowDisplay->_blackScreen.get()));
    expectHoleAt(616, 300, 100);

    // One finger drags: the light sits 20 pixels left of it, 200 across at zoom 1.
    touch(TouchPhase::BEGAN, 700, 300);
    touch(TouchPhase::MOVED, 760, 250);
    touch(TouchPhase::MOVED, 880, 150);
    EXPECT_FLOAT_EQ(spot()->mSpot->x() * 2, 880 - 224);
    EXPECT_FLOAT_EQ(spot()->mSpot->y() * 2, 150);
    expectHoleAt(860, 150, 100);
    touch(TouchPhase::ENDED, 880, 150);
    EXPECT_TRUE(gs().touchDragged);

    // A pinch keeps the light where it is and grows it with the zoom.
    touch(TouchPhase::BEGAN, 500, 300, 0);
    touch(TouchPhase::BEGAN, 700, 300, 1);
    platform::App::instance().injectTouch(0, TouchPhase::MOVED, 400, 300);
    platform::App::instance().injectTouch(1, TouchPhase::MOVED, 800, 300);
    h->step();
    const float zoom = gs().zoomContainer->scaleX();
    EXPECT_GT(zoom, 1.5f);
    EXPECT_FLOAT_EQ(spot()->mSpot->x() * 2, 880 - 224);
    EXPECT_FLOAT_EQ(spot()->mSpot->y() * 2, 150);
    EXPECT_NEAR(spot()->mSpot->width(), 100 * zoom, 0.01);
    EXPECT_NEAR(spot()->mSpot->height(), 100 * zoom, 0.01);
    platform::App::instance().injectTouch(0, TouchPhase::ENDED, 400, 300);
    platform::App::instance().injectTouch(1, TouchPhase::ENDED, 800, 300);
    h->step();
}

TEST_F(NightLevelTest, APinchDrawsTheLastLightStretchedAndTheExactOneOnceMade) {
    // A pinch gives the light a new size every frame; made in the frame, its picture costs more
    // than the zoom's own draw. Meanwhile the frames go on without waiting for it.
    struct Waiting {
        Waiting() { platform::App::finishPicturesInFrame(false); }
        ~Waiting() { platform::App::finishPicturesInFrame(true); }
    } waiting;
    ASSERT_NE(spot(), nullptr);
    const int made = Spotlight::picturesMadeHere();
    const auto first = spot()->mBuffer;
    auto& app = platform::App::instance();
    touch(TouchPhase::BEGAN, 560, 300, 0);
    touch(TouchPhase::BEGAN, 660, 300, 1);
    for (int i = 1; i <= 6; ++i) {
        app.injectTouch(0, TouchPhase::MOVED, 560 - 12.0f * static_cast<float>(i), 300);
        app.injectTouch(1, TouchPhase::MOVED, 660 + 12.0f * static_cast<float>(i), 300);
        h->step();
    }
    const float zoom = gs().zoomContainer->scaleX();
    ASSERT_GT(zoom, 1.5f);
    EXPECT_EQ(Spotlight::picturesMadeHere(), made) << "a light picture was made in a frame of the pinch";
    EXPECT_NEAR(spot()->mSpot->width() * 2, 200 * zoom, 0.01);
    app.injectTouch(0, TouchPhase::ENDED, 488, 300);
    app.injectTouch(1, TouchPhase::ENDED, 732, 300);
    h->step();
    // Stretched or exact, the hole has the zoom's size.
    expectHoleAt(616, 300, 100 * zoom);

    // Once made, the exact picture shows: the frame is the one a picture made in the frame gives.
    platform::App::finishPicturesInFrame(true);
    h->step();
    const int side = static_cast<int>(std::lround(200 * zoom));
    ASSERT_NE(spot()->mBuffer, first);
    EXPECT_EQ(spot()->mBuffer->rootBitmap()->width(), side);
    EXPECT_EQ(spot()->mBuffer->rootBitmap()->height(), side);
    const std::vector<uint32_t> settled = app.readWindowPixels();
    Spotlight::resetForTests();
    spot()->updateSpot(412, 300, 200, 200);
    spot()->updateSpot(412, 300, static_cast<float>(side), static_cast<float>(side));
    EXPECT_EQ(Spotlight::picturesMadeHere(), 2);
    EXPECT_TRUE(app.readStagePixels() == settled);
}

TEST_F(NightLevelTest, TheLightsPicturesWereMadeWhileTheLevelLoaded) {
    // Made in the frame that builds the level they would make it stutter.
    ASSERT_NE(spot(), nullptr);
    EXPECT_EQ(Spotlight::picturesMadeHere(), 0);
    EXPECT_EQ(spot()->mBuffer->rootBitmap()->width(), 200);
}

TEST_F(NightLevelTest, TheHintPutsTheLightBesideTheHintedItem) {
    ASSERT_NE(spot(), nullptr);
    ASSERT_TRUE(gs().hasHint);
    touch(TouchPhase::BEGAN, 101.5f, 531);
    touch(TouchPhase::ENDED, 101.5f, 531);
    auto& round = *gs()._HOClass;
    ASSERT_NE(round.revealedItem, nullptr);
    ASSERT_FALSE(gs().hasHint);
    const auto& item = round.itemDisplayAr[round.revealedIdx];
    EXPECT_FLOAT_EQ(spot()->mSpot->x() * 2, item->x() - 224);
    EXPECT_FLOAT_EQ(spot()->mSpot->y() * 2, item->y());
    EXPECT_FLOAT_EQ(spot()->mSpot->width(), 100);
    EXPECT_FLOAT_EQ(spot()->mSpot->height(), 100);
}

TEST_F(NightLevelTest, LeavingTheLevelTakesTheDarknessAway) {
    std::weak_ptr<Spotlight> weak = gs()._HOClass->spotFx;
    ASSERT_FALSE(weak.expired());
    h->game().fadeToScreen(h->global()._mainMenuScreen);
    ASSERT_TRUE(h->settle());
    EXPECT_TRUE(weak.expired());
    for (int i = 0; i < h->global()._gameS->numChildren(); ++i)
        EXPECT_EQ(dynamic_cast<Spotlight*>(h->global()._gameS->getChildAt(i).get()), nullptr);

    // A Classic level has no darkness.
    TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
    TGlobalClass::HOMode = ConstClass::PICTURE_MODE;
    TGlobalClass::newGame = true;
    h->game().fadeToScreen(h->global().gameScreen);
    ASSERT_TRUE(h->settle());
    ASSERT_TRUE(gs()._HOClass);
    EXPECT_EQ(gs()._HOClass->spotFx, nullptr);
}

}  // namespace
