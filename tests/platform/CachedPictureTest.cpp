// Containers that keep their picture: they draw exactly as their children would, and draw that
// picture anew only after a child changed or the container was scaled, once that stood still for
// a frame. Moved by whole pixels, a container kept whole shows another part of the same picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/FrameWake.h"
#include "platform/display/Image.h"
#include "platform/display/PictureJob.h"
#include "platform/display/Stage.h"
#include "platform/display/TextureData.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

TexturePtr pattern(int w, int h, bool opaque) {
    auto b = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = opaque ? 255u : static_cast<uint32_t>(64 + (x * 191) / std::max(1, w - 1));
            b->setPixel32(x, y, (a << 24) | (static_cast<uint32_t>(x * 3 % 256) << 16) | (static_cast<uint32_t>(y * 11 % 256) << 8) |
                                    static_cast<uint32_t>((x + y) & 0xFF));
        }
    return Texture::fromBitmap(b);
}

ImagePtr image(TexturePtr t, float x, float y) {
    auto i = std::make_shared<Image>(std::move(t));
    i->setPosition(x, y);
    return i;
}

class CachedPictureTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        stage().addChild(std::make_shared<Quad>(1024.0f, 600.0f, 0x102030));
        scene = std::make_shared<Sprite>();
        scene->setPosition(200, 0);
        scene->addChild(image(pattern(824, 600, true), 0, 0));  // the opaque picture under it all
        item = image(pattern(60, 40, false), 100, 120);
        scene->addChild(item);
        auto turned = image(pattern(50, 50, false), 400, 300);
        turned->setRotation(20);
        scene->addChild(turned);
        stage().addChild(scene);
        sibling = std::make_shared<Quad>(40.0f, 40.0f, 0xFFFFFF);
        stage().addChild(sibling);
    }

    // The stage as its children draw it without any kept picture.
    std::vector<uint32_t> drawnDirectly(DisplayObjectContainer& c) {
        const bool whole = c.cachesAsPicture();
        const DisplayObject* through = c.cachedThrough();
        c.setCacheAsPicture(false);
        c.setCachedThrough(nullptr);
        std::vector<uint32_t> px = pixels();
        c.setCacheAsPicture(whole);
        c.setCachedThrough(through);
        return px;
    }
    // Frames on the window, and how many kept pictures they made.
    int picturesMadeWindow(int frames) {
        const int before = app().cachedPicturesDrawn();
        stepFrames(frames);
        return app().cachedPicturesDrawn() - before;
    }
    // Draws the stage and reports how many kept pictures were made for it.
    int picturesMadeDrawing(std::vector<uint32_t>* out = nullptr) {
        const int before = app().cachedPicturesDrawn();
        std::vector<uint32_t> px = pixels();
        if (out) *out = std::move(px);
        return app().cachedPicturesDrawn() - before;
    }

    // The frame of a change draws the children as usual; the next one, with nothing changed,
    // makes the picture `made` times; both show what the children draw (but for a zoomed scene
    // that zoomed or changed, which draws quickly at first: `exactAtOnce` false).
    void expectKeptAfterAStillFrame(DisplayObjectContainer& c, int made, bool exactAtOnce = true) {
        std::vector<uint32_t> px;
        EXPECT_EQ(picturesMadeDrawing(&px), 0) << "the frame of the change";
        if (exactAtOnce) {
            EXPECT_TRUE(px == drawnDirectly(c));
        }
        EXPECT_EQ(picturesMadeDrawing(&px), made) << "the frame after";
        EXPECT_TRUE(px == drawnDirectly(c));
    }

    SpritePtr scene;
    ImagePtr item;
    QuadPtr sibling;
};

}  // namespace

