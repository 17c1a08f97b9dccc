// Drawing only what changed: a settled stage shows no new frame; every kind of change shows the
// next one, and the window, redrawn only where the picture changed, then holds exactly what a
// full draw gives. Frame listeners are found without walking the list, in display-list order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display/Filter.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Juggler.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

TexturePtr solid(int w, int h, uint32_t argb) { return Texture::fromBitmap(std::make_shared<BitmapData>(w, h, argb)); }

// A picture with detail everywhere, so that a shift or a different sampling shows.
TexturePtr pattern(int w, int h, bool opaque) {
    auto b = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Opaque pictures have alpha 255 throughout; otherwise it climbs from 0 in the left
            // column to 255 in the right one, at width 40 by 39 * 255 / 39. The max keeps a width
            // of 1 from dividing by zero.
            const uint32_t a = opaque ? 255u : static_cast<uint32_t>((x * 255) / std::max(1, w - 1));
            b->setPixel32(x, y, (a << 24) | (static_cast<uint32_t>(x * 7 % 256) << 16) | (static_cast<uint32_t>(y * 5 % 256) << 8) |
                                    static_cast<uint32_t>((x ^ y) & 0xFF));
        }
    return Texture::fromBitmap(b);
}

template <class T>
std::shared_ptr<T> at(std::shared_ptr<T> o, float x, float y) {
    o->setPosition(x, y);
    return o;
}

// Builds a stage with an example of each thing the redraw has to follow: plain, stretched and
// turned pictures, text, a clip, a mask, a render texture, a filter and a hidden object. The
// members keep them within reach of the tests, which alter them and then count the frames shown or
// compare the window with a full draw.
class RedrawTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        testsupport::registerDejaVu("mulan");
        stage().addChild(std::make_shared<Quad>(1024.0f, 600.0f, 0x203040));
        picture = at(std::make_shared<Image>(pattern(40, 40, false)), 100, 100);
        stage().addChild(picture);
        stretched = at(std::make_shared<Image>(pattern(80, 60, true)), 250, 60);
        stretched->setScale(2.5f);
        stage().addChild(stretched);
        turned = at(std::make_shared<Image>(pattern(50, 30, false)), 620, 330);
        turned->setRotation(30);
        stage().addChild(turned);
        text = at(std::make_shared<TextField>(200.0f, 40.0f, "Score 10", "mulan", 24.0f, 0xFFFFFF), 40, 500);
        stage().addChild(text);
        lens = std::make_shared<Sprite>();
        // The clip shows 700..900 by 40..190 while the child covers 650..950 by 0..300, beyond it
        // on each side, so moving either one changes the visible part.
        lens->setClipRect(Rect{700, 40, 200, 150});
        lens->addChild(at(std::make_shared<Image>(pattern(300, 300, true)), 650, 0));
        stage().addChild(lens);
        gauge = at(std::make_shared<Sprite>(), 300, 420);
        gauge->addChild(std::make_shared<Quad>(200.0f, 30.0f, 0xFF8800));
        // The mask covers -120..80 of the gauge's 0..200, so the left 80 units show; the later
        // move to -40 widens that to 160.
        mask = at(std::make_shared<Quad>(200.0f, 30.0f), -120, 0);  // off the list, in the gauge's space
        gauge->setMask(mask);
        stage().addChild(gauge);
        // Held here as well as by the image, so a test can draw into it and change the picture
        // without touching anything on the stage.
        buffer = RenderTexture::create(64, 64);
        buffer->clear(0xFF336699);
        stage().addChild(at(std::make_shared<Image>(buffer), 900, 420));
        negative = std::make_shared<ColorMatrixFilter>();
        filtered = at(std::make_shared<Image>(pattern(40, 40, true)), 40, 300);
        filtered->setFilter(negative);
        stage().addChild(filtered);
        hidden = at(std::make_shared<Quad>(50.0f, 50.0f, 0x00FF00), 500, 200);
        hidden->setVisible(false);
        stage().addChild(hidden);
        // The first frames show the newly built stage; after these a test starts from a settled
        // one, where each present it counts is its own doing.
        stepFrames(3);
    }
    void TearDown() override {
        HeadlessAppTest::TearDown();
        TextField::resetFonts();
    }

    // Steps the given frames and returns how many of them were shown, as a difference of the
    // running counter, so earlier frames do not matter.
    uint64_t presentsOver(int frames) {
        const uint64_t before = app().framesPresented();
        stepFrames(frames);
        return app().framesPresented() - before;
    }

    // The window as the last frames left it, against the stage drawn whole as it is now.
    void expectWindowAsAFullDraw(const std::string& what) {
        // The window is read before the full draw, so that draw cannot alter what it is compared
        // with.
        const std::vector<uint32_t> shown = app().readWindowPixels();
        const std::vector<uint32_t> full = pixels();
        ASSERT_EQ(shown.size(), full.size());
        int differ = 0, first = -1;
        // differ counts each unequal pixel, but first is set on the first one alone. Rows are 1024
        // wide, so index 102500 is reported as 100,100.
        for (std::size_t i = 0; i < full.size(); ++i)
            if (shown[i] != full[i] && differ++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << what << ": first at " << first % 1024 << "," << first / 1024 << std::hex << " shown "
                             << (first >= 0 ? shown[first] : 0) << " full " << (first >= 0 ? full[first] : 0);
    }

    ImagePtr picture, stretched, turned, filtered;
    TextFieldPtr text;
    SpritePtr lens, gauge;
    QuadPtr mask, hidden;
    RenderTexturePtr buffer;
    ColorMatrixFilterPtr negative;
};

}  // namespace

