/*
 * Builds small scenes on a stage of 1024 x 600, reads the drawn pixels back and compares them with
 * colours worked out by hand or by a second calculation. Pixels come as one array of rows 1024
 * wide, so the probe at x, y is element y * 1024 + x, and a value holds alpha in its top byte,
 * then red, green and blue. A snapshot does not follow later changes, so a test that moves
 * something reads the stage again. Where blending rounds, a small difference per channel is let
 * through.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/display/Filter.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/input/TouchEvent.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

constexpr uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;

TexturePtr solid(int w, int h, uint32_t argb) { return Texture::fromBitmap(std::make_shared<BitmapData>(w, h, argb)); }

QuadPtr quad(float x, float y, float w, float h, uint32_t rgb = 0xFFFFFF) {
    auto q = std::make_shared<Quad>(w, h, rgb);
    q->setPosition(x, y);
    return q;
}

// Compares the four bytes one by one, alpha included. They are made signed before subtracting,
// since unsigned 0x10 - 0x12 would wrap to a huge number. A difference equal to the tolerance
// still passes.
bool near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

class RenderTest : public testsupport::HeadlessAppTest {};

// The stage keeps its 1024 x 600 while the window has 800 x 480, so one window pixel is 1.28 stage
// units across and 1.25 down. As the factors differ, a mix-up of the axes shows.
class ScaledWindowTest : public testsupport::HeadlessAppTest {
protected:
    AppConfig appConfig() const override {
        AppConfig c = HeadlessAppTest::appConfig();
        c.windowWidth = 800;
        c.windowHeight = 480;
        return c;
    }
};

}  // namespace

TEST_F(RenderTest, ClipRectAndMaskLimitDrawing) {
    auto lens = std::make_shared<Sprite>();
    lens->setClipRect(Rect{100, 100, 50, 50});
    lens->addChild(quad(0, 0, 400, 400));
    stage().addChild(lens);
    auto gauge = std::make_shared<Sprite>();  // a fill shown only where its mask covers it
    gauge->setPosition(500, 0);
    gauge->addChild(quad(0, 0, 200, 40, 0xFF0000));
    // In the holder's coordinates the mask spans -120 to 80, on the stage 380 to 580. Where it
    // meets the fill, which runs from 500 to 700, columns 500 to 579 are left.
    auto mask = quad(-120, 0, 200, 40);
    gauge->setMask(mask);
    gauge->addChild(mask);  // a mask on the list shapes its holder but is not drawn
    stage().addChild(gauge);

    // Probes sit on either side of an edge: a clip 50 wide from 100 has 149 as its last column and
    // 150 as the first outside.
    struct Probe {
        int x, y;
        uint32_t expected;
    } before[] = {{100, 100, WHITE}, {149, 149, WHITE}, {99, 120, BLACK}, {150, 120, BLACK}, {120, 99, BLACK},
                  {500, 10, 0xFFFF0000}, {579, 10, 0xFFFF0000}, {580, 10, BLACK}};
    auto px = pixels();
    for (auto& p : before) EXPECT_EQ(px[p.y * 1024 + p.x], p.expected) << p.x << "," << p.y;

    lens->setClipX(300);  // the lens moves
    mask->setX(0);        // the gauge fills up
    px = pixels();
    EXPECT_EQ(px[120 * 1024 + 120], BLACK);
    EXPECT_EQ(px[120 * 1024 + 320], WHITE);
    EXPECT_EQ(px[10 * 1024 + 690], 0xFFFF0000u);
}

TEST_F(RenderTest, TintInvertAndRotationDraw) {
    auto red = solid(20, 20, 0xFFFF0000);
    auto filter = std::make_shared<ColorMatrixFilter>();
    filter->invert();
    // The fourth case fixes the order of the two effects. Red inverted is 00FFFF, and the tint
    // 00FF00 leaves 00FF00 of it; with the tint first, red would turn black and then invert to
    // white.
    struct Case {
        float x;
        uint32_t tint;
        bool invert;
        float rotation;
        uint32_t expected;
    } cases[] = {
        {0, 0xFFFFFF, false, 0, 0xFFFF0000},   // as it is
        {100, 0x000000, false, 0, BLACK},      // silhouette
        {200, 0xFFFFFF, true, 0, 0xFF00FFFF},  // negative
        {300, 0x00FF00, true, 0, 0xFF00FF00},  // negative, then tinted
        {420, 0xFFFFFF, false, 90, 0xFFFF0000},
    };
    for (auto& c : cases) {
        auto img = std::make_shared<Image>(red);
        img->setPosition(c.x, 0);
        img->setColor(c.tint);
        img->setRotation(c.rotation);
        if (c.invert) img->setFilter(filter);  // one filter shared by several images
        stage().addChild(img);
    }
    auto negative = std::make_shared<Sprite>();  // a filter on a container inverts its subtree
    negative->setFilter(filter);
    negative->addChild(quad(500, 0, 20, 20, 0xFF0000));
    stage().addChild(negative);
    auto px = pixels();
    EXPECT_EQ(px[10 * 1024 + 510], 0xFF00FFFFu);
    for (auto& c : cases) {
        // A quarter turn about the top left corner takes the 20 x 20 picture from columns 420 to
        // 440 over to 400 to 420, so it is probed at 410.
        int x = static_cast<int>(c.x) + (c.rotation == 90 ? -10 : 10);
        EXPECT_EQ(px[10 * 1024 + x], c.expected) << c.x;
    }
    EXPECT_EQ(px[10 * 1024 + 430], BLACK);  // the rotated image turned to the left of its origin
    stage().getChildAt(2)->setFilter(nullptr);
    EXPECT_EQ(pixel(210, 10), 0xFFFF0000u);
}

TEST_F(RenderTest, RenderTextureEraseCutsAHoleShapedByAlpha) {
    auto buffer = RenderTexture::create(100, 100);
    auto dark = quad(0, 0, 100, 100, 0x000000);
    auto spot = std::make_shared<Image>(solid(20, 20, 0xFFFFFFFF));
    spot->setPosition(40, 40);
    spot->setBlendMode(BlendMode::ERASE);
    // ERASE keeps the share of the destination that the source's alpha leaves. An alpha of 128
    // takes about half of 204, the 0.8 darkness, and leaves about 102, while the opaque spot
    // leaves 0.
    auto soft = std::make_shared<Image>(solid(10, 10, 0x80FFFFFF));  // half transparent edge
    soft->setPosition(0, 0);
    soft->setBlendMode(BlendMode::ERASE);
    // Without the clear, the second round would darken what the first had left: at 5, 5 the half
    // erased 102 would rise to 224 and end near 112.
    for (int round = 0; round < 2; ++round) {  // the content is replaced on every redraw
        buffer->clear();
        buffer->drawBundled([&] {
            buffer->draw(*dark, 0.8f);
            buffer->draw(*spot);
            buffer->draw(*soft);
        });
        spot->setX(60);
    }
    const BitmapData& bmp = *buffer->rootBitmap();
    EXPECT_EQ(bmp.getPixel32(65, 45) >> 24, 0u);      // the hole, where it was drawn last
    EXPECT_EQ(bmp.getPixel32(45, 45) >> 24, 204u);    // 0.8 dark, the old hole is gone
    EXPECT_NEAR(static_cast<int>(bmp.getPixel32(5, 5) >> 24), 102, 1);  // half erased

    // The buffer lies over a white square twice its size. Black at 0.8 leaves a fifth of the
    // white, 255 * 0.2 = 51 or 0x33, and 150, 150 is beyond the buffer.
    stage().addChild(quad(0, 0, 200, 200));
    stage().addChild(std::make_shared<Image>(buffer));
    EXPECT_EQ(pixel(65, 45), WHITE);
    EXPECT_TRUE(near(pixel(45, 45), 0xFF333333u)) << std::hex << pixel(45, 45);
    EXPECT_EQ(pixel(150, 150), WHITE);
}

TEST_F(ScaledWindowTest, StageStretchesOverTheWindowAndInputMapsBack) {
    EXPECT_EQ(stage().nativeWidth(), 800);
    Point p = app().nativeToStage(400, 240);
    EXPECT_FLOAT_EQ(p.x, 512);
    EXPECT_FLOAT_EQ(p.y, 300);
    auto target = quad(500, 290, 24, 20);
    stage().addChild(target);
    int touches = 0;
    Point where;
    target->addEventListener(TouchEvent::TOUCH, &touches, [&](Event& e) {
        auto* t = static_cast<TouchEvent&>(e).getTouch(target.get(), TouchPhase::BEGAN);
        if (!t) return;
        ++touches;
        where = {t->globalX, t->globalY};
    });
    // A real mouse press in window pixels goes the same way as an injected one.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 400;
    down.button.y = 240;
    // SDL copies the event into its queue, so the local may be copied and changed for the release
    // right after.
    SDL_PushEvent(&down);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&up);
    stepFrames(2);
    // 395 * 1.28 = 505.6 and 235 * 1.25 = 293.75, still inside the target. This has to come after
    // the mouse press, as where keeps just the latest touch.
    app().injectNativeTouch(3, TouchPhase::BEGAN, 395, 235);
    stepFrames();
    EXPECT_EQ(touches, 2);
    EXPECT_NEAR(where.x, 505.6, 0.01);
    EXPECT_NEAR(where.y, 293.75, 0.01);
    EXPECT_EQ(app().objectAt(512, 300), target.get());

    int resized = 0;
    stage().addEventListener(EventType::RESIZE, &resized, [&](Event&) { ++resized; });
    app().resizeWindow(1280, 720);
    stepFrames();
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(stage().nativeWidth(), 1280);
    EXPECT_FLOAT_EQ(app().nativeToStage(640, 360).x, 512);
}

TEST_F(RenderTest, ScreenshotIsWrittenAsPng) {
    stage().addChild(quad(10, 10, 50, 50, 0x00FF00));
    std::string path = screenshot("shot");
    ASSERT_FALSE(path.empty());
    auto bmp = BitmapData::load(path);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width(), 1024);
    EXPECT_EQ(bmp->getPixel32(20, 20), 0xFF00FF00u);
}

TEST_F(RenderTest, TexCoordsPickPartsOfThePicture) {
    auto bmp = std::make_shared<BitmapData>(20, 20, 0xFFFF0000);  // red top, green and blue bottom
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x) bmp->setPixel32(x, y, x < 10 ? 0xFF00FF00 : 0xFF0000FF);
    auto tex = Texture::fromBitmap(bmp);
    // The points belong to the corners top left, top right, bottom left and bottom right, in
    // fractions of the texture. Mirroring by scale and swapping the coordinates must look the
    // same.
    struct Case {
        std::array<Point, 4> uv;
        float scaleX;
        uint32_t left, right;  // probes in the image's left and right half
    } cases[] = {
        {{Point{0, 0}, Point{1, 0}, Point{0, 0.5f}, Point{1, 0.5f}}, 1, 0xFFFF0000, 0xFFFF0000},  // top half
        {{Point{0, 0.5f}, Point{1, 0.5f}, Point{0, 1}, Point{1, 1}}, 1, 0xFF00FF00, 0xFF0000FF},  // bottom half
        {{Point{0, 0.5f}, Point{1, 0.5f}, Point{0, 1}, Point{1, 1}}, -1, 0xFF0000FF, 0xFF00FF00},  // mirrored
        {{Point{1, 0.5f}, Point{0, 0.5f}, Point{1, 1}, Point{0, 1}}, 1, 0xFF0000FF, 0xFF00FF00},  // flipped by coordinates
    };
    float x = 0;
    for (auto& c : cases) {
        auto img = std::make_shared<Image>(tex);
        for (int v = 0; v < 4; ++v) img->setTexCoords(v, c.uv[v]);
        img->setSize(40, 40);
        img->setScaleX(c.scaleX);
        // A negative scale draws leftwards from the origin. The third image is placed at 140 and
        // so covers 100 to 139, inside its own slot of 50.
        img->setX(c.scaleX < 0 ? x + 40 : x);
        stage().addChild(img);
        x += 50;
    }
    auto px = pixels();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        int x0 = static_cast<int>(i) * 50;
        // Row 30 is in the lower half of the image. The whole texture would show green and blue
        // there, so the red of the first case proves the cut.
        EXPECT_EQ(px[30 * 1024 + x0 + 8], cases[i].left) << i;
        EXPECT_EQ(px[30 * 1024 + x0 + 32], cases[i].right) << i;
    }
}

// Large translucent rectangles are drawn from a picture of their colour: the same pixels as a
// blended fill (within rounding), over whatever lies beneath, wherever they fall.
TEST_F(RenderTest, TranslucentRectanglesBlendOverWhatLiesBeneath) {
    auto ramp = std::make_shared<BitmapData>(1024, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x)
            ramp->setPixel32(x, y, 0xFF000000u | (static_cast<uint32_t>(x / 4) << 16) | (static_cast<uint32_t>(y * 255 / 599) << 8) | 0x40u);
    auto below = std::make_shared<Image>(Texture::fromBitmap(ramp));
    below->setBlendMode(BlendMode::NONE);
    stage().addChild(below);
    struct Case {
        float x, y, w, h;
        uint32_t rgb;
        float alpha;
    } cases[] = {
        {0, 0, 1024, 600, 0x000000, 0.8f},      // a dialog's backdrop
        {200.6f, 10.3f, 300.5f, 200.7f, 0xFFFFFF, 0.5f},
        {-100, 450, 400, 400, 0x3366CC, 0.25f},  // partly off the stage
        {900, 20, 30, 30, 0xFF0000, 0.6f},       // a small one
    };
    for (const Case& c : cases) {
        auto q = quad(c.x, c.y, c.w, c.h, c.rgb);
        q->setAlpha(c.alpha);
        stage().addChild(q);
        const auto px = pixels();
        q->removeFromParent();
        // Position and size are cut to whole pixels separately. The second case starts at column
        // 200 and ends before 200 + 300 = 500, although 200.6 + 300.5 is 501.1. The third starts
        // left of the stage and shows columns 0 to 299.
        const int x0 = static_cast<int>(c.x), y0 = static_cast<int>(c.y);
        const int x1 = x0 + static_cast<int>(c.w), y1 = y0 + static_cast<int>(c.h);
        const int a = static_cast<int>(std::lround(c.alpha * 255));
        int wrong = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1024; ++x) {
                uint32_t expected = ramp->getPixel32(x, y);
                if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                    uint32_t mixed = 0xFF000000u;
                    for (int shift : {16, 8, 0}) {
                        // The 127 makes the division round to nearest. White at 0.5, an alpha of
                        // 128, over the ramp's blue 0x40 gives (255 * 128 + 64 * 127 + 127) / 255
                        // = 160.
                        const int s = static_cast<int>((c.rgb >> shift) & 0xFF), d = static_cast<int>((expected >> shift) & 0xFF);
                        mixed |= static_cast<uint32_t>((s * a + d * (255 - a) + 127) / 255) << shift;
                    }
                    expected = mixed;
                }
                // Pixels outside the rectangle are held against the bare ramp, so spilling over an
                // edge counts as wrong too.
                if (!near(px[static_cast<std::size_t>(y) * 1024 + x], expected, 1)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
    }
}

// However many large translucent rectangles one frame draws, and in whatever order of sizes,
// each shows its own colour: a picture of a colour that this frame already draws from stays
// until the frame is drawn.
TEST_F(ScaledWindowTest, EveryTranslucentRectangleOfAFrameKeepsItsColour) {
    auto translucent = [](float x, float y, float w, float h, uint32_t rgb) {
        auto q = quad(x, y, w, h, rgb);
        q->setAlpha(0.5f);
        return q;
    };
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    constexpr uint32_t ORANGE = 0xFF8000;
    const struct Scene {
        const char* what;
        std::function<void()> build;
        std::vector<Probe> probes;
    } scenes[] = {
        {"more colours than are kept",
         [&] {
             for (std::size_t i = 0; i < std::size(colours); ++i)
                 stage().addChild(translucent(20.0f + 160.0f * static_cast<float>(i), 20, 100, 100, colours[i]));
         },
         {{70, 70, colours[0]}, {230, 70, colours[1]}, {390, 70, colours[2]}, {550, 70, colours[3]},
          {710, 70, colours[4]}, {870, 70, colours[5]}}},
        {"a colour drawn on the smaller window, then small and larger than the window at stage size",
         [&] {
             // The small rectangle is drawn before the large one of the same colour. At stage size
             // the large one is 1000 wide, more than the 800 of the window, and the probe at x 950
             // falls in the part beyond that.
             stage().addChild(translucent(200, 200, 100, 100, ORANGE));
             stage().addChild(translucent(0, 320, 1000, 260, ORANGE));
             stepFrames();  // drawn on the 800 x 480 window: its picture is made that large
         },
         {{250, 250, ORANGE}, {950, 400, ORANGE}}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        stage().removeChildren();
        scene.build();
        for (int frame = 0; frame < 2; ++frame) {
            const auto px = pixels();
            for (const Probe& p : scene.probes) {
                const uint32_t got = px[static_cast<std::size_t>(p.y) * 1024 + p.x];
                // Half of the colour over black.
                const uint32_t half = 0xFF000000u | ((p.rgb >> 1) & 0x7F7F7F);
                // Shifting the packed colour halves its three channels at once, and the mask drops
                // the bit each one pushes into its neighbour: FF8000 becomes 7FC000, then 7F4000.
                // A blend that comes out at 0x80 for 0x7F is within the tolerance.
                EXPECT_TRUE(near(got, half)) << "frame " << frame << " at " << p.x << "," << p.y << ": " << std::hex << got;
            }
        }
    }
}

// A picture drawn without blending at an alpha below 1 shows its colours darkened; drawn so again
// it comes from a darkened copy, to the same pixels, and a new alpha darkens it anew.
TEST_F(RenderTest, APictureDrawnDarkenedWithoutBlendingKeepsItsColours) {
    auto ramp = std::make_shared<BitmapData>(512, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 512; ++x)
            ramp->setPixel32(x, y, 0xFF000000u | (static_cast<uint32_t>(x / 2) << 16) | (static_cast<uint32_t>(y * 255 / 299) << 8) | 0xC0u);
    auto atlas = Texture::fromBitmap(ramp);
    auto picture = std::make_shared<Image>(Texture::fromTexture(atlas, Rect{100, 50, 300, 200}));
    picture->setBlendMode(BlendMode::NONE);
    picture->setPosition(40, 30);
    stage().addChild(picture);
    // Repeating an alpha covers drawing from the darkened copy. Going on to 0.55 with the same
    // picture covers a copy left from 0.3, which would show too dark.
    for (float alpha : {0.3f, 0.3f, 0.3f, 0.55f, 0.55f}) {
        picture->setAlpha(alpha);
        const uint32_t m = static_cast<uint32_t>(std::lround(alpha * 255));
        const auto px = pixels();
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const uint32_t c = ramp->getPixel32(100 + x, 50 + y);
                // The division cuts off and the comparison is exact: 0.3 gives m = 77, and blue
                // 0xC0 comes to 192 * 77 / 255 = 57, not 58.
                const uint32_t expected = 0xFF000000u | ((((c >> 16) & 0xFF) * m / 255) << 16) |
                                          ((((c >> 8) & 0xFF) * m / 255) << 8) | ((c & 0xFF) * m / 255);
                if (px[static_cast<std::size_t>(30 + y) * 1024 + 40 + x] != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << alpha;
    }
    EXPECT_EQ(pixel(39, 100), BLACK);
    EXPECT_EQ(pixel(340, 100), BLACK);
}

namespace {

// A frame: a soft ring of varying alpha round a transparent window, and a speck in one corner of
// the window, which the window left out around it must not take in.
TexturePtr frame(int side, int ring) {
    auto b = std::make_shared<BitmapData>(side, side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The distance to the nearest side, 0 on the outermost pixels. With a ring of 8 the
            // alpha falls from 255 there to 115 at distance 7, so no ring pixel is transparent.
            const int edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
            if (edge < ring)
                b->setPixel32(x, y, (static_cast<uint32_t>(255 - edge * 160 / ring) << 24) | (static_cast<uint32_t>(x * 5 % 256) << 16) |
                                        (static_cast<uint32_t>(y * 7 % 256) << 8) | 0x40);
        }
    b->setPixel32(ring + 2, ring + 3, 0x01FFFFFF);
    return Texture::fromBitmap(b);
}

}  // namespace

TEST_F(RenderTest, TheTransparentMiddleOfAPictureHoldsNoPixelThatShows) {
    // The window of the first case is 44 x 44 from 8, 8, with the speck at 10, 11. Right of the
    // speck lie 41 x 44 = 1804 pixels, below it 44 x 40 = 1760, so the larger one, from x 11, is
    // the hole. A solid picture gives an empty rectangle.
    const struct {
        const char* what;
        TexturePtr texture;
        Rect hole;
    } cases[] = {
        {"a frame with a speck in its window", frame(60, 8), {11, 8, 41, 44}},
        {"a solid picture", solid(20, 20, WHITE), {}},
        {"a transparent one", solid(9, 7, 0), {0, 0, 9, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect& h = c.texture->hole();
        EXPECT_FLOAT_EQ(h.x, c.hole.x);
        EXPECT_FLOAT_EQ(h.y, c.hole.y);
        EXPECT_FLOAT_EQ(h.width, c.hole.width);
        EXPECT_FLOAT_EQ(h.height, c.hole.height);
    }
}

TEST_F(RenderTest, APictureTheZoomScalesShowsAsTheRendererDrawsItWhole) {
    // A patterned backdrop shows through the window and the ring's soft alpha.
    auto backdrop = std::make_shared<BitmapData>(1024, 600);
    // The product wraps around in 32 bits and is shifted down by 8 before the alpha is set, as |
    // binds last. The pattern so fills the three colour bytes and leaves each pixel opaque.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x) backdrop->setPixel32(x, y, 0xFF000000u | static_cast<uint32_t>((x * 13) ^ (y * 29)) * 2654435761u >> 8);
    stage().addChild(std::make_shared<Image>(Texture::fromBitmap(backdrop)));
    auto lens = std::make_shared<Image>(frame(120, 14));
    lens->setZoomed(true);
    stage().addChild(lens);
    for (const float scale : {1.0f, 1.73f, 2.0f, 0.8f}) {
        SCOPED_TRACE(scale);
        lens->setScale(scale);
        lens->setPosition(300.5f, -7);  // reaching beyond the window's top
        stepFrames(3);  // resized, then standing at its size
        const std::vector<uint32_t> shown = app().readWindowPixels();
        // With zooming off, the same picture at the same place and scale is drawn as the
        // reference. The match must be exact, and zooming goes on again for the next step.
        lens->setZoomed(false);
        EXPECT_TRUE(shown == pixels());
        lens->setZoomed(true);
        lens->setPosition(610, 200);  // moved at that size
        stepFrames();
        const std::vector<uint32_t> moved = app().readWindowPixels();
        lens->setZoomed(false);
        EXPECT_TRUE(moved == pixels());
        lens->setZoomed(true);
    }
}
