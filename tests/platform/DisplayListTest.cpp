/*
 * Builds small trees of named quads and sprites on a headless stage, feeds them touches or frames,
 * and checks who was hit, who heard which event and how the tree looks afterwards. Objects are
 * told apart by name, so expected results are plain strings: hit tests compare one name, child
 * order is the names joined together. Touch tests register a recorder that copies what it hears,
 * then read the copies once the simulated gesture is over. The other tests cover listener
 * ownership, removal during dispatch and transform arithmetic.
 */
#include <gtest/gtest.h>

#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/input/TouchEvent.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

QuadPtr quad(const char* name, float x, float y, float w, float h) {
    auto q = std::make_shared<Quad>(w, h, 0xFFFFFF);
    q->setName(name);
    q->setPosition(x, y);
    return q;
}

// A miss becomes "-", so a point over nothing can sit in the same table as the hits without a null
// check.
std::string nameAt(App& app, float x, float y) {
    DisplayObject* o = app.objectAt(x, y);
    return o ? o->name() : "-";
}

// Records every touch event a listener hears.
struct Recorder {
    // Holds copies of names, ids and phases rather than pointers, so the checks can read them
    // after the event has ended and even if its objects are gone.
    struct Heard {
        std::string currentTarget, target;
        std::vector<std::pair<int, TouchPhase>> touches;
    };
    std::vector<Heard> heard;
    void onTouch(TouchEvent& e) {
        Heard h;
        // The casts hold only while the recorder listens on display objects, since a name is read
        // from both targets.
        h.currentTarget = static_cast<DisplayObject*>(e.currentTarget())->name();
        h.target = static_cast<DisplayObject*>(e.target())->name();
        for (auto& t : e.touches()) h.touches.push_back({t.id, t.phase});
        heard.push_back(h);
    }
};

class DisplayListTest : public testsupport::HeadlessAppTest {};

}  // namespace