TEST_F(CachedPictureTest, ASceneDrawsAsItsChildrenAndAnewOnlyWhenTheyChangeOrItZooms) {
    scene->setCacheAsPicture(true);
    const struct Step {
        const char* what;
        std::function<void()> change;
        int picturesMade;
        bool exactAtOnce = true;
    } steps[] = {
        {"first frame", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"a sibling moved", [&] { sibling->setPosition(500, 500); }, 0},
        {"its clip moved", [&] { scene->setClipRect(Rect{50, 50, 300, 300}); }, 0},
        {"its clip moved again", [&] { scene->setClipX(120); }, 0},
        {"a child moved", [&] { item->setX(140.5f); }, 1},
        {"a child faded", [&] { item->setAlpha(0.4f); }, 1},
        {"a child added", [&] { scene->addChild(image(pattern(30, 30, false), 300, 40)); }, 1},
        {"a child mirrored", [&] { item->setScaleX(-1); }, 1},
        {"it moved by whole pixels", [&] { scene->setX(180); }, 0},
        {"it zoomed", [&] {
             scene->setClipRect(std::nullopt);
             scene->setScale(1.6f);
         }, 1, false},
        // The picture holds the whole zoomed scene, so a pan shows what lay off the target
        // when it was made.
        {"it moved by whole pixels, zoomed", [&] { scene->setPosition(-261, -137); }, 0},
        {"a child changed, zoomed", [&] { item->setAlpha(1); }, 1, false},
        {"it zoomed to where its corner lies between pixels", [&] {
             scene->setScale(1.37f);
             scene->setPosition(-100.5f, -70.25f);
         }, 1, false},
        {"it moved by whole pixels from there", [&] { scene->setPosition(-350.5f, -1.25f); }, 0},
        {"it moved by whole pixels with its corner on the target", [&] { scene->setPosition(99.5f, 10.75f); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        expectKeptAfterAStillFrame(*scene, s.picturesMade, s.exactAtOnce);
    }
}

TEST_F(CachedPictureTest, AZoomedSceneMovedByPartOfAPixelShowsTheNearestCopyUntilItStops) {
    scene->setCacheAsPicture(true);
    scene->setScale(1.6f);
    picturesMadeDrawing();
    ASSERT_EQ(picturesMadeDrawing(), 1);
    scene->setX(150.4f);  // 49.6 pixels to the left
    std::vector<uint32_t> moving, px;
    EXPECT_EQ(picturesMadeDrawing(&moving), 0);
    scene->setX(150);
    EXPECT_TRUE(moving == drawnDirectly(*scene)) << "placed at the nearest whole pixel";
    scene->setX(150.4f);
    EXPECT_EQ(picturesMadeDrawing(&px), 1) << "stood still: made where it is";
    EXPECT_TRUE(px == drawnDirectly(*scene));
}

TEST_F(CachedPictureTest, AZoomsPictureDrawnMeanwhileIsShownOnlyIfTheSceneStayedAsItWas) {
    // The picture of a new zoom is drawn off the main thread; the frames go on meanwhile.
    struct Waiting {
        Waiting() { App::finishPicturesInFrame(false); }
        ~Waiting() { App::finishPicturesInFrame(true); }
    } waiting;
    scene->removeChildAt(2);  // a turned picture is drawn by the renderer alone
    scene->setCacheAsPicture(true);
    picturesMadeWindow(1);
    scene->setScale(1.6f);
    stepFrames(2);  // the zoom, then the frame that starts its picture: both drawn quickly
    const std::vector<uint32_t> quick = app().readWindowPixels();
    EXPECT_FALSE(quick == drawnDirectly(*scene)) << "drawn quickly, unfiltered";
    // The scene changes before the picture is shown: that picture is never shown.
    item->setX(133);
    const int made = app().cachedPicturesDrawn();
    App::finishPicturesInFrame(true);
    for (int i = 0; i < 3; ++i) {
        stepFrames();
        EXPECT_TRUE(app().readWindowPixels() == drawnDirectly(*scene)) << "frame " << i;
    }
    EXPECT_EQ(app().cachedPicturesDrawn(), made + 1) << "the scene as it is now, once";
}

TEST_F(CachedPictureTest, AZoomsPictureGoesUpWhereItShowsFirstAndTheRestInTheFramesAfter) {
    scene->removeChildAt(2);  // a turned picture is drawn by the renderer alone
    scene->setCacheAsPicture(true);
    scene->setLargestZoom(2);
    stepFrames(60);  // kept at 1, with the tiles of its largest zoom made ahead meanwhile
    struct Waiting {
        Waiting() { App::finishPicturesInFrame(false); }
        ~Waiting() { App::finishPicturesInFrame(true); }
    } waiting;
    scene->setScale(2);
    stepFrames(2);  // the zoom, then the frame that starts its picture
    PictureJob::finishAll();
    const int made = app().cachedPicturesDrawn();
    const uint64_t before = TextureData::made().pixelsPut;
    stepFrames();
    EXPECT_EQ(app().cachedPicturesDrawn(), made + 1);
    const uint64_t whole = 1648 * 1200;  // the scene's 824 x 600 zoomed
    EXPECT_LT(TextureData::made().pixelsPut - before, whole / 2) << "the frame that shows the picture put up all of it";
    EXPECT_TRUE(app().readWindowPixels() == drawnDirectly(*scene));
    // A pan at once to a part that did not show: it goes up in the pan's frame.
    scene->setPosition(-600, -400);
    stepFrames();
    EXPECT_TRUE(app().readWindowPixels() == drawnDirectly(*scene));
    // The rest in the frames after, each pixel once; then the loop may sleep.
    for (int i = 0; i < 10 && app().frameDueIn() == 0; ++i) stepFrames();
    EXPECT_EQ(TextureData::made().pixelsPut - before, whole);
    EXPECT_EQ(app().frameDueIn(), NO_FRAME_DUE);
    EXPECT_EQ(app().cachedPicturesDrawn(), made + 1);
}

TEST_F(CachedPictureTest, WhatDoesNotCoverItsBoundsOrIsFadedIsDrawnAsUsual) {
    auto loose = std::make_shared<Sprite>();  // no opaque picture beneath: kept as a picture it would differ
    loose->addChild(image(pattern(100, 80, false), 600, 400));
    loose->addChild(image(pattern(60, 60, false), 650, 450));
    loose->setCacheAsPicture(true);
    stage().addChild(loose);
    scene->setCacheAsPicture(true);
    scene->setAlpha(0.6f);
    std::vector<uint32_t> px;
    picturesMadeDrawing(&px);
    EXPECT_TRUE(px == drawnDirectly(*loose));
    EXPECT_TRUE(px == drawnDirectly(*scene));
    EXPECT_EQ(picturesMadeDrawing(), 0);  // tried once, not again while nothing changes
}

TEST_F(CachedPictureTest, TheScreenUnderADialogIsKeptUpToItsDimBackdrop) {
    // The game's one layer, the first thing on the screen: the screen (a HUD beside the scene),
    // the backdrop, the dialog.
    auto layer = std::make_shared<Sprite>();
    stage().removeChildren();
    layer->addChild(scene);
    layer->addChild(image(pattern(200, 600, false), 0, 0));
    auto dim = std::make_shared<Quad>(1024.0f, 600.0f, 0x000000);
    dim->setAlpha(0.8f);
    layer->addChild(dim);
    auto panel = image(pattern(300, 200, false), 360, 200);
    layer->addChild(panel);
    stage().addChild(layer);
    stage().addChild(sibling);
    layer->setCachedThrough(dim.get());
    const struct Step {
        const char* what;
        std::function<void()> change;
        int picturesMade;
    } steps[] = {
        {"dialog opened", [] {}, 1},
        {"the dialog changed", [&] { panel->setY(180); }, 0},
        {"the screen changed beneath", [&] { item->setY(200); }, 1},
        {"the backdrop went lighter", [&] { dim->setAlpha(0.5f); }, 1},
        {"the dialog moved under the backdrop", [&] { layer->setChildIndex(panel.get(), 1); }, 1},
        {"something above the layer changed", [&] { sibling->setX(700); }, 0},
        {"the backdrop hidden", [&] { dim->setVisible(false); }, 0},
        {"the screen changed with no backdrop", [&] { item->setY(260); }, 0},
        {"the backdrop shown again", [&] { dim->setVisible(true); }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        expectKeptAfterAStillFrame(*layer, s.picturesMade);
    }
    // A light pulsing beneath the backdrop changes every frame: no picture is made for it.
    for (int i = 0; i < 4; ++i) {
        item->setAlpha(0.9f - 0.1f * static_cast<float>(i));
        std::vector<uint32_t> px;
        EXPECT_EQ(picturesMadeDrawing(&px), 0);
        EXPECT_TRUE(px == drawnDirectly(*layer));
    }
    dim->removeFromParent();  // the dialog closed: nothing is kept any more
    EXPECT_EQ(layer->cachedThrough(), nullptr);
    EXPECT_EQ(picturesMadeDrawing(), 0);
}

TEST_F(CachedPictureTest, AKeptSceneInsideAKeptScreenDrawsAsItsChildren) {
    // The zoomed scene keeps its picture, and so does the screen around it under a dialog.
    auto layer = std::make_shared<Sprite>();
    stage().removeChildren();
    layer->addChild(scene);
    auto dim = std::make_shared<Quad>(1024.0f, 600.0f, 0x000000);
    dim->setAlpha(0.7f);
    layer->addChild(dim);
    layer->addChild(image(pattern(300, 200, false), 360, 200));
    stage().addChild(layer);
    scene->setCacheAsPicture(true);
    scene->setScale(1.4f);
    layer->setCachedThrough(dim.get());
    const std::function<void()> changes[] = {
        [] {}, [&] { item->setX(170); }, [&] { dim->setAlpha(0.4f); }, [&] { scene->setX(150); }, [] {},
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        std::vector<uint32_t> cached;
        picturesMadeDrawing(&cached);
        layer->setCachedThrough(nullptr);
        scene->setCacheAsPicture(false);
        EXPECT_TRUE(cached == pixels());
        scene->setCacheAsPicture(true);
        layer->setCachedThrough(dim.get());
    }
}
