// The play screen's zoom, pan and lens, its buttons and penalty, the hint's run, circling and
// wiggle, and what each Classic variant shows, all driven through the real game headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "PlaySupport.h"
#include "platform/app/App.h"
#include "platform/display/Image.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/particles/ParticleSystem.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

using platform::TouchPhase;

namespace {

class PlayAuditTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<GameHarness>();
        ASSERT_TRUE(playsupport::bootWithProfile(*h));
    }
    void TearDown() override { h.reset(); }

    GameScreen& gs() { return *h->global().gameScreen; }
    HOClass& round() { return *gs()._HOClass; }
    TWindowDisplay& dialogs() { return *TGlobalClass::_windowDisplay; }
    platform::App& app() { return platform::App::instance(); }

    // What the Extras dialogs leave before a level, then the level with its dialog closed.
    void extras(int mode, int style, int difficulty, bool newGame = true) {
        TGlobalClass::arcadeMode = false;
        TGlobalClass::gameMode = mode;
        TGlobalClass::HOMode = style;
        TGlobalClass::gameDifficulty = difficulty;
        TGlobalClass::newGame = newGame;
        ASSERT_NO_FATAL_FAILURE(playsupport::enterPlay(*h));
        closeDialog();
    }
    void closeDialog() {
        playsupport::closeDialog();
        h->step();
    }
    void touch(TouchPhase phase, float x, float y, int id = 0) {
        app().injectTouch(id, phase, x, y);
        h->step();
    }
    void tapAt(float x, float y) {
        touch(TouchPhase::BEGAN, x, y);
        touch(TouchPhase::ENDED, x, y);
    }
    // Two fingers from (a0, b0) to (a1, b1), in one move.
    void pinch(platform::Point a0, platform::Point b0, platform::Point a1, platform::Point b1) {
        app().injectTouch(0, TouchPhase::BEGAN, a0.x, a0.y);
        app().injectTouch(1, TouchPhase::BEGAN, b0.x, b0.y);
        h->step();
        app().injectTouch(0, TouchPhase::MOVED, a1.x, a1.y);
        app().injectTouch(1, TouchPhase::MOVED, b1.x, b1.y);
        h->step();
        app().injectTouch(0, TouchPhase::ENDED, a1.x, a1.y);
        app().injectTouch(1, TouchPhase::ENDED, b1.x, b1.y);
        h->step();
    }
    std::optional<platform::Point> backgroundPoint() { return playsupport::backgroundPoint(gs()); }
    std::optional<platform::Point> pointOn(int k) { return playsupport::pointOn(round(), k); }
    // The shown entry items of a picture list, in entry order.
    std::vector<int> shownCopies() {
        std::vector<int> out;
        for (auto& c : round().itemUIAr)
            if (c->displayed && !c->itemIsFound) out.push_back(c->itemIdx);
        return out;
    }
    platform::Rect backgroundOnStage() { return gs()._background->getBounds(h->global()._gameS.get()); }
    void expectSceneCoversStage() {
        const platform::Rect b = backgroundOnStage();
        EXPECT_LE(b.left(), 1024 - gs()._backgroundWidth + 0.01);
        EXPECT_GE(b.right(), 1024 - 0.01);
        EXPECT_LE(b.top(), 0.01);
        EXPECT_GE(b.bottom(), 600 - 0.01);
    }
    platform::Point clipOnStage() {
        const platform::Rect c = *gs().zoomContainer->clipRect();
        return gs().zoomContainer->localToGlobal({c.x, c.y});
    }

    std::unique_ptr<GameHarness> h;
};

// ---- zoom and pan -----------------------------------------------------------------------------