TEST_F(DisplayListTest, HitTestFindsTopmostTouchableObject) {
    stage().addChild(quad("back", 0, 0, 400, 400));
    stage().addChild(quad("front", 50, 50, 100, 100));
    auto glass = quad("glass", 0, 0, 100, 100);  // untouchable: the touch reaches what lies beneath
    glass->setTouchable(false);
    stage().addChild(glass);
    auto clear = quad("clear", 200, 0, 50, 50);  // alpha 0 still takes touches
    clear->setAlpha(0);
    stage().addChild(clear);
    auto hidden = quad("hidden", 300, 0, 50, 50);
    hidden->setVisible(false);
    stage().addChild(hidden);
    auto lens = std::make_shared<Sprite>();
    lens->setName("lens");
    lens->setPosition(0, 200);
    // The clip is in the lens's own coordinates, so on the stage it spans x 10 to 60 and y 210 to
    // 260. The point (20, 220) reaches the scene, while (5, 205) and (100, 300) lie on the scene
    // but outside the clip and fall through to the back.
    lens->setClipRect(Rect{10, 10, 50, 50});
    lens->addChild(quad("scene", 0, 0, 200, 200));
    stage().addChild(lens);
    auto off = std::make_shared<Sprite>();  // an untouchable container switches off its subtree
    off->setTouchable(false);
    off->addChild(quad("inside", 300, 300, 50, 50));
    stage().addChild(off);

    // The front quad spans 50 to 150: 149 still hits it and 150 does not, so the far edges are
    // exclusive. The last point lies beyond the back quad, which ends at 400.
    struct Case {
        float x, y;
        const char* expected;
    } cases[] = {
        {10, 10, "back"},     {60, 60, "front"},    {149, 149, "front"}, {150, 150, "back"},  {210, 10, "clear"},
        {310, 10, "back"},    {20, 220, "scene"},   {5, 205, "back"},    {100, 300, "back"},  {320, 320, "back"},
        {500, 500, "-"},
    };
    for (auto& c : cases) EXPECT_EQ(nameAt(app(), c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(DisplayListTest, TouchIsCapturedByItsObjectAndBubbles) {
    auto box = std::make_shared<Sprite>();
    box->setName("box");
    auto button = quad("button", 0, 0, 100, 100);
    box->addChild(button);
    stage().addChild(box);
    stage().addChild(quad("other", 200, 0, 100, 100));
    Recorder onButton, onBox, onOther;
    button->addEventListener(TouchEvent::TOUCH, &onButton, &Recorder::onTouch);
    button->addEventListener(TouchEvent::TOUCH, &onButton, &Recorder::onTouch);  // registered once
    box->addEventListener(TouchEvent::TOUCH, &onBox, &Recorder::onTouch);
    // Index 1 is the "other" quad, which relies on the stage starting empty and the box being
    // added first.
    stage().getChildAt(1)->addEventListener(TouchEvent::TOUCH, &onOther, &Recorder::onTouch);

    drag(50, 50, 250, 50, 2);  // begins on the button, ends over the other quad
    // Four events: BEGAN, two in between, ENDED. If the repeated registration counted, there would
    // be eight.
    ASSERT_EQ(onButton.heard.size(), 4u);
    EXPECT_EQ(onBox.heard.size(), 4u);
    EXPECT_TRUE(onOther.heard.empty());
    EXPECT_EQ(onBox.heard[0].currentTarget, "box");
    EXPECT_EQ(onBox.heard[0].target, "button");
    EXPECT_EQ(onButton.heard.front().touches[0].second, TouchPhase::BEGAN);
    EXPECT_EQ(onButton.heard.back().touches[0].second, TouchPhase::ENDED);
}

TEST_F(DisplayListTest, OneEventCarriesEveryTouchOfTheFrame) {
    auto pad = quad("pad", 0, 0, 500, 500);
    stage().addChild(pad);
    Recorder r;
    pad->addEventListener(TouchEvent::TOUCH, &r, &Recorder::onTouch);
    std::vector<const Touch*> moved;
    // Shares its owner with the recorder but is a different callback, so both run for each event.
    // The list is replaced every time, and only its size is read after the event.
    pad->addEventListener(TouchEvent::TOUCH, &r, [&](Event& e) {
        auto& te = static_cast<TouchEvent&>(e);
        moved = te.getTouches(&stage(), TouchPhase::MOVED);  // any ancestor serves as target
    });
    multiBegin({{1, 10, 10}, {2, 100, 100}});
    ASSERT_EQ(r.heard.size(), 1u);
    EXPECT_EQ(r.heard[0].touches.size(), 2u);
    // Only finger 2 is passed here, yet the event also lists finger 1, as STATIONARY.
    multiMove({{2, 120, 100}});
    ASSERT_EQ(r.heard.size(), 2u);
    EXPECT_EQ(r.heard[1].touches, (std::vector<std::pair<int, TouchPhase>>{{1, TouchPhase::STATIONARY}, {2, TouchPhase::MOVED}}));
    EXPECT_EQ(moved.size(), 1u);
    multiEnd({{1, 10, 10}, {2, 120, 100}});
    EXPECT_EQ(r.heard.size(), 3u);
    // With both fingers up, further frames must bring no more touch events.
    stepFrames(3);
    EXPECT_EQ(r.heard.size(), 3u);
}

TEST_F(DisplayListTest, SetChildIndexTakesOutThenInserts) {
    auto layer = std::make_shared<Sprite>();
    std::vector<QuadPtr> q;
    for (const char* n : {"a", "b", "c", "d"}) {
        q.push_back(quad(n, 0, 0, 1, 1));
        layer->addChild(q.back());
    }
    auto order = [&] {
        std::string s;
        for (auto& c : layer->children()) s += c->name();
        return s;
    };
    // The index counts after the removal: without "a" the list is "bcd", and position 2 falls
    // between "c" and "d". Counting before the removal would give "bacd".
    layer->setChildIndex(q[0].get(), 2);
    EXPECT_EQ(order(), "bcad");
    layer->setChildIndex(q[3].get(), 0);
    EXPECT_EQ(order(), "dbca");
    layer->addChild(q[1]);  // already here: moves to the top
    EXPECT_EQ(order(), "dcab");
    // An index past the end is clamped to the top; the negative one further down is clamped to the
    // bottom in the same way.
    layer->setChildIndex(q[2].get(), 99);
    EXPECT_EQ(order(), "dabc");
    EXPECT_EQ(layer->getChildIndex(q[0].get()), 1);
    auto other = std::make_shared<Sprite>();
    other->addChildAt(q[0], -5);  // moves between parents
    EXPECT_EQ(order(), "dbc");
    EXPECT_EQ(q[0]->parent(), other.get());
}

TEST_F(DisplayListTest, HandlersMayRemoveTheirObjectOrTheWholeScreen) {
    auto screen = std::make_shared<Sprite>();
    auto button = quad("button", 0, 0, 100, 100);
    screen->addChild(button);
    stage().addChild(screen);
    int later = 0;
    struct Owner {
        int calls = 0;
    } a, b;
    // Captures by reference so that it can drop the test's own pointers to the button and the
    // screen. From then on only the running dispatch and the app can keep them alive, which is the
    // case under test.
    button->addEventListener(TouchEvent::TOUCH, &a, [&](Event&) {
        ++a.calls;
        button->removeEventListener(TouchEvent::TOUCH, &b);  // the next listener is skipped
        screen->removeFromParent(true);                      // the whole screen goes
        screen.reset();
        button.reset();
    });
    button->addEventListener(TouchEvent::TOUCH, &b, [&](Event&) { ++later; });
    // Must be taken before the tap, because the handler empties the pointer it is made from.
    std::weak_ptr<Sprite> watch = screen;
    tap(50, 50);
    // A second call would mean that the removed button still hears the rest of the touch.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(watch.expired());  // released at the end of the frame

    auto ticker = quad("ticker", 0, 0, 1, 1);
    stage().addChild(ticker);
    int frames = 0;
    // The address of the counter serves as the listener's owner; the owner need not be an object
    // with methods.
    ticker->addEventListener(EnterFrameEvent::ENTER_FRAME, &frames, [&](Event&) {
        ++frames;
        ticker->dispose();
        ticker.reset();
    });
    stepFrames(3);
    EXPECT_EQ(frames, 1);
    // Zero needs both removals to have worked: the screen's in the tap and the ticker's in its
    // first frame.
    EXPECT_EQ(stage().numChildren(), 0);
}

TEST_F(DisplayListTest, RemoveAllListenersOfDropsAnOwnerEverywhere) {
    struct Owner {
        int n = 0;
        void onEvent(Event&) { ++n; }
    } gone, stays;
    auto s1 = std::make_shared<Sprite>(), s2 = std::make_shared<Sprite>();
    for (auto* s : {s1.get(), s2.get()}) {
        s->addEventListener(EventType::CHANGE, &gone, &Owner::onEvent);
        s->addEventListener(EventType::COMPLETE, &gone, &Owner::onEvent);
        s->addEventListener(EventType::CHANGE, &stays, &Owner::onEvent);
    }
    stage().addEventListener(EventType::CHANGE, &gone, [&](Event&) { ++gone.n; }, 7);
    EventDispatcher::removeAllListenersOf(&gone);
    // The element type is spelled out because sprite and stage pointers differ and would not
    // deduce to one list type.
    for (auto* d : std::initializer_list<EventDispatcher*>{s1.get(), s2.get(), &stage()}) {
        d->dispatchEventWith(EventType::CHANGE);
        d->dispatchEventWith(EventType::COMPLETE);
    }
    EXPECT_EQ(gone.n, 0);
    // One CHANGE from each sprite; this owner never listened for COMPLETE or on the stage. Had the
    // removal missed everything, the other count would be 5.
    EXPECT_EQ(stays.n, 2);
    EXPECT_FALSE(s1->hasEventListener(EventType::COMPLETE));
}

TEST_F(DisplayListTest, BoundsFollowTransformsAndSizeSettersScale) {
    auto box = std::make_shared<Sprite>();
    box->setPosition(100, 50);
    auto q = quad("q", 0, 0, 40, 20);
    q->setPivotX(20);
    q->setScaleX(-2);  // mirrored, still 80 wide
    box->addChild(q);
    stage().addChild(box);
    // Local x from 0 to 40, less the pivot 20 and times -2, runs from 40 to -40. Adding the box's
    // 100 gives 60 to 140, so the left edge includes the parent's position.
    Rect b = q->getBounds(nullptr);
    EXPECT_FLOAT_EQ(b.x, 60);
    EXPECT_FLOAT_EQ(b.width, 80);
    EXPECT_FLOAT_EQ(q->width(), 80);
    // Halving the width from 80 to 40 halves the scale from -2 to -1: the size setter keeps the
    // mirroring.
    q->setWidth(40);
    EXPECT_FLOAT_EQ(q->scaleX(), -1);
    q->setRotation(90);
    // Turned a quarter, the quad's height of 20 becomes its width. The tolerance absorbs the
    // rounding of the rotation.
    EXPECT_NEAR(q->width(), 20, 1e-4);
    // Local x 20 is the pivot, which neither scale nor rotation moves, so it lands on the box's x
    // of 100; the way back must return 20.
    Point g = q->localToGlobal({20, 0});
    EXPECT_NEAR(g.x, 100, 1e-4);
    Point l = q->globalToLocal(g);
    EXPECT_NEAR(l.x, 20, 1e-4);
}
