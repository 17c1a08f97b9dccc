#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/tween/Juggler.h"

using namespace platform;

namespace {

struct EaseCase {
    const char* name;
    double at0, at25, at50, at100;
};

// Values of the standard curves, worked out by hand from their formulas.
const EaseCase EASES[] = {
    {Transitions::LINEAR, 0, 0.25, 0.5, 1},
    {Transitions::EASE_IN, 0, 0.0625, 0.25, 1},
    {Transitions::EASE_OUT, 0, 0.4375, 0.75, 1},
    {Transitions::EASE_IN_OUT, 0, 0.125, 0.5, 1},
    {Transitions::EASE_OUT_ELASTIC, 0, 0.9116116523516815, 1.015625, 1},
    {Transitions::EASE_OUT_BACK, 0, 0.8174096875, 1.0876975, 1},
    {Transitions::EASE_IN_EXPO, 0, 0.005524271728019903, 0.03125, 1},
    {Transitions::EASE_OUT_EXPO, 0, 0.8232233047033631, 0.96875, 1},
    {Transitions::EASE_OUT_QUINT, 0, 0.7626953125, 0.96875, 1},
    {"noSuchCurve", 0, 0.25, 0.5, 1},
};

TEST(TransitionsTest, EaseTable) {
    for (const EaseCase& c : EASES) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Transitions::apply(c.name, 0.0), c.at0, 1e-9);
        EXPECT_NEAR(Transitions::apply(c.name, 0.25), c.at25, 1e-9);
        EXPECT_NEAR(Transitions::apply(c.name, 0.5), c.at50, 1e-9);
        EXPECT_NEAR(Transitions::apply(c.name, 1.0), c.at100, 1e-12);
    }
}

class JugglerTest : public ::testing::Test {
protected:
    void SetUp() override { Juggler::resetMainForTests(); }
    void TearDown() override { Juggler::resetMainForTests(); }
    void step(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i) j.advanceTime(dt);
    }
    Juggler j;
    std::shared_ptr<Sprite> sprite = std::make_shared<Sprite>();
    std::vector<std::string> order;
};

TEST_F(JugglerTest, DelayThenStartValuesReadLateThenUpdateAndCompleteInOrder) {
    sprite->setX(10);
    auto t = j.tween(sprite, 1.0, Transitions::LINEAR);
    t->animate(TweenProperty::X, 110).animate(TweenProperty::ALPHA, 0).setDelay(0.5);
    t->onUpdate([&] { order.push_back("update"); });
    t->onComplete([&] {
        order.push_back("complete");
        EXPECT_FALSE(j.contains(t.get()));  // already out of the juggler
    });
    j.delayedCall(1.2, [&] { order.push_back("call"); });

    step(4);                // 0.4 s: still in the delay
    sprite->setX(50);       // the start value is read when the tween starts
    EXPECT_TRUE(order.empty());
    step(2);                // 0.6 s: 0.1 s into the tween
    EXPECT_NEAR(sprite->x(), 56, 1e-3);
    EXPECT_NEAR(sprite->alpha(), 0.9, 1e-3);
    step(10);               // 1.6 s: done
    EXPECT_FLOAT_EQ(sprite->x(), 110);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.back(), "complete");
    EXPECT_EQ(std::count(order.begin(), order.end(), "call"), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), "complete"), 1);
    // The delayed call fired at 1.2 s, before the tween's end at 1.5 s.
    EXPECT_LT(std::find(order.begin(), order.end(), "call"), std::find(order.begin(), order.end(), "complete"));
    EXPECT_EQ(j.size(), 0u);
}

TEST_F(JugglerTest, KillPauseResumeAndAddingTwiceKeepsOne) {
    bool completed = false, called = false;
    auto t = j.tween(sprite, 1.0, Transitions::LINEAR);
    t->animate(TweenProperty::Y, 100).onComplete([&] { completed = true; });
    auto call = j.delayedCall(0.5, [&] { called = true; });
    j.add(t);
    EXPECT_EQ(j.size(), 2u);

    step(2);
    t->pause();
    step(5);
    EXPECT_NEAR(sprite->y(), 20, 1e-3);  // frozen while paused
    t->resume();
    step(1);
    EXPECT_NEAR(sprite->y(), 30, 1e-3);
    EXPECT_TRUE(called);

    // Killing the tween leaves a separate pending call alone.
    auto later = j.delayedCall(0.3, [&] { order.push_back("later"); });
    t->kill();
    EXPECT_FALSE(j.contains(t.get()));
    step(10);
    EXPECT_FALSE(completed);
    EXPECT_NEAR(sprite->y(), 30, 1e-3);
    EXPECT_EQ(order, std::vector<std::string>{"later"});

    // A killed call never fires.
    auto never = j.delayedCall(0.1, [&] { order.push_back("never"); });
    never->kill();
    step(3);
    EXPECT_EQ(order, std::vector<std::string>{"later"});
    EXPECT_EQ(j.size(), 0u);
}