TEST_F(RedrawTest, ASettledStageShowsNoNewFrame) {
    EXPECT_EQ(presentsOver(10), 0u);
    // Values set to what they are, and changes to what is hidden, change no picture.
    picture->setX(100);
    picture->setAlpha(1);
    text->setText("Score 10");
    lens->setClipRect(Rect{700, 40, 200, 150});
    hidden->setX(520);
    hidden->setAlpha(0.5f);
    EXPECT_EQ(presentsOver(5), 0u);
    app().requestRedraw();  // the window lost its picture
    // Five frames, yet one shown: the request is used up by the frame that serves it.
    EXPECT_EQ(presentsOver(5), 1u);
}

TEST_F(RedrawTest, EachKindOfChangeShowsTheNextFrameAndOnlyThat) {
    auto extra = at(std::make_shared<Quad>(30.0f, 30.0f, 0xFFFFFF), 140, 120);
    const struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"moved", [&] { picture->setX(131.5f); }},
        {"faded", [&] { picture->setAlpha(0.5f); }},
        {"tinted", [&] { picture->setColor(0x80FF80); }},
        {"retextured", [&] { picture->setTexture(pattern(40, 40, true)); }},
        {"texture corners", [&] { picture->setTexCoords(1, Point{0.5f, 0}); }},
        {"added blend", [&] { picture->setBlendMode(BlendMode::ADD); }},
        {"child added", [&] { stage().addChild(extra); }},
        {"children reordered", [&] { stage().setChildIndex(extra.get(), 1); }},
        {"child removed", [&] { extra->removeFromParent(); }},
        {"shown", [&] { hidden->setVisible(true); }},
        {"hidden", [&] { hidden->setVisible(false); }},
        {"stretched moved", [&] { stretched->setPosition(262.3f, 71.7f); }},
        {"stretched more", [&] { stretched->setScaleY(2.9f); }},
        {"turned", [&] { turned->setRotation(47); }},
        {"text", [&] { text->setText("Score 2,340"); }},
        {"text colour", [&] { text->setColor(0xFFDD44); }},
        {"clip moved", [&] { lens->setClipX(730); }},
        {"clip child moved", [&] { lens->getChildAt(0)->setY(-17); }},
        {"mask moved", [&] { mask->setX(-40); }},
        {"drawn into a render texture", [&] {
             auto dot = at(std::make_shared<Quad>(20.0f, 20.0f, 0xFFFF00), 10, 10);
             // dot exists only during this call; what stays is the change to the buffer's pixels,
             // and the image showing the buffer has to be redrawn for it.
             buffer->draw(*dot);
         }},
        {"erased from a render texture", [&] {
             auto hole = at(std::make_shared<Quad>(20.0f, 20.0f), 30, 30);
             hole->setBlendMode(BlendMode::ERASE);
             buffer->draw(*hole);
         }},
        {"shared filter inverted", [&] { negative->invert(); }},
        {"filter taken off", [&] { filtered->setFilter(nullptr); }},
    };
    // The cases build on one another and need their order: extra is added, reordered and removed,
    // hidden is shown and hidden again. Each has to show exactly one frame, match a full draw and
    // then stay quiet for three frames, so a change that goes on redrawing is caught before the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(presentsOver(1), 1u);
        expectWindowAsAFullDraw(c.what);
        EXPECT_EQ(presentsOver(3), 0u);  // settled again
    }
}

TEST_F(RedrawTest, TweensAndParticlesDrawWhileTheyRunAndStopAfter) {
    // Twenty frames fall within the 0.5 s tween and each is shown; twenty more carry it past its
    // end, and the stage settles at the target.
    Juggler::main().tween(picture, 0.5, Transitions::LINEAR)->moveTo(400, 200);
    EXPECT_EQ(presentsOver(20), 20u);
    stepFrames(20);
    EXPECT_FLOAT_EQ(picture->x(), 400);
    EXPECT_EQ(presentsOver(5), 0u);

    ParticleConfig config;
    config.maxParticles = 20;
    config.lifespan = 0.3f;
    config.sourceVarianceX = 250;
    config.sourceVarianceY = 120;
    auto sparks = std::make_shared<ParticleSystem>(config, solid(8, 8, 0xFFFFFFFF));
    // Over the stretched and the turned picture, so that the redrawn parts cut through them.
    sparks->emitterX = 450;
    sparks->emitterY = 260;
    stage().addChild(sparks);
    Juggler::main().add(sparks);
    stepFrames();
    EXPECT_EQ(presentsOver(5), 0u);  // not emitting, nothing to draw
    sparks->start(0.2);
    EXPECT_EQ(presentsOver(10), 10u);
    expectWindowAsAFullDraw("particles");
    stepFrames(60);  // the last ones die out
    EXPECT_EQ(sparks->numParticles(), 0);
    EXPECT_EQ(presentsOver(5), 0u);
}

