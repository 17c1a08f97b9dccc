// The mouse wheel as a short two-touch pinch around the cursor, delivered like real touches.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/input/TouchEvent.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

constexpr int A = 1000, B = 1001;

// What one touch event looked like, as a listener saw it.
struct Seen {
    const void* target;
    const void* currentTarget;
    std::vector<Touch> touches;
};

class WheelPinchTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // A wide backdrop and, on it, an object far narrower than the pinch: both touches must
        // still take hold of the object under the cursor.
        back = std::make_shared<Quad>(1024, 600);
        small = std::make_shared<Quad>(20, 20);
        small->setPosition(290, 190);
        stage().addChild(back);
        stage().addChild(small);
        for (auto* o : {back.get(), small.get()}) {
            o->addEventListener(TouchEvent::TOUCH, this, [this, o](Event& e) {
                auto& te = static_cast<TouchEvent&>(e);
                if (te.currentTarget() == o) seen.push_back({dynamic_cast<DisplayObject*>(te.target()), o, te.touches()});
            });
        }
    }
    // Events that carry a wheel touch.
    std::vector<Seen> pinchEvents() const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            for (const Touch& t : s.touches)
                if (t.id == A || t.id == B) {
                    out.push_back(s);
                    break;
                }
        return out;
    }
    static void pushWheel(int nativeX, int nativeY, int y, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = 0;
        e.wheel.y = y;
        e.wheel.preciseY = static_cast<float>(y);
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = nativeX;
        e.wheel.mouseY = nativeY;
        SDL_PushEvent(&e);
    }
    static void pushButton(bool down, int nativeX, int nativeY) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = nativeX;
        e.button.y = nativeY;
        SDL_PushEvent(&e);
    }
    static float spread(const Seen& s) {
        const Touch *a = nullptr, *b = nullptr;
        for (const Touch& t : s.touches) {
            if (t.id == A) a = &t;
            if (t.id == B) b = &t;
        }
        if (!a || !b) return -1;
        return std::hypot(a->globalX - b->globalX, a->globalY - b->globalY);
    }

    std::shared_ptr<Quad> back, small;
    std::vector<Seen> seen;
};

struct WheelCase {
    const char* name;
    bool viaSdl;  // a real wheel event (in a window twice the stage size) or the test hook
    int notches;
    bool flipped;
    float ratio;  // end spread over start spread of the first pinch
    int pinches;  // notches past the per-pinch cap make further pinches
};

class WheelPinchCases : public WheelPinchTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelPinchCases, OneNotchIsBeganMovedEndedOnTheObjectUnderTheCursor) {
    const WheelCase& c = GetParam();
    if (c.viaSdl) {
        app().resizeWindow(2048, 1200);
        pushWheel(600, 400, c.notches, c.flipped);  // stage (300, 200)
    } else {
        app().injectWheel(300, 200, c.notches);
    }
    stepFrames(12);

    const auto ev = pinchEvents();
    ASSERT_EQ(ev.size(), 3u * c.pinches);
    const TouchPhase phases[] = {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // One event per frame, to the object under the cursor, then bubbling to the stage only.
        EXPECT_EQ(ev[i].target, static_cast<const void*>(small.get()));
        ASSERT_EQ(ev[i].touches.size(), 2u);
        for (const Touch& t : ev[i].touches) {
            EXPECT_EQ(t.phase, phases[i]);
            EXPECT_EQ(t.target.lock().get(), small.get());
            EXPECT_FLOAT_EQ(t.globalY, 200);
        }
        TouchEvent te(ev[i].touches);
        EXPECT_EQ(te.getTouches(small.get(), phases[i]).size(), 2u);
    }
    const float start = spread(ev[0]);
    EXPECT_NEAR(start, 80, 0.01);
    // Centred on the cursor the whole way.
    for (int i = 0; i < 3; ++i) {
        const Seen& s = ev[i];
        float mid = 0;
        for (const Touch& t : s.touches) mid += t.globalX / 2;
        EXPECT_NEAR(mid, 300, 0.01);
    }
    EXPECT_NEAR(spread(ev[1]) / start, c.ratio, 1e-4);
    EXPECT_NEAR(spread(ev[2]), spread(ev[1]), 0.01);
    // The backdrop never heard of it.
    for (const Seen& s : ev) EXPECT_NE(s.currentTarget, static_cast<const void*>(back.get()));
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelPinchCases,
                         ::testing::Values(WheelCase{"SdlUp", true, 1, false, 1.1f, 1},
                                           WheelCase{"SdlDown", true, -1, false, 1 / 1.1f, 1},
                                           WheelCase{"SdlFlippedUpIsDown", true, 1, true, 1 / 1.1f, 1},
                                           WheelCase{"HookUp", false, 1, false, 1.1f, 1},
                                           WheelCase{"HookTwoDown", false, -2, false, 1 / 1.21f, 1},
                                           WheelCase{"HookManyUpCapped", false, 9, false, std::pow(1.1f, 4.0f), 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WheelPinchTest, NothingWhileTheButtonIsDownOrTheAppIsStopped) {
    // A real button held.
    pushButton(true, 500, 500);
    stepFrames(1);
    pushWheel(300, 200, 1);
    app().injectWheel(300, 200, 1);
    stepFrames(5);
    pushButton(false, 500, 500);
    stepFrames(2);
    EXPECT_TRUE(pinchEvents().empty());

    // The mouse's touch held as the tests drive it.
    touchBegin(500, 500);
    app().injectWheel(300, 200, 1);
    stepFrames(4);
    touchEnd(500, 500);
    stepFrames(2);
    EXPECT_TRUE(pinchEvents().empty());

    // Stopped: the notch is dropped, not kept for the restart.
    app().stop();
    app().injectWheel(300, 200, 1);
    pushWheel(300, 200, 1);
    stepFrames(2);
    app().start();
    stepFrames(4);
    EXPECT_TRUE(pinchEvents().empty());

    // Afterwards the wheel works again.
    app().injectWheel(300, 200, 1);
    stepFrames(4);
    EXPECT_EQ(pinchEvents().size(), 3u);
}

TEST_F(WheelPinchTest, NotchesDuringAPinchMakeTheNextOneAndFingersKeepTheirIds) {
    // A finger down elsewhere stays itself and only rides along as stationary.
    app().injectTouch(1, TouchPhase::BEGAN, 800, 500);
    stepFrames(1);
    app().injectWheel(300, 200, 1);
    stepFrames(1);
    app().injectWheel(300, 200, 1);  // while the first pinch runs
    app().injectWheel(300, 200, 1);
    stepFrames(8);
    const auto ev = pinchEvents();
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_NEAR(spread(ev[1]) / spread(ev[0]), 1.1f, 1e-4);
    EXPECT_NEAR(spread(ev[4]) / spread(ev[3]), 1.21f, 1e-4);
    for (const Seen& s : ev) {
        ASSERT_EQ(s.touches.size(), 3u);
        for (const Touch& t : s.touches) {
            if (t.id == 1) {
                EXPECT_EQ(t.phase, TouchPhase::STATIONARY);
            }
        }
    }
    app().injectTouch(1, TouchPhase::ENDED, 800, 500);
    stepFrames(1);
}

}  // namespace