TEST_F(JugglerTest, CompletionMayStartANewTweenOnTheSameObjectWhichStartsNextFrame) {
    auto fadeOut = j.tween(sprite, 0.2, Transitions::LINEAR);
    fadeOut->fadeTo(0).onComplete([&] {
        EXPECT_FALSE(j.containsTweens(sprite.get()));
        j.tween(sprite, 0.2, Transitions::LINEAR)->fadeTo(1).onComplete([&] { order.push_back("in"); });
        order.push_back("out");
    });
    step(2);
    EXPECT_EQ(order, std::vector<std::string>{"out"});
    EXPECT_FLOAT_EQ(sprite->alpha(), 0);  // the new tween has not run yet this frame
    EXPECT_TRUE(j.containsTweens(sprite.get()));
    step(1);
    EXPECT_NEAR(sprite->alpha(), 0.5, 1e-3);
    step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"out", "in"}));

    // removeTweens takes only that object's tweens.
    auto other = std::make_shared<Sprite>();
    j.tween(sprite, 1)->moveTo(5, 5);
    j.tween(other, 1)->moveTo(5, 5);
    j.removeTweens(sprite.get());
    EXPECT_FALSE(j.containsTweens(sprite.get()));
    EXPECT_TRUE(j.containsTweens(other.get()));
}

// A repeating tween plays exactly as the chain it replaces, each tween started from its end in the
// last one's completion: frame by frame the same values, whatever the frame lengths.
TEST_F(JugglerTest, ARepeatPlaysAsTheChainOfTweensStartedFromEachEnd) {
    auto chained = std::make_shared<Sprite>();
    std::function<void(bool)> leg = [&](bool down) {
        j.tween(chained, 0.5, Transitions::EASE_IN)->fadeTo(down ? 0.25f : 1.0f).onComplete([&, down] { leg(!down); });
    };
    leg(true);
    j.tween(sprite, 0.5, Transitions::EASE_IN)->fadeTo(0.25f).setRepeat(-1, true);
    const double steps[] = {0.016, 0.05, 0.1, 0.0334, 0.2, 0.07};
    for (int frame = 0; frame < 120; ++frame) {
        j.advanceTime(steps[frame % 6]);
        ASSERT_FLOAT_EQ(sprite->alpha(), chained->alpha()) << "frame " << frame;
    }
    EXPECT_EQ(j.size(), 2u);  // the repeat is still the tween it was

    // A counted repeat ends after its last run, and only then completes.
    int completed = 0;
    j.purge();
    sprite->setX(0);
    j.tween(sprite, 1.0, Transitions::LINEAR)->animate(TweenProperty::X, 10).setRepeat(2).onComplete([&] { ++completed; });
    step(20, 0.125);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(sprite->x(), 5);  // the third run, halfway: each run starts again from 0
    step(4, 0.125);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(j.size(), 0u);
}

TEST_F(JugglerTest, TweenOfAGoneTargetFinishesSilently) {
    bool updated = false, completed = false;
    {
        auto doomed = std::make_shared<Sprite>();
        j.tween(doomed, 1.0)->moveTo(100, 100).onUpdate([&] { updated = true; }).onComplete([&] { completed = true; });
    }
    step(1);
    EXPECT_FALSE(updated);
    EXPECT_FALSE(completed);
    EXPECT_EQ(j.size(), 0u);
}

TEST_F(JugglerTest, CustomNumbersClipRectAndNestedJugglers) {
    float count = 0;
    auto t = std::make_shared<Tween>(std::weak_ptr<DisplayObject>(), 1.0, Transitions::LINEAR);
    t->animate([&] { return count; }, [&](float v) { count = v; }, 2001);
    sprite->setClipRect(Rect{0, 0, 100, 100});
    auto clip = std::make_shared<Tween>(sprite, 1.0, Transitions::LINEAR);
    clip->animate(TweenProperty::CLIP_X, 50);

    // A juggler is itself animatable: the app's juggler drives it.
    auto inner = std::make_shared<Juggler>();
    inner->add(t);
    inner->add(clip);
    Juggler::main().add(inner);
    for (int i = 0; i < 5; ++i) Juggler::main().advanceTime(0.1);
    EXPECT_NEAR(count, 1000.5f, 0.5f);
    EXPECT_NEAR(sprite->clipRect()->x, 25, 1e-3);
    inner->pause();
    Juggler::main().advanceTime(0.5);
    EXPECT_NEAR(count, 1000.5f, 0.5f);
    inner->resume();
    for (int i = 0; i < 6; ++i) Juggler::main().advanceTime(0.1);
    EXPECT_FLOAT_EQ(count, 2001);
    EXPECT_FLOAT_EQ(sprite->clipRect()->x, 50);
}

}  // namespace