TEST_F(RedrawTest, FrameListenersHearInListOrderOnlyWhileOnTheStage) {
    std::vector<std::string> heard;
    // name is captured by value because the parameter is gone by the time a frame calls the
    // listener; heard outlives the frames stepped here.
    auto listen = [&](const DisplayObjectPtr& o, const std::string& name) {
        o->addEventListener(EnterFrameEvent::ENTER_FRAME, &heard, [&heard, name](Event&) { heard.push_back(name); });
    };
    auto screen = std::make_shared<Sprite>(), panel = std::make_shared<Sprite>(), offStage = std::make_shared<Sprite>();
    auto button = std::make_shared<Quad>(10.0f, 10.0f), top = std::make_shared<Quad>(10.0f, 10.0f);
    listen(top, "top");  // listening before it is on the stage
    stage().addChild(screen);
    screen->addChild(panel);
    panel->addChild(button);
    stage().addChild(top);
    listen(button, "button");
    listen(screen, "screen");
    listen(offStage, "off stage");
    stepFrames();
    // Registration went top, button, screen, but the call order follows the list: a parent before
    // its children, then the next sibling. The panel has no listener, and offStage is not on the
    // stage.
    EXPECT_EQ(heard, (std::vector<std::string>{"screen", "button", "top"}));

    heard.clear();
    stage().setChildIndex(top.get(), 0);  // now beneath the screen
    // Takes the button off the stage along with its parent, so it falls silent though its listener
    // is still there.
    panel->removeFromParent();
    stage().addChild(offStage);
    stepFrames();
    EXPECT_EQ(heard, (std::vector<std::string>{"top", "screen", "off stage"}));

    heard.clear();
    top.reset();  // gone for good: no stale entry
    // Index 0 is top, put there above. After the reset the stage held the remaining reference, so
    // this removal destroys it with its listener still registered.
    stage().removeChildAt(0);
    screen->removeEventListeners(EventType::ENTER_FRAME);
    stepFrames();
    EXPECT_EQ(heard, (std::vector<std::string>{"off stage"}));
}

TEST_F(RedrawTest, APulseIsDrawnOverWhatLiesBeneathItKeptAndEveryChangeAroundItShows) {
    // Beneath the pulse, at exactly its place, and a picture over it: changes to either draw in
    // the pulse's own rectangle, where the kept pixels must not hide them.
    auto under = at(std::make_shared<Image>(pattern(30, 30, true)), 560, 240);
    stage().addChild(under);
    auto pulse = at(std::make_shared<Image>(pattern(30, 30, false)), 560, 240);
    stage().addChild(pulse);
    auto over = at(std::make_shared<Quad>(10.0f, 10.0f, 0xFFFFFF), 570, 250);
    over->setAlpha(0.5f);
    stage().addChild(over);
    app().requestRedraw();  // so that no frame before the pulse's has changed just its rectangle
    stepFrames(3);
    // Repeats without end, so the pulse keeps changing through the cases that follow while it is
    // on the stage.
    Juggler::main().tween(pulse, 2.0, Transitions::LINEAR)->fadeTo(0.4f).setRepeat(-1, true);
    const struct Case {
        const char* what;
        std::function<void()> change;
        bool pulses = true;  // afterwards
    } cases[] = {
        {"nothing", [] {}},
        {"tinted beneath, in its place", [&] { under->setColor(0x775533); }},
        {"faded beneath, in its place", [&] { under->setAlpha(0.7f); }},
        {"retextured beneath, in its place", [&] { under->setTexture(pattern(30, 30, false)); }},
        {"moved beneath", [&] { under->setX(561); }},
        {"tinted over it", [&] { over->setColor(0x00FF00); }},
        {"changed elsewhere too", [&] { text->setText("Score 20"); }},
        {"window lost its picture", [&] { app().requestRedraw(); }},
        {"taken off", [&] { pulse->removeFromParent(); }, false},
        {"put back", [&] { stage().addChildAt(pulse, stage().getChildIndex(over.get())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stepFrames(5);
        const uint64_t kept = app().framesDrawnOverKeptPixels();
        c.change();
        for (int i = 0; i < 4; ++i) {
            // Each of the first four frames is compared, as kept pixels gone stale could show in
            // one and be gone in the next.
            stepFrames();
            expectWindowAsAFullDraw(c.what + std::string(", frame ") + std::to_string(i));
        }
        stepFrames(20);
        // The pulse alone again: drawn over what is kept.
        if (c.pulses) {
            // Of the 24 frames since the change at least 15 must have used kept pixels, which
            // leaves up to 9 for the change itself and for keeping a new copy.
            EXPECT_GE(app().framesDrawnOverKeptPixels() - kept, 15u);
        }
        expectWindowAsAFullDraw(c.what + std::string(", later"));
    }
}
