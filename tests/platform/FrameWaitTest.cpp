// When the frame loop may sleep: the earliest thing due on the frame clock decides, nothing
// asks for a frame while nothing waits for time, and an event ends the sleep at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <thread>

#include "platform/core/FrameWake.h"
#include "platform/display/Image.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Juggler.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

class FrameWaitTest : public testsupport::HeadlessAppTest {
protected:
    // What the loop would sleep for now, after a frame of `seconds` on the fake clock.
    double dueAfter(double seconds) {
        stepFrames(1, seconds);
        return app().frameDueIn();
    }
};

// An enter-frame listener that says when it is next due.
struct Waiter {
    double due = NO_FRAME_DUE;
    int frames = 0;
    double lastStep = 0;
    void onFrame(EnterFrameEvent& e) {
        ++frames;
        lastStep = e.passedTime();
    }
    double dueIn() const { return due; }
};

constexpr double EPS = 1e-9;

}  // namespace

TEST_F(FrameWaitTest, TheEarliestThingDueDecidesAndNothingDueLetsTheLoopSleep) {
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);

    // Timers, delayed calls and a tween's delay are due when they fire or start; the fake clock
    // brings them nearer. A running tween needs every frame, unless it is paused.
    const int timer = app().setTimeout(2.0, [] {});
    EXPECT_NEAR(dueAfter(0.5), 1.5, EPS);
    auto target = std::make_shared<Quad>(10, 10);
    stage().addChild(target);
    auto tween = Juggler::main().tween(target, 1.0);
    tween->fadeTo(0).setDelay(0.3);
    EXPECT_NEAR(dueAfter(0.1), 0.2, EPS);
    EXPECT_EQ(dueAfter(0.2), 0);
    tween->pause();
    EXPECT_NEAR(app().frameDueIn(), 1.2, EPS);
    auto call = Juggler::main().delayedCall(0.4, [] {});
    EXPECT_NEAR(dueAfter(0.1), 0.3, EPS);
    call->kill();
    app().cancelTimer(timer);
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);
    tween->resume();
    EXPECT_EQ(app().frameDueIn(), 0);
    tween->kill();

    // A particle system needs frames while it emits and while its particles live.
    auto particles = std::make_shared<ParticleSystem>(ParticleConfig{}, nullptr);
    stage().addChild(particles);
    Juggler::main().add(particles);
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);
    particles->start(0.1);
    EXPECT_EQ(dueAfter(STEP), 0);
    particles->stop(true);
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);

    // A plain enter-frame listener needs every frame; one that says when it is due is asked, on
    // the stage only.
    auto sprite = std::make_shared<Sprite>();
    Waiter plain, telling;
    sprite->addEventListener(EventType::ENTER_FRAME, &telling, &Waiter::onFrame, &Waiter::dueIn);
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);  // not on the stage: never called
    stage().addChild(sprite);
    telling.due = 0.7;
    EXPECT_NEAR(dueAfter(STEP), 0.7, EPS);
    sprite->addEventListener(EventType::ENTER_FRAME, &plain, &Waiter::onFrame);
    EXPECT_EQ(dueAfter(STEP), 0);
    sprite->removeEventListener(EventType::ENTER_FRAME, &plain, &Waiter::onFrame);
    EXPECT_NEAR(dueAfter(STEP), 0.7, EPS);
    // Stopped, the display list gets no frames: its listeners and animations wait; timers not.
    Juggler::main().delayedCall(0.2, [] {});
    app().setTimeout(0.5, [] {});
    app().stop();
    EXPECT_NEAR(dueAfter(STEP), 0.5 - STEP, EPS);
    app().start();
    EXPECT_NEAR(dueAfter(STEP), 0.2 - STEP, EPS);
}

TEST_F(FrameWaitTest, InputWaitingForItsFrameIsDueAtOnce) {
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);
    app().injectTap(100, 100);  // began now, ended next frame
    EXPECT_EQ(app().frameDueIn(), 0);
    EXPECT_EQ(dueAfter(STEP), 0);
    EXPECT_EQ(dueAfter(STEP), NO_FRAME_DUE);
    // A wheel notch is a pinch over three frames (down, spread, up): due until the last of them.
    app().injectWheel(100, 100, 1);
    int frames = 0;
    while (app().frameDueIn() == 0 && frames < 10) stepFrames(), ++frames;
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(app().frameDueIn(), NO_FRAME_DUE);
    app().injectKey(Keyboard::ESCAPE);
    EXPECT_EQ(app().frameDueIn(), 0);
}

// Asleep in its wait, the loop wakes at once for input, for a result another thread hands over
// and for a stop signal (whose handler can wake nothing itself).
TEST_F(FrameWaitTest, AnEventAWakeOrAStopSignalEndsTheWaitAtOnce) {
    constexpr double LONG = 30;
    auto wakesAtOnce = [&](const char* what, const std::function<void()>& cause) {
        stepFrames();  // takes what is queued
        const Uint64 t0 = SDL_GetTicks64();
        cause();
        EXPECT_TRUE(app().waitForEvents(LONG)) << what;
        EXPECT_LT(SDL_GetTicks64() - t0, 1000 * LONG / 2) << what;
    };
    wakesAtOnce("a key", [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
    });
    wakesAtOnce("a wake from another thread", [] { std::thread(wakeMainLoop).join(); });
    App::catchStopSignals();
    wakesAtOnce("a stop signal", [] { ::raise(SIGTERM); });
    stepFrames();
    EXPECT_TRUE(app().quitRequested());  // nobody listens for the close it became
}

// The real loop: with nothing due it sleeps until the timer, and the frame after the sleep steps
// by the time that passed instead of by a sixtieth.
TEST_F(FrameWaitTest, TheRealLoopSleepsUntilTheNextThingIsDueAndStepsByTheTimeSlept) {
    Waiter waiter;
    stage().addEventListener(EventType::ENTER_FRAME, &waiter, &Waiter::onFrame, &Waiter::dueIn);
    stepFrames();
    waiter.frames = 0;
    app().setTimeout(0.3, [&] { app().quit(); });
    app().run();
    EXPECT_LE(waiter.frames, 3);  // the first, the one at the timer, one the window may ask for
    EXPECT_GE(waiter.lastStep, 0.25);
}

TEST_F(FrameWaitTest, TheRealLoopKeepsTheBeatWhileAListenerNeedsEveryFrame) {
    Waiter waiter;
    waiter.due = 0;
    stage().addEventListener(EventType::ENTER_FRAME, &waiter, &Waiter::onFrame, &Waiter::dueIn);
    app().setTimeout(0.3, [&] { app().quit(); });
    app().run();
    EXPECT_GE(waiter.frames, 5);  // about 18 on the beat; a loop that slept would run 2
    EXPECT_LT(waiter.lastStep, 0.1);
}