TEST_F(PlayAuditTest, ZoomStaysBetweenOneAndTwoAndPansNeverBareAStageEdge) {
    extras(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    auto& zc = *gs().zoomContainer;
    auto bg = backgroundPoint();
    ASSERT_TRUE(bg);

    // At zoom 1 every step would bare an edge: the scene stays, and the gesture is a drag.
    touch(TouchPhase::BEGAN, bg->x, bg->y);
    touch(TouchPhase::MOVED, bg->x + 40, bg->y + 30);
    touch(TouchPhase::ENDED, bg->x + 40, bg->y + 30);
    EXPECT_FLOAT_EQ(zc.x(), 0);
    EXPECT_FLOAT_EQ(zc.y(), 0);
    EXPECT_TRUE(gs().touchDragged);
    EXPECT_EQ(round().missClickCount, 0);

    // Two fingers that stood on one point give no ratio: the zoom stays at 1.
    pinch({600, 300}, {600, 300}, {550, 300}, {650, 300});
    EXPECT_FLOAT_EQ(zc.scaleX(), 1);

    // Spreading three times apart stops at 2; the scene still covers the stage.
    pinch({560, 300}, {660, 300}, {460, 300}, {760, 300});
    EXPECT_FLOAT_EQ(zc.scaleX(), 2);
    EXPECT_FLOAT_EQ(zc.scaleY(), 2);
    expectSceneCoversStage();

    // A small move at zoom 2 pans the scene and still ends as a tap (a miss on the background).
    bg = backgroundPoint();
    ASSERT_TRUE(bg);
    const float x0 = zc.x(), y0 = zc.y();
    const float dx = backgroundOnStage().left() < -10 ? 10.0f : -10.0f;
    touch(TouchPhase::BEGAN, bg->x, bg->y);
    touch(TouchPhase::MOVED, bg->x + dx, bg->y);
    touch(TouchPhase::ENDED, bg->x + dx, bg->y);
    EXPECT_FLOAT_EQ(zc.x(), x0 + dx);
    EXPECT_FLOAT_EQ(zc.y(), y0);
    EXPECT_FALSE(gs().touchDragged);
    EXPECT_EQ(round().missClickCount, 1);

    // Dragging far to the right: steps that would bare the left edge are refused whole, so the
    // scene stops short of that edge rather than sliding onto it.
    bg = backgroundPoint();
    ASSERT_TRUE(bg);
    touch(TouchPhase::BEGAN, bg->x, bg->y);
    for (int i = 1; i <= 160; ++i) {
        touch(TouchPhase::MOVED, bg->x + 30.0f * static_cast<float>(i) / 4, bg->y);
        expectSceneCoversStage();
    }
    touch(TouchPhase::ENDED, bg->x + 1200, bg->y);
    EXPECT_LT(backgroundOnStage().left(), 1024 - gs()._backgroundWidth);
    EXPECT_GT(backgroundOnStage().left(), 1024 - gs()._backgroundWidth - 7.5 - 0.01);

    // Pinching together stops at 1, with the background back on its home place.
    pinch({400, 300}, {800, 300}, {590, 300}, {610, 300});
    EXPECT_FLOAT_EQ(zc.scaleX(), 1);
    const platform::Rect b = backgroundOnStage();
    EXPECT_NEAR(b.left(), 1024 - gs()._backgroundWidth, 0.01);
    EXPECT_NEAR(b.top(), 0, 0.01);
}

TEST_F(PlayAuditTest, TheHintTakesAZoomBackInAFifthOfASecondAndRefusesPansMeanwhile) {
    extras(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    auto& zc = *gs().zoomContainer;
    pinch({560, 300}, {660, 300}, {460, 300}, {760, 300});
    ASSERT_FLOAT_EQ(zc.scaleX(), 2);
    ASSERT_TRUE(gs().hasHint);
    tapAt(101.5f, 531);
    EXPECT_TRUE(round().onScaleBack);
    // A pan and a pinch during the reset do nothing.
    const float sx = zc.scaleX(), x0 = zc.x();
    pinch({500, 300}, {700, 300}, {400, 300}, {800, 300});
    EXPECT_LE(zc.scaleX(), sx);
    EXPECT_LE(std::fabs(zc.x() - x0), std::fabs(zc.pivotX() - x0) + 0.01f);
    h->step(12);
    EXPECT_FALSE(round().onScaleBack);
    EXPECT_FLOAT_EQ(zc.scaleX(), 1);
    EXPECT_FLOAT_EQ(zc.x(), zc.pivotX());
    EXPECT_FLOAT_EQ(zc.y(), zc.pivotY());
}

// ---- the Magic Lens ---------------------------------------------------------------------------

TEST_F(PlayAuditTest, TheMagicLensFollowsTheFingerStaysInThePlayAreaAndGrowsWithTheZoom) {
    extras(ConstClass::MAGICLENS_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    auto& zc = *gs().zoomContainer;
    auto& lens = *gs().lens;
    auto& dim = *gs().flashLightBG;
    ASSERT_TRUE(zc.clipRect());
    EXPECT_FLOAT_EQ(zc.clipRect()->x, 512);
    EXPECT_FLOAT_EQ(zc.clipRect()->y, 200);
    EXPECT_FLOAT_EQ(zc.clipRect()->width, 200);
    EXPECT_FLOAT_EQ(lens.x(), 612);
    EXPECT_FLOAT_EQ(lens.y(), 300);
    EXPECT_FLOAT_EQ(dim.alpha(), 0.3f);
    auto* layer = h->global()._gameS.get();
    // Where the dim copy lies on the layer, and at what scale.
    struct Placed {
        float x, y, scale;
    };
    auto dimPlaced = [&] {
        const platform::Rect b = dim.getBounds(layer);
        return Placed{b.x, b.y, b.width / static_cast<float>(gs()._backgroundWidth)};
    };
    EXPECT_LT(layer->getChildIndex(gs().dimScene.get()), layer->getChildIndex(&zc));
    EXPECT_EQ(dim.parent(), gs().dimScene.get());
    EXPECT_GT(layer->getChildIndex(&lens), layer->getChildIndex(&zc));

    // Taken hold of 18, 10 from its centre, the lens keeps that offset; the scene never moves.
    touch(TouchPhase::BEGAN, 630, 310);
    EXPECT_EQ(gs().touchOffsetX, 18);
    EXPECT_EQ(gs().touchOffsetY, 10);
    touch(TouchPhase::MOVED, 700, 350);
    EXPECT_FLOAT_EQ(zc.clipRect()->x, 582);
    EXPECT_FLOAT_EQ(zc.clipRect()->y, 240);
    EXPECT_FLOAT_EQ(lens.x(), 682);
    EXPECT_FLOAT_EQ(lens.y(), 340);
    EXPECT_FLOAT_EQ(zc.x(), 0);
    EXPECT_FLOAT_EQ(zc.y(), 0);
    // Toward the HUD it stops at x 200; toward the bottom its top stops at y 400.
    touch(TouchPhase::MOVED, 40, 590);
    EXPECT_FLOAT_EQ(zc.clipRect()->x, 200);
    EXPECT_FLOAT_EQ(zc.clipRect()->y, 400);
    EXPECT_FLOAT_EQ(lens.x(), 300);
    EXPECT_FLOAT_EQ(lens.y(), 500);
    touch(TouchPhase::MOVED, 1020, 5);
    EXPECT_FLOAT_EQ(zc.clipRect()->x, 824);
    EXPECT_FLOAT_EQ(zc.clipRect()->y, 0);
    touch(TouchPhase::MOVED, 718, 410);
    touch(TouchPhase::ENDED, 718, 410);
    EXPECT_FLOAT_EQ(zc.clipRect()->x, 600);
    EXPECT_FLOAT_EQ(zc.clipRect()->y, 300);
    EXPECT_TRUE(gs().touchDragged);
    EXPECT_EQ(round().missClickCount, 0);
    EXPECT_FLOAT_EQ(dimPlaced().x, 1024 - gs()._backgroundWidth);
    EXPECT_FLOAT_EQ(dimPlaced().scale, 1);

    // A pinch inside the lens zooms the scene; the frame grows with it and sits on the window,
    // the window stays inside the play area and the dim copy lies under the zoomed scene.
    pinch({670, 400}, {730, 400}, {640, 400}, {760, 400});
    ASSERT_FLOAT_EQ(zc.scaleX(), 2);
    EXPECT_FLOAT_EQ(lens.scaleX(), 2);
    const platform::Point tl = clipOnStage();
    EXPECT_GE(tl.x, 200 - 0.01f);
    EXPECT_GE(tl.y, -0.01f);
    EXPECT_LE(tl.x + 400, 1024 + 0.01f);
    EXPECT_LE(tl.y + 400, 600 + 0.01f);
    EXPECT_NEAR(lens.x(), tl.x + 200, 0.01);
    EXPECT_NEAR(lens.y(), tl.y + 200, 0.01);
    expectSceneCoversStage();
    const platform::Rect bg = backgroundOnStage();
    EXPECT_NEAR(dimPlaced().x, bg.x, 0.01);
    EXPECT_NEAR(dimPlaced().y, bg.y, 0.01);
    EXPECT_FLOAT_EQ(dimPlaced().scale, 2);

    // The hint brings the zoom back and glides the lens onto the revealed item in half a second.
    ASSERT_TRUE(gs().hasHint);
    tapAt(101.5f, 531);
    ASSERT_FALSE(gs().hasHint);
    const auto& item = *round().itemDisplayAr[round().revealedIdx];
    h->step(31);
    EXPECT_FLOAT_EQ(zc.scaleX(), 1);
    EXPECT_FLOAT_EQ(lens.scaleX(), 1);
    EXPECT_FLOAT_EQ(dimPlaced().scale, 1);
    EXPECT_FLOAT_EQ(dimPlaced().x, 1024 - gs()._backgroundWidth);
    EXPECT_FLOAT_EQ(dimPlaced().y, 0);
    EXPECT_NEAR(zc.clipRect()->x, std::clamp(item.x() - 100, 200.0f, 824.0f), 0.01);
    EXPECT_NEAR(zc.clipRect()->y, std::clamp(item.y() - 100, 0.0f, 400.0f), 0.01);
    EXPECT_NEAR(lens.x(), std::clamp(item.x(), 300.0f, 924.0f), 0.01);
    EXPECT_NEAR(lens.y(), std::clamp(item.y(), 100.0f, 500.0f), 0.01);
    // The window is drawn where the frame is.
    EXPECT_NEAR(clipOnStage().x + 100, lens.x(), 0.01);
    EXPECT_NEAR(clipOnStage().y + 100, lens.y(), 0.01);
}

// ---- the miss penalty -------------------------------------------------------------------------

struct PenaltyCase {
    const char* name;
    int mode;
    int difficulty;  // set for the level
    bool bonus;
    int playedDifficulty;  // the setting while it is played (Survival ignores it)
    int seconds;           // 0: none
};

TEST_F(PlayAuditTest, TheFifthMissInARowBringsThePenaltyOfTheGameAndLevel) {
    const PenaltyCase cases[] = {
        {"Normal", ConstClass::CLASSIC_MODE, ConstClass::NORMAL_DIFFICULTY, false, ConstClass::NORMAL_DIFFICULTY, 3},
        {"Normal bonus", ConstClass::CLASSIC_MODE, ConstClass::NORMAL_DIFFICULTY, true, ConstClass::NORMAL_DIFFICULTY, 1},
        {"Challenge", ConstClass::NEGATIVE_MODE, ConstClass::CHALLENGE_DIFFICULTY, false,
         ConstClass::CHALLENGE_DIFFICULTY, 4},
        {"Challenge bonus", ConstClass::MIRROR_MODE, ConstClass::CHALLENGE_DIFFICULTY, true,
         ConstClass::CHALLENGE_DIFFICULTY, 2},
        {"Casual", ConstClass::CLASSIC_MODE, ConstClass::CASUAL_DIFFICULTY, false, ConstClass::CASUAL_DIFFICULTY, 0},
        {"Survival", ConstClass::SURVIVAL_MODE, ConstClass::NORMAL_DIFFICULTY, false,
         ConstClass::CHALLENGE_DIFFICULTY, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gs().bonusLevel = c.bonus;
        extras(c.mode, ConstClass::PICTURE_MODE, c.difficulty, !c.bonus);
        ASSERT_EQ(gs().bonusLevel, c.bonus);
        TGlobalClass::gameDifficulty = c.playedDifficulty;
        auto bg = backgroundPoint();
        ASSERT_TRUE(bg);
        for (int i = 0; i < 4; ++i) tapAt(bg->x, bg->y);
        EXPECT_FALSE(gs().penaltyQuad->visible());
        EXPECT_EQ(round().missClickCount, 4);
        tapAt(bg->x, bg->y);
        // The count starts again whether or not a penalty came.
        EXPECT_EQ(round().missClickCount, 1);
        EXPECT_EQ(gs().penaltyQuad->visible(), c.seconds > 0);
        EXPECT_EQ(gs().penaltyText->visible(), c.seconds > 0);
        if (c.seconds == 0) continue;
        // The overlay takes the taps: neither a find nor another miss while it shows.
        const auto shown = shownCopies();
        ASSERT_FALSE(shown.empty());
        const int found = round().itemFoundCount;
        EXPECT_EQ(app().objectAt(bg->x, bg->y), gs().penaltyQuad.get());
        tapAt(bg->x, bg->y);
        EXPECT_EQ(round().missClickCount, 1);
        EXPECT_EQ(round().itemFoundCount, found);
        const double clock = gs().gameDuration;
        h->step(c.seconds * 60 - 6);
        EXPECT_TRUE(gs().penaltyQuad->visible());
        if (c.playedDifficulty != ConstClass::CASUAL_DIFFICULTY && !c.bonus) {
            // The clock kept running.
            EXPECT_LT(gs().gameDuration, clock - (c.seconds - 0.5));
        }
        h->step(8);
        EXPECT_FALSE(gs().penaltyQuad->visible());
        EXPECT_FALSE(gs().penaltyText->visible());
        // After it, the ninth miss of the run brings the next one.
        for (int i = 0; i < 3; ++i) tapAt(bg->x, bg->y);
        EXPECT_FALSE(gs().penaltyQuad->visible());
        tapAt(bg->x, bg->y);
        EXPECT_TRUE(gs().penaltyQuad->visible());
    }
}

// ---- hidden actions ---------------------------------------------------------------------------

TEST_F(PlayAuditTest, TheHiddenTapSequenceAndThreeEscapesCompleteTheLevel) {
    extras(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    const bool muted = h->global().Mute();
    auto cheat = [&](int n) {
        for (int i = 0; i < n; ++i) tapAt(100, 25);
    };
    auto sound = [&](int n) {
        for (int i = 0; i < n; ++i) tapAt(131, 585);
    };

    // Cheat area three times, sound twice, cheat area twice, then pause: back to 0, and the
    // next hint press after resuming is an ordinary one.
    cheat(3);
    EXPECT_EQ(gs().cheatTouchCount, 3);
    sound(1);
    EXPECT_EQ(h->global().Mute(), !muted);
    EXPECT_EQ(gs().muteIcon->visible(), !muted);
    EXPECT_EQ(gs().soundIcon->visible(), muted);
    sound(1);
    EXPECT_EQ(h->global().Mute(), muted);
    EXPECT_EQ(gs().cheatTouchCount, -2);
    cheat(2);
    EXPECT_EQ(gs().cheatTouchCount, -4);
    tapAt(74, 585);
    EXPECT_EQ(gs().cheatTouchCount, 0);
    EXPECT_TRUE(gs().paused);
    gs().resumeGame();
    closeDialog();
    ASSERT_TRUE(gs().hasHint);
    tapAt(101.5f, 531);
    EXPECT_FALSE(gs().hasHint);
    EXPECT_FALSE(round().roundEnded());

    // Cheat area five times, sound twice, cheat area twice, hint: the level completes at once,
    // whatever the hint charge.
    cheat(5);
    EXPECT_EQ(gs().cheatTouchCount, 3);
    sound(2);
    cheat(2);
    tapAt(101.5f, 531);
    EXPECT_TRUE(round().roundEnded());
    EXPECT_EQ(round().totalItems, 0);
    EXPECT_EQ(gs().cheatTouchCount, 0);
    EXPECT_EQ(dialogs().activeState, TWindowState::LEVEL_COMPLETE);
    EXPECT_EQ(h->global().Mute(), muted);

    // The next level: three Escapes complete it, a fourth starts a new count.
    extras(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    ASSERT_FALSE(round().roundEnded());
    h->key(platform::Keyboard::ESCAPE);
    h->key(platform::Keyboard::ESCAPE);
    h->step();
    EXPECT_FALSE(round().roundEnded());
    h->key(platform::Keyboard::ESCAPE);
    h->step();
    EXPECT_TRUE(round().roundEnded());
    EXPECT_EQ(gs().escPressed, 0);
    h->key(platform::Keyboard::ESCAPE);
    h->step();
    EXPECT_EQ(gs().escPressed, 1);
}

// ---- the hint's particles and wiggle ----------------------------------------------------------

TEST_F(PlayAuditTest, TheHintParticlesRunToTheItemThenCircleItTwiceAndHoldWhilePaused) {
    extras(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    auto ps = h->global().ps;
    ASSERT_TRUE(ps);
    tapAt(101.5f, 531);
    ASSERT_FALSE(gs().hasHint);
    const auto& item = *round().itemDisplayAr[round().revealedIdx];
    const double d = std::hypot(item.x() - 100, item.y() - 520);
    EXPECT_DOUBLE_EQ(round().centerX, item.x());
    EXPECT_DOUBLE_EQ(round().radiusY, item.height());
    int runFrames = 1;  // the press's own end frame
    while (round().currentAngle == 0.25 && runFrames < 1000) {
        h->step();
        ++runFrames;
    }
    EXPECT_NEAR(runFrames / 60.0, 0.003 * d, 3 / 60.0);
    // The first step of the circle goes from straight below the item to its right.
    EXPECT_GT(ps->emitterX, round().centerX);
    EXPECT_GT(ps->emitterY, round().centerY);

    // Paused, the circling holds; resumed, it goes on from there.
    gs().pauseGame();
    const double angle = round().currentAngle;
    const float ex = ps->emitterX, ey = ps->emitterY;
    h->step(30);
    EXPECT_DOUBLE_EQ(round().currentAngle, angle);
    EXPECT_FLOAT_EQ(ps->emitterX, ex);
    EXPECT_FLOAT_EQ(ps->emitterY, ey);
    gs().resumeGame();

    int steps = 1;
    while (round().currentAngle != 0.25 && steps < 1000) {
        h->step();
        ++steps;
    }
    EXPECT_EQ(steps, 200);
    EXPECT_FALSE(ps->isEmitting());
    h->step(10);
    EXPECT_DOUBLE_EQ(round().currentAngle, 0.25);
}

TEST_F(PlayAuditTest, WithoutHintParticlesTheItemWigglesForFourAndAHalfSeconds) {
    TGlobalClass::EnableHintParticle = false;
    extras(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    tapAt(101.5f, 531);
    ASSERT_FALSE(gs().hasHint);
    const int k = static_cast<int>(round().revealedIdx);
    auto sprite = round().itemDisplayAr[k];
    auto* zc = gs().zoomContainer.get();
    const int depth = zc->getChildIndex(sprite.get());
    h->step(16);  // 0.3 s from the press, whose frame counts
    EXPECT_NEAR(sprite->scaleX(), 0.8, 0.02);
    h->step(2);
    EXPECT_EQ(zc->getChildIndex(sprite.get()), zc->numChildren() - 1);
    float lo = 0, hi = 0;
    for (int f = 0; f < 3.8 * 60; ++f) {
        h->step();
        lo = std::min(lo, sprite->rotation());
        hi = std::max(hi, sprite->rotation());
    }
    EXPECT_NEAR(lo, -20, 0.5);
    EXPECT_NEAR(hi, 20, 0.5);
    EXPECT_GT(std::fabs(sprite->rotation()) + std::fabs(sprite->scaleX() - 1), 0.01);
    h->step(30);
    EXPECT_FLOAT_EQ(sprite->scaleX(), 1);
    EXPECT_FLOAT_EQ(sprite->rotation(), 0);
    EXPECT_EQ(zc->getChildIndex(sprite.get()), depth);
}

// ---- what each variant shows ------------------------------------------------------------------

struct VariantCase {
    const char* name;
    int mode;
    int style;
};

TEST_F(PlayAuditTest, EachClassicVariantShowsItsSceneAndListAsItShould) {
    const VariantCase cases[] = {
        {"Silhouette", ConstClass::CLASSIC_MODE, ConstClass::SILHOUETTE_MODE},
        {"Negative", ConstClass::NEGATIVE_MODE, ConstClass::NEGATIVE_MODE},
        {"Half Baked", ConstClass::HALFBAKED_MODE, ConstClass::HALFBAKED_MODE},
        {"Mirrored", ConstClass::MIRROR_MODE, ConstClass::PICTURE_MODE},
        {"Mystery", ConstClass::MYSTERY_MODE, ConstClass::MYSTERY_MODE},
        {"Night", ConstClass::NIGHT_MODE, ConstClass::NIGHT_MODE},
        {"Magic Lens", ConstClass::MAGICLENS_MODE, ConstClass::WORD_MODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        extras(c.mode, c.style, ConstClass::NORMAL_DIFFICULTY);
        auto& r = round();
        const auto& bg = *gs()._background;
        const bool mirrored = c.mode == ConstClass::MIRROR_MODE;
        EXPECT_FLOAT_EQ(bg.scaleX(), mirrored ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(bg.x(), mirrored ? 1224.0f : 1024 - gs()._backgroundWidth);
        EXPECT_EQ(gs().zoomContainer->clipRect().has_value(), c.mode == ConstClass::MAGICLENS_MODE);
        EXPECT_EQ(gs().lens != nullptr, c.mode == ConstClass::MAGICLENS_MODE);
        EXPECT_EQ(r.spotFx != nullptr, c.mode == ConstClass::NIGHT_MODE);

        if (c.style == ConstClass::MYSTERY_MODE || c.style == ConstClass::WORD_MODE) {
            int shown = 0;
            for (auto& e : r.itemTextUIAr) {
                if (!e->aktif) continue;
                ++shown;
                if (c.style == ConstClass::MYSTERY_MODE) {
                    EXPECT_NE(e->text().find('~'), std::string::npos) << e->text();
                    EXPECT_EQ(std::count_if(e->text().begin(), e->text().end(), ::isupper), 0) << e->text();
                }
            }
            EXPECT_EQ(shown, 3);
            continue;
        }
        ASSERT_GE(r.itemUIAr.size(), 4u);
        auto tinted = [&](std::size_t i) {
            const auto& img = *r.itemUIAr[i]->image;
            if (c.style == ConstClass::SILHOUETTE_MODE) return img.color() == 0x000000u;
            if (c.style == ConstClass::NEGATIVE_MODE) return img.filter() != nullptr;
            return false;
        };
        for (std::size_t i = 0; i < r.itemUIAr.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& img = *r.itemUIAr[i]->image;
            // Tint and filter come when a copy is shown, never before.
            const bool effect = c.style == ConstClass::SILHOUETTE_MODE || c.style == ConstClass::NEGATIVE_MODE;
            EXPECT_EQ(tinted(i), effect && r.itemUIAr[i]->displayed);
            if (c.style == ConstClass::HALFBAKED_MODE) {
                int row = -1;
                for (int h2 = 0; h2 < 4; ++h2) {
                    bool same = true;
                    for (int v = 0; v < 4; ++v)
                        same = same && img.texCoords(v).x == HOClass::HALF_POINTS[h2][v].x &&
                               img.texCoords(v).y == HOClass::HALF_POINTS[h2][v].y;
                    if (same) row = h2;
                }
                ASSERT_GE(row, 0);
                // The half keeps its own proportions: the halved side at half the other's scale, the
                // whole scaled up or down to fill the slot.
                const float halved = row <= 1 ? img.scaleY() : img.scaleX();
                const float other = row <= 1 ? img.scaleX() : img.scaleY();
                EXPECT_GT(other, 0.0f);
                EXPECT_FLOAT_EQ(halved * 2, other);
            } else if (!mirrored) {
                EXPECT_FLOAT_EQ(img.texCoords(3).x, 1);
            }
        }
        if (c.style != ConstClass::SILHOUETTE_MODE && c.style != ConstClass::NEGATIVE_MODE) continue;
        // The copy that takes the slot a find frees is tinted as it is placed.
        const int first = shownCopies().front();
        auto p = pointOn(first);
        ASSERT_TRUE(p);
        tapAt(p->x, p->y);
        ASSERT_TRUE(h->stepUntil([&] { return r.itemUIAr[3]->displayed; }, 300));
        EXPECT_TRUE(tinted(3));
    }
}

// ---- zoom over the scene's real placement ------------------------------------------------------

// A mirrored scene lies at x 200..1224, not at the stage's right edge: zoomed, it still covers the
// play area and pans over its whole width, as an unmirrored scene does over its own place.
class ZoomPlacementTest : public PlayAuditTest, public ::testing::WithParamInterface<int> {};

TEST_P(ZoomPlacementTest, AZoomedSceneCoversThePlayAreaAndPansOverItsWholeWidth) {
    extras(GetParam(), ConstClass::PICTURE_MODE, ConstClass::NORMAL_DIFFICULTY);
    auto& zc = *gs().zoomContainer;
    const platform::Rect home = backgroundOnStage();
    ASSERT_NEAR(home.width, gs()._backgroundWidth, 0.01);
    auto covers = [&] {
        const platform::Rect b = backgroundOnStage();
        return b.left() <= home.left() + 0.01f && b.right() >= home.right() - 0.01f && b.top() <= 0.01f &&
               b.bottom() >= 600 - 0.01f;
    };
    // Something of the scene under a stage point (the background or an item on it).
    auto sceneAt = [&](float x, float y) {
        for (auto* o = app().objectAt(x, y); o; o = o->parent())
            if (o == &zc) return true;
        return false;
    };

    pinch({560, 300}, {660, 300}, {460, 300}, {760, 300});
    ASSERT_FLOAT_EQ(zc.scaleX(), 2);
    EXPECT_TRUE(covers());
    for (float x : {210.0f, 300.0f, 390.0f, 1010.0f}) EXPECT_TRUE(sceneAt(x, 300)) << x;

    // Drag the scene fully one way, then the other: each way moves it, each stops within a
    // step of the picture's own edge, and the two stops lie one scene width apart.
    auto dragFully = [&](float step) {
        touch(TouchPhase::BEGAN, 600, 300);
        for (int i = 1; i <= 100; ++i) {
            touch(TouchPhase::MOVED, 600 + step * static_cast<float>(i), 300);
            EXPECT_TRUE(covers());
        }
        touch(TouchPhase::ENDED, 600 + step * 100, 300);
        return zc.x();
    };
    const float x0 = zc.x();
    const float toLeft = dragFully(-15);
    EXPECT_LT(toLeft, x0);
    EXPECT_NEAR(backgroundOnStage().right(), home.right(), 15 + 0.01);
    for (float x : {210.0f, 600.0f, 1010.0f}) EXPECT_TRUE(sceneAt(x, 300)) << x;
    const float toRight = dragFully(15);
    EXPECT_GT(toRight, toLeft);
    EXPECT_NEAR(backgroundOnStage().left(), home.left(), 15 + 0.01);
    EXPECT_NEAR(toRight - toLeft, gs()._backgroundWidth, 30 + 0.01);
    for (float x : {210.0f, 600.0f, 1010.0f}) EXPECT_TRUE(sceneAt(x, 300)) << x;

    // Back to 1: the picture returns to its own place.
    pinch({400, 300}, {800, 300}, {590, 300}, {610, 300});
    EXPECT_FLOAT_EQ(zc.scaleX(), 1);
    EXPECT_NEAR(backgroundOnStage().left(), home.left(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Placement, ZoomPlacementTest,
                         ::testing::Values(ConstClass::CLASSIC_MODE, ConstClass::MIRROR_MODE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == ConstClass::MIRROR_MODE ? "Mirrored" : "Classic";
                         });

}  // namespace
