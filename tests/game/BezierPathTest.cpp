// The sampled flight curve: its samples, the pace of a run and the hand-off to the round.
#include <gtest/gtest.h>

#include <cmath>

#include "CubicHermiteInteropolation/BezierPath.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "platform/tween/Juggler.h"
#include "vorn/Global.h"

namespace {

// A round that only records the removals it is asked for.
class RecordingRound : public HOClass {
public:
    // Replaces the real removal, so the hand-off can be observed without building a round.
    void removeItem(int targetID, int UIIdx) override {
        ++removals;
        lastTarget = targetID;
        lastEntry = UIIdx;
    }
    // -1 means that no removal has been asked for yet.
    int removals = 0, lastTarget = -1, lastEntry = -1;
};

class BezierPathTest : public ::testing::Test {
protected:
    // Both singletons are reset first, so no tween or screen from an earlier test takes part. The
    // play screen is then wired by hand with just what the hand-off needs: ready set to true and a
    // round to call.
    void SetUp() override {
        platform::Juggler::resetMainForTests();
        vorn::Global::resetForTests();
        auto* g = vorn::Global::getInstance();
        g->gameScreen = std::make_shared<GameScreen>();
        g->gameScreen->_global = g;
        g->gameScreen->ready = true;
        round = std::make_shared<RecordingRound>();
        g->gameScreen->_HOClass = round;
        follower = std::make_shared<platform::Sprite>();
        path = std::make_shared<BezierPath>();
        path->init({{0, 0}, {100, 0}, {200, 100}, {300, 300}});
        path->setFollower(follower);
    }
    // The path and the round are released before the global object and the juggler they worked
    // with are reset.
    void TearDown() override {
        path.reset();
        vorn::Global::getInstance()->gameScreen->_HOClass.reset();
        vorn::Global::resetForTests();
        platform::Juggler::resetMainForTests();
    }
    // A step of 0.05 makes one second exactly 20 updates, which keeps the expected samples easy to
    // work out. The tolerance prevents an extra step from rounding.
    static void advance(double seconds, double step = 1.0 / 60.0) {
        for (double t = 0; t < seconds - 1e-9; t += step) platform::Juggler::main().advanceTime(step);
    }
    std::shared_ptr<RecordingRound> round;
    std::shared_ptr<platform::Sprite> follower;
    BezierPathPtr path;
};

TEST_F(BezierPathTest, SamplesTwoThousandAndOnePointsFromP0ToP3) {
    const auto& s = path->plotPoints();
    // 2000 intervals plus the starting point.
    ASSERT_EQ(s.size(), 2001u);
    EXPECT_FLOAT_EQ(s.front().x, 0);
    EXPECT_FLOAT_EQ(s.front().y, 0);
    EXPECT_NEAR(s.back().x, 300, 1e-3);
    EXPECT_NEAR(s.back().y, 300, 1e-3);
}

TEST_F(BezierPathTest, LinearRunIsHalfwayAfterHalfItsTimeAndHandsOffOnceAfterTheWait) {
    path->start(1.0, 7, 2, platform::Transitions::LINEAR);
    advance(0.5, 0.05);
    // Half of 2001 is about 1000. The margin of two allows for rounding of the position.
    EXPECT_NEAR(path->positionCount, 1000, 2);
    const auto& mid = path->plotPoints()[static_cast<std::size_t>(path->positionCount)];
    EXPECT_FLOAT_EQ(follower->x(), mid.x);
    advance(0.5, 0.05);
    // The last update reaches 2001 and moves nothing: the follower stays on the sample reached
    // before it (t = 0.95, and x runs linearly with t on this curve).
    EXPECT_NEAR(follower->x(), 285, 0.5);
    EXPECT_EQ(round->removals, 0);
    // The run ended at 1.0 seconds. Nothing is removed by 1.1, and by 1.25 the one removal has
    // come with the target and entry given to start.
    advance(0.1, 0.05);
    EXPECT_EQ(round->removals, 0);
    advance(0.15, 0.05);
    EXPECT_EQ(round->removals, 1);
    EXPECT_EQ(round->lastTarget, 7);
    EXPECT_EQ(round->lastEntry, 2);
    // Two idle seconds would reveal a repeated hand-off.
    advance(2.0);
    EXPECT_EQ(round->removals, 1);
}

TEST_F(BezierPathTest, RunWithoutAnEaseUsesTheQuinticEaseOut) {
    path->start(1.0, 1, 0);
    EXPECT_EQ(path->ease, platform::Transitions::EASE_OUT_QUINT);
    advance(0.5, 0.05);
    // That is 0.96875 of 2001, about 1938, while a linear run would be near 1000.
    EXPECT_GT(path->positionCount, 1800);  // 1 - 0.5^5 of the way
}

TEST_F(BezierPathTest, LeavingThePlayScreenDuringTheWaitCallsNoRemoval) {
    path->start(0.5, 3, 0, platform::Transitions::LINEAR);
    // The run takes 0.5 seconds, so this stops inside the wait. The screen is ready when the wait
    // begins and not when it ends, so the later state has to decide.
    advance(0.55);
    vorn::Global::getInstance()->gameScreen->ready = false;
    advance(0.5);
    EXPECT_EQ(round->removals, 0);
}

TEST_F(BezierPathTest, KillDropsAHandOffThatIsWaiting) {
    path->start(0.5, 3, 0, platform::Transitions::LINEAR);
    advance(0.55);
    // Makes sure that a hand-off really is waiting. The screen stays ready here, so kill alone
    // must prevent the removal.
    EXPECT_TRUE(path->handOffPending());
    path->kill();
    advance(0.5);
    EXPECT_EQ(round->removals, 0);
}

TEST(FlightTime, BandEdges) {
    // The values fit 0.3 plus jarak times a rate: 0.0025 below 200, 0.0015 from 200 to 500 and
    // 0.001 above. At 200 that gives 0.3 + 0.3 = 0.6, less than the 0.7975 for 199, so the time
    // drops at each edge.
    const std::pair<double, double> cases[] = {{199, 0.7975}, {200, 0.6}, {500, 1.05}, {501, 0.801}, {0, 0.3}};
    for (const auto& [jarak, seconds] : cases) EXPECT_NEAR(HOClass::flightTime(jarak), seconds, 1e-9) << jarak;
}

}  // namespace
