// When the game lets the frame loop sleep, driven through the real game headless: a settled
// title asks for no frame at all, and in a level the play screen's per-frame handler asks for one
// only when something it shows changes next.
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ModesFixture.h"
#include "NoticeBanner.h"
#include "platform/core/FrameWake.h"

namespace {

using platform::NO_FRAME_DUE;

constexpr double STEP = 1.0 / 60.0;

class IdleFramesTest : public ModesTest {
protected:
    platform::App& app() { return platform::App::instance(); }
    // When the play screen's per-frame handler next has work, as the frame loop asks it.
    double playDue() { return h->global()._gameS->listenersDueIn(platform::EventType::ENTER_FRAME); }

    // The drawn pixels of the clock and hint gauges, below the skull light that pulses over the
    // clock's top.
    std::vector<uint32_t> gauges() {
        const auto stage = app().readStagePixels();
        std::vector<uint32_t> out;
        auto take = [&](platform::Rect r, float fromY) {
            for (int y = static_cast<int>(std::max(r.y, fromY)); y < static_cast<int>(r.bottom()); ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
                    out.push_back(stage[static_cast<std::size_t>(y) * platform::Stage::STAGE_WIDTH + x]);
        };
        take(gs().timerFill->getBounds(nullptr), gs().lighting->getBounds(nullptr).bottom() + 1);
        take(gs().hintFill->getBounds(nullptr), 0);
        return out;
    }

    // Frames of a sixtieth past the moment the play screen says it is next due: in those that end
    // before it nothing that `shown` reads changes (and the moment comes nearer as the clock runs),
    // by the one that reaches it something has. Within a millisecond either way counts as on time:
    // the loop wakes that much late on purpose.
    template <class Shown>
    void expectNothingChangesUntilDue(const std::function<Shown()>& shown) {
        constexpr double MARGIN = 0.001;
        const double due = playDue();
        ASSERT_GT(due, 2 * STEP);
        ASSERT_LT(due, 60.0);
        const Shown before = shown();
        double passed = 0;
        while (passed + STEP <= due - MARGIN) {
            h->step();
            passed += STEP;
            ASSERT_TRUE(shown() == before) << "changed " << passed << " s in, " << due - passed << " s before it was due";
            ASSERT_NEAR(playDue(), due - passed, 1e-4);
        }
        while (passed < due + MARGIN) {
            h->step();
            passed += STEP;
        }
        EXPECT_FALSE(shown() == before) << "nothing changed by " << passed << " s, due at " << due << " s";
    }
};

TEST_F(IdleFramesTest, ASettledTitleAsksForNoFrame) {
    h->step(120);
    EXPECT_EQ(app().frameDueIn(), NO_FRAME_DUE);
}

// A save ends on the store's writer thread: that wakes the sleeping loop, and the frame it brings
// tells the player when the save failed.
TEST_F(IdleFramesTest, ASaveEndingWhileTheTitleSleepsBringsTheFrameThatTellsOfIt) {
    h->step(120);
    ASSERT_EQ(app().frameDueIn(), NO_FRAME_DUE);
    platform::LocalStore::failWritesForTests(ENOSPC);
    TSaveGame::save();
    EXPECT_TRUE(app().waitForEvents(30));
    platform::LocalStore::waitForWrites();
    platform::LocalStore::failWritesForTests(0);
    EXPECT_EQ(app().frameDueIn(), 0);
    h->step();
    EXPECT_TRUE(h->game()._saveNotice->showing());
    h->step(600);  // the notice comes and goes
    EXPECT_EQ(app().frameDueIn(), NO_FRAME_DUE);
}

struct RestCase {
    const char* name;
    int difficulty;
    bool hintCharged;
    bool clockRuns;
};
std::ostream& operator<<(std::ostream& os, const RestCase& c) { return os << c.name; }

class LevelAtRestTest : public IdleFramesTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(LevelAtRestTest, AsksForNoFrameUntilAGaugeShowsItsNextChange) {
    const RestCase& c = GetParam();
    extrasGame(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, c.difficulty);
    playsupport::closeDialog();
    if (!c.hintCharged) {
        h->tap(101.5f, 531);  // the hint empties the charge
        h->step(300);         // and its pointer has flown
    }
    h->step();
    ASSERT_EQ(gs().hasHint, c.hintCharged);
    if (!c.clockRuns && c.hintCharged) {
        EXPECT_EQ(playDue(), NO_FRAME_DUE);
        return;
    }
    expectNothingChangesUntilDue<std::vector<uint32_t>>([&] { return gauges(); });
}

INSTANTIATE_TEST_SUITE_P(Gauges, LevelAtRestTest,
                         ::testing::Values(RestCase{"ClockAlone", ConstClass::NORMAL_DIFFICULTY, true, true},
                                           RestCase{"ClockAndHintCharge", ConstClass::NORMAL_DIFFICULTY, false, true},
                                           RestCase{"HintChargeAlone", ConstClass::CASUAL_DIFFICULTY, false, false},
                                           RestCase{"NothingMoves", ConstClass::CASUAL_DIFFICULTY, true, false}),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

TEST_F(IdleFramesTest, TheMemoriseCountdownIsDueWhenItsNumberChanges) {
    extrasGame(ConstClass::MEMORY_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    ASSERT_TRUE(gs().onMemorize);
    h->step(20);  // off a whole second
    expectNothingChangesUntilDue<std::string>([&] { return dialogs().widgetNotifInfo->text(); });
    // Past its end the frame after closes the dialog.
    runClock(gs().memorizeDuration - 0.5);
    ASSERT_TRUE(h->stepUntil([&] { return gs().memorizeDuration < 0; }));
    ASSERT_TRUE(gs().onMemorize);
    EXPECT_EQ(playDue(), 0);
    h->step();
    EXPECT_FALSE(gs().onMemorize);
}

TEST_F(IdleFramesTest, TheCountUpTakesEveryFrameAndThePauseNone) {
    extrasGame(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    playsupport::closeDialog();
    h->step();
    ScoreManager::updateScore(5000);
    int frames = 0;
    while (ScoreManager::updatingScore && frames < 600) {
        EXPECT_EQ(playDue(), 0) << frames;
        h->step();
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_GT(playDue(), 0);
    h->tap(74, 574);  // pause
    ASSERT_EQ(dialogs().activeState, TWindowState::PAUSE_GAME);
    EXPECT_EQ(playDue(), NO_FRAME_DUE);
}

}  // namespace

TEST_F(IdleFramesTest, AtRestTheSkullLightIsDrawnOverWhatIsKeptBeneathItAsTheFrameDrawnWhole) {
    extrasGame(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    playsupport::closeDialog();
    h->step(2);
    const uint64_t kept = app().framesDrawnOverKeptPixels();
    // Over a turn of the light (from dim back to bright) and past several ticks of the clock
    // beneath it, which must show through what is kept.
    constexpr int FRAMES = 150;
    const std::vector<uint32_t> clockBefore = gauges();
    for (int i = 0; i < FRAMES; ++i) {
        h->step();
        if (i % 10 != 9) continue;
        const std::vector<uint32_t> shown = app().readWindowPixels(), whole = app().readStagePixels();
        ASSERT_EQ(shown.size(), whole.size());
        int differ = 0;
        for (std::size_t p = 0; p < whole.size(); ++p) differ += shown[p] != whole[p];
        EXPECT_EQ(differ, 0) << "frame " << i;
    }
    EXPECT_FALSE(gauges() == clockBefore);
    EXPECT_GE(app().framesDrawnOverKeptPixels() - kept, static_cast<uint64_t>(FRAMES / 2));
}
