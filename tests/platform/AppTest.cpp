/*
 * Drives the application loop from outside: the tests inject input or push raw SDL events, step
 * frames by hand, and check what listeners, timers and services recorded. Input and probe answers
 * are delivered by frames, so their checks come after a stepFrames call. Listeners capture local
 * variables by reference and write into them. Two tests destroy the App in mid-test and create it
 * again before they end.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/input/TouchEvent.h"
#include "platform/store/LocalStore.h"
#include "platform/tween/Juggler.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {
class AppTest : public testsupport::HeadlessAppTest {};

// Goes through SDL's own event queue, so the translation from SDL key to game key code is tested
// too; injectKey takes a game code directly.
void pushKey(SDL_Keycode sym, SDL_Scancode scan, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    // SDL copies the event into its queue, so the local may go out of scope before a frame reads
    // it.
    SDL_PushEvent(&e);
}
}  // namespace

TEST_F(AppTest, FrameRunsInputThenEnterFrameThenAnimation) {
    auto q = std::make_shared<Quad>(100, 100);
    stage().addChild(q);
    // Each callback appends one letter, so the string shows both which callbacks ran and in what
    // order.
    std::string order;
    double passed = 0;
    q->addEventListener(TouchEvent::TOUCH, &order, [&](Event&) { order += "T"; });
    q->addEventListener(EnterFrameEvent::ENTER_FRAME, &order, [&](Event& e) {
        order += "E";
        passed = static_cast<EnterFrameEvent&>(e).passedTime();
    });
    // A delay of zero is due in the very next frame, the same one that handles the touch and
    // ENTER_FRAME.
    Juggler::main().delayedCall(0, [&] { order += "A"; });
    app().injectTouch(0, TouchPhase::BEGAN, 10, 10);
    stepFrames(1, 0.05);
    EXPECT_EQ(order, "TEA");
    // The time a listener is told is exactly the step given to stepFrames.
    EXPECT_DOUBLE_EQ(passed, 0.05);

    // Stopped: no input, frames or animation; they go on after start.
    order.clear();
    app().stop();
    // Still pending after three stepped frames, which shows that the juggler's time stands still
    // while the app is stopped.
    Juggler::main().delayedCall(0.01, [&] { order += "A"; });
    app().injectTouch(0, TouchPhase::ENDED, 10, 10);
    stepFrames(3);
    EXPECT_EQ(order, "");
    app().start();
    stepFrames();
    // There is no T: a touch injected while stopped is dropped and does not turn up after start.
    EXPECT_EQ(order, "EA");
}

TEST_F(AppTest, ActivationCloseAndTimersReachTheGameWhileStopped) {
    std::vector<EventType> heard;
    for (EventType t : {EventType::ACTIVATE, EventType::DEACTIVATE, EventType::CLOSE})
        stage().addEventListener(t, &heard, [&heard, t](Event&) { heard.push_back(t); }, static_cast<int>(t));
    app().stop();
    int fired = 0;
    // App timers count on while stopped: five steps of 0.02 reach 0.10, short of 0.11, and the
    // sixth reaches 0.12 and fires.
    app().setTimeout(0.11, [&] { ++fired; });
    // Adds 100 instead of 1, so a cancelled timer that still ran could not be mistaken for the
    // other one.
    int cancelled = app().setTimeout(0.05, [&] { fired += 100; });
    app().cancelTimer(cancelled);
    app().injectActivate(false);
    app().injectActivate(false);  // already inactive: told once
    app().injectClose();
    stepFrames(5, 0.02);
    EXPECT_EQ(fired, 0);
    stepFrames(1, 0.02);
    EXPECT_EQ(fired, 1);
    app().injectActivate(true);
    stepFrames();
    EXPECT_EQ(heard, (std::vector<EventType>{EventType::DEACTIVATE, EventType::CLOSE, EventType::ACTIVATE}));
    EXPECT_FALSE(app().quitRequested());  // the game decides
}

TEST_F(AppTest, KeysReachTheStageWithCodesAndPreventDefault) {
    std::vector<std::pair<EventType, uint32_t>> keys;
    stage().addEventListener(KeyboardEvent::KEY_DOWN, &keys, [&](Event& e) {
        auto& k = static_cast<KeyboardEvent&>(e);
        keys.push_back({k.type(), k.keyCode()});
        if (k.keyCode() == Keyboard::BACK) k.preventDefault();
    }, 1);
    stage().addEventListener(KeyboardEvent::KEY_UP, &keys, [&](Event& e) {
        keys.push_back({e.type(), static_cast<KeyboardEvent&>(e).keyCode()});
    }, 2);
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint32_t code;
    } cases[] = {{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27}, {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
                 {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},   {SDLK_q, SDL_SCANCODE_Q, 'q'},
                 {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, Keyboard::BACK}};
    // Press and release are both queued before a single frame, which has to deliver both, in that
    // order.
    for (auto& c : cases) {
        keys.clear();
        pushKey(c.sym, c.scan, true);
        pushKey(c.sym, c.scan, false);
        stepFrames();
        // Stops the test here on a wrong count, because the next lines index the vector.
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0], std::make_pair(EventType::KEY_DOWN, c.code));
        EXPECT_EQ(keys[1], std::make_pair(EventType::KEY_UP, c.code));
    }
    app().injectKey(Keyboard::BACK, true);
    stepFrames();
    EXPECT_TRUE(app().lastKeyDefaultPrevented());
    // The listener prevents the default for BACK alone, so the flag left by BACK must be cleared
    // by this key.
    app().injectKey(Keyboard::ESCAPE, true);
    stepFrames();
    EXPECT_FALSE(app().lastKeyDefaultPrevented());
}

TEST_F(AppTest, ServicesAnswerOnTheFrameClock) {
    std::vector<int> answers;
    // The level is captured by value because the answers arrive after the loop variable is gone.
    for (int level = 0; level < 3; ++level) gpu::probe(level, [&answers, level](bool ok) { answers.push_back(ok ? level : -1); });
    EXPECT_TRUE(answers.empty());  // asynchronous
    stepFrames();
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 2}));  // the software renderer meets every level

    std::string reason;
    // Nothing here creates these nested folders; a path that does not exist yet is no ground for
    // refusal.
    EXPECT_TRUE(storage::permissionGranted(saveDir() + "/deeper/still", &reason)) << reason;
    std::filesystem::path file = std::filesystem::path(saveDir()) / "file";
    { std::ofstream(file) << "x"; }
    // A plain file stands where a folder is needed, so the answer is no and the reason is filled
    // in.
    EXPECT_FALSE(storage::permissionGranted(file.string(), &reason));
    EXPECT_FALSE(reason.empty());

    EXPECT_TRUE(app().openURL("https://example.org/privacy"));
    EXPECT_FALSE(app().openURL("file:///etc/passwd"));
    EXPECT_FALSE(app().openURL("https://example.org/a b"));
    // Only the accepted address is recorded; the file scheme and the address with a space leave no
    // entry.
    EXPECT_EQ(app().openedURLs(), std::vector<std::string>{"https://example.org/privacy"});
}

TEST_F(AppTest, AppCanBeMadeAgainAfterDestroy) {
    auto texture = Texture::fromBitmap(std::make_shared<BitmapData>(8, 8, 0xFF00FF00));
    auto old = std::make_shared<Image>(texture);
    stage().addChild(old);
    EXPECT_EQ(pixel(4, 4), 0xFF00FF00u);
    App::destroy();
    EXPECT_TRUE(old->isDisposed());  // the old run's display list is taken down
    ASSERT_TRUE(App::create(appConfig()));
    stage().addChild(std::make_shared<Image>(texture));  // a texture outlives its renderer
    // Reading the same green again shows that the new renderer can draw a texture made under the
    // old one.
    EXPECT_EQ(pixel(4, 4), 0xFF00FF00u);
    app().showStats(true);
    stepFrames(40);
}

// However the game is closed, the program ends after App::destroy: by then the last save is on
// disk, also when many were still waiting for the writer (each commit syncs its file and folder).
TEST_F(AppTest, TeardownReturnsOnceEverySaveHandedOverIsOnDisk) {
    constexpr int STORES = 40;
    std::vector<LocalStorePtr> stores;
    for (int i = 0; i < STORES; ++i) stores.push_back(LocalStore::open("Store" + std::to_string(i)));  // opening waits
    for (int i = 0; i < STORES; ++i) {
        stores[i]->set("n", int32_t(i));
        // True means the save was handed over, not that it is on disk yet.
        ASSERT_TRUE(stores[i]->flushInBackground());
    }
    // The files are read right after this returns, without waiting, so destroy itself must hold
    // until the writer is done.
    App::destroy();
    for (int i = 0; i < STORES; ++i) {
        std::ifstream in(stores[i]->filePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        LocalStore::Decoded onDisk;
        ASSERT_TRUE(LocalStore::decode(text.str(), onDisk)) << stores[i]->filePath();
        // The fallback -1 lies outside the stored values 0 to 39, so a missing entry cannot pass
        // for a match.
        EXPECT_EQ(onDisk.values["n"].asInt(-1), i);
    }
    ASSERT_TRUE(App::create(appConfig()));
}

TEST_F(AppTest, TheWindowIconTakesAPictureFileAndRefusesWhatIsNone) {
    const std::filesystem::path dir(saveDir());
    auto icon = std::make_shared<BitmapData>(64, 64, 0xFF884422);
    ASSERT_TRUE(icon->savePng((dir / "icon.png").string()));
    EXPECT_TRUE(app().setWindowIcon((dir / "icon.png").string()));
    // A missing file, a file that is no picture and a picture far too large for an icon.
    { std::ofstream(dir / "text.png") << "not a picture"; }
    // One pixel over the limit in width and only 4 high: a single side that is too long is enough
    // for refusal.
    auto huge = std::make_shared<BitmapData>(App::MAX_ICON_SIDE + 1, 4, 0xFF000000);
    ASSERT_TRUE(huge->savePng((dir / "huge.png").string()));
    for (const char* bad : {"missing.png", "text.png", "huge.png"}) EXPECT_FALSE(app().setWindowIcon((dir / bad).string())) << bad;
    stepFrames(2);
}
