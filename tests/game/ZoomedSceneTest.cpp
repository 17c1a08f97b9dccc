// The zoomed scene is kept as a picture at the zoom's scale and a pan is a copy of another part
// of it: every frame of a pan, of a find while zoomed (from the frame after it) and of the zoom
// once it stands shows on the window exactly what the scene drawn whole without any kept picture
// shows, in every kind of scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ConstClass.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "PlaySupport.h"
#include "TGlobalClass.h"
#include "platform/app/App.h"
#include "platform/display/TextureData.h"
#include "support/GameHarness.h"

using platform::TouchPhase;

namespace {

struct SceneKind {
    const char* name;
    int mode, style;
};
void PrintTo(const SceneKind& k, std::ostream* os) { *os << k.name; }

class ZoomedSceneTest : public ::testing::TestWithParam<SceneKind> {
protected:
    static constexpr int FINGER = 3;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(playsupport::bootIntoExtrasGame(h, GetParam().mode, GetParam().style));
    }
    void TearDown() override { h.reset(); }

    GameScreen& gs() { return *h->global().gameScreen; }
    platform::App& app() { return platform::App::instance(); }
    bool lens() const { return GetParam().mode == ConstClass::MAGICLENS_MODE; }

    // The window as the frames left it, against the stage drawn whole with the scene drawn from
    // its children: any pixel off means the kept picture was stale or in the wrong place. On the
    // Magic Lens's rim the renderer, drawing directly, cuts a stretched item short and samples it
    // a little differently: that one pixel wide ring is left out.
    void expectWindowAsTheSceneDrawnWhole(const std::string& when) {
        const std::vector<uint32_t> shown = app().readWindowPixels();
        auto& zc = *gs().zoomContainer;
        keepPictures(false);
        const std::vector<uint32_t> whole = app().readStagePixels();
        keepPictures(true);
        ASSERT_EQ(shown.size(), whole.size());
        platform::Rect rim{-10, -10, 0, 0};
        if (lens()) {
            const platform::Rect c = *zc.clipRect();
            const platform::Point a = zc.localToGlobal({c.x, c.y}), b = zc.localToGlobal({c.right(), c.bottom()});
            rim = {std::round(a.x), std::round(a.y), std::round(b.x) - std::round(a.x), std::round(b.y) - std::round(a.y)};
        }
        auto onRim = [&](int x, int y) {
            const bool nearX = std::abs(x - rim.x) <= 1 || std::abs(x - rim.right()) <= 1;
            const bool nearY = std::abs(y - rim.y) <= 1 || std::abs(y - rim.bottom()) <= 1;
            return (nearX && y >= rim.y - 1 && y <= rim.bottom() + 1) || (nearY && x >= rim.x - 1 && x <= rim.right() + 1);
        };
        int differ = 0, first = -1;
        for (std::size_t i = 0; i < whole.size(); ++i)
            if (shown[i] != whole[i] && !onRim(static_cast<int>(i % 1024), static_cast<int>(i / 1024)) && differ++ == 0)
                first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << when << ": first at " << first % 1024 << "," << first / 1024 << " (zoom " << zc.scaleX()
                             << ", scene at " << zc.x() << "," << zc.y() << ")";
    }
    // The zoomed scene and, in Magic Lens, the dim copy under the lens are kept as pictures.
    void keepPictures(bool keep) {
        gs().zoomContainer->setCacheAsPicture(keep);
        if (gs().dimScene) gs().dimScene->setCacheAsPicture(keep);
    }
    // Frames with a finger moving round a circle over the scene, each checked.
    void dragRound(platform::Point from, int frames, const std::string& what) {
        app().injectTouch(FINGER, TouchPhase::BEGAN, from.x, from.y);
        h->step();
        platform::Point at = from;
        for (int i = 1; i <= frames; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 40;
            at = {std::round(from.x + 90 * (std::cos(a) - 1)), std::round(from.y + 70 * std::sin(a))};
            app().injectTouch(FINGER, TouchPhase::MOVED, at.x, at.y);
            h->step();
            expectWindowAsTheSceneDrawnWhole(what + ", frame " + std::to_string(i));
        }
        app().injectTouch(FINGER, TouchPhase::ENDED, at.x, at.y);
        h->step();
    }
    // Magic Lens: one finger takes the lens from its middle over the middle of `r` (stage), as
    // far as the play area lets it.
    void bringLensTo(const platform::Rect& r) {
        auto& zc = *gs().zoomContainer;
        const platform::Rect c = *zc.clipRect();
        platform::Point at = zc.localToGlobal({c.x + c.width / 2, c.y + c.height / 2});
        const platform::Point to{r.x + r.width / 2, r.y + r.height / 2};
        app().injectTouch(FINGER, TouchPhase::BEGAN, at.x, at.y);
        h->step();
        for (int i = 1; i <= 10; ++i) {
            app().injectTouch(FINGER, TouchPhase::MOVED, at.x + (to.x - at.x) * static_cast<float>(i) / 10,
                              at.y + (to.y - at.y) * static_cast<float>(i) / 10);
            h->step();
        }
        app().injectTouch(FINGER, TouchPhase::ENDED, to.x, to.y);
        h->step();
    }
    // Where the wheel zooms: the scene's middle as it shows (in Magic Lens, the lens's: only the
    // scene inside it takes touches).
    platform::Point zoomPoint() {
        if (!lens()) return {612, 300};
        auto& zc = *gs().zoomContainer;
        const platform::Rect c = *zc.clipRect();
        return zc.localToGlobal({c.x + c.width / 2, c.y + c.height / 2});
    }
    // Two wheel pinches of four notches.
    void zoomIn() {
        for (int i = 0; i < 2; ++i) {
            const platform::Point at = zoomPoint();
            app().injectWheel(at.x, at.y, 4);
            h->step(10);
        }
    }

    std::unique_ptr<GameHarness> h;
};

TEST_P(ZoomedSceneTest, PansAFindAndTheZoomGoingBackShowTheSceneAsDrawnWhole) {
    auto& zc = *gs().zoomContainer;
    const int before = app().cachedPicturesDrawn();
    zoomIn();
    // Each of the two zoom steps is drawn once at its scale: the scene, and in Magic Lens the
    // dim copy under the lens too, which the lens's moves then only copy from.
    EXPECT_EQ(app().cachedPicturesDrawn() - before, lens() ? 4 : 2);
    ASSERT_FLOAT_EQ(zc.scaleX(), 2);
    expectWindowAsTheSceneDrawnWhole("zoomed in");

    // A pan round a circle and its stop: the picture of the zoomed scene is only moved.
    const float x0 = zc.x(), y0 = zc.y();
    const int made = app().cachedPicturesDrawn();
    dragRound({650, 320}, 30, "panning");
    h->step(2);
    expectWindowAsTheSceneDrawnWhole("the pan stopped");
    EXPECT_TRUE(lens() || zc.x() != x0 || zc.y() != y0) << "the scene did not move";
    EXPECT_EQ(app().cachedPicturesDrawn(), made) << "a pan made the zoomed picture anew";

    // A find while zoomed: the item leaves the scene while the scene pans on.
    auto& round = *gs()._HOClass;
    std::optional<platform::Point> onItem;
    int item = -1;
    for (int k : playsupport::shownItems(round)) {
        if (lens()) bringLensTo(round.itemDisplayAr[k]->getBounds(nullptr));
        if ((onItem = playsupport::pointOn(round, k))) {
            item = k;
            break;
        }
    }
    ASSERT_TRUE(onItem) << "no listed item shows in the zoomed scene";
    h->tap(onItem->x, onItem->y);
    EXPECT_TRUE(round.itemHOAr[item]->found);
    // The frame of the find draws the scene quickly; the next one has its new picture.
    h->step();
    expectWindowAsTheSceneDrawnWhole("the item found");
    dragRound({600, 300}, 25, "panning while the item flies");

    // The hint takes the zoom back to 1; once it stands there the scene shows as drawn whole.
    gs().hasHint = true;
    h->tap(101.5f, 531);
    h->step(16);
    ASSERT_FLOAT_EQ(zc.scaleX(), 1);
    expectWindowAsTheSceneDrawnWhole("the zoom back at 1");
}

// The level stands still for a second, then the wheel zooms all the way in: the frames of that
// first zoom make no texture of more than a tile's pixels, however large its pictures. (The Night
// light and the Magic Lens frame make their own small pictures anew at the zoom's size: those
// come on top.)
TEST_P(ZoomedSceneTest, TheFirstZoomOfARunMakesNoTextureLargerThanATile) {
    const int ownSide = GetParam().mode == ConstClass::NIGHT_MODE ? 400
                        : lens() ? static_cast<int>(std::ceil(gs().lens->width() * GameScreen::MAX_ZOOM))
                                 : 0;
    const uint64_t allowed =
        platform::PictureTiles::TILE_WIDTH * platform::PictureTiles::TILE_HEIGHT + static_cast<uint64_t>(ownSide) * ownSide;
    auto& zc = *gs().zoomContainer;
    h->step(60);
    const int before = app().cachedPicturesDrawn();
    for (int pinch = 0; pinch < 2; ++pinch) {
        const platform::Point at = zoomPoint();
        app().injectWheel(at.x, at.y, 4);
        for (int frame = 1; frame <= 20; ++frame) {
            const uint64_t made = platform::TextureData::made().pixels;
            h->step();
            EXPECT_LE(platform::TextureData::made().pixels - made, allowed)
                << "pinch " << pinch << ", frame " << frame << ", zoom " << zc.scaleX();
        }
    }
    ASSERT_FLOAT_EQ(zc.scaleX(), 2);
    EXPECT_GT(app().cachedPicturesDrawn(), before) << "no picture of the zoom was made";
    expectWindowAsTheSceneDrawnWhole("zoomed in");
}

const SceneKind KINDS[] = {
    {"Classic", ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE},
    {"Mirrored", ConstClass::MIRROR_MODE, ConstClass::PICTURE_MODE},
    {"MagicLens", ConstClass::MAGICLENS_MODE, ConstClass::PICTURE_MODE},
    {"Night", ConstClass::NIGHT_MODE, ConstClass::NIGHT_MODE},
    {"Negative", ConstClass::CLASSIC_MODE, ConstClass::NEGATIVE_MODE},
};

INSTANTIATE_TEST_SUITE_P(Scenes, ZoomedSceneTest, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<SceneKind>& info) { return std::string(info.param.name); });

}  // namespace

// The Magic Lens frame grows with the zoom. Standing at its size it is drawn from a copy stretched
// once to that size, the very pixels of the renderer's own filtered stretch, which a software
// renderer would otherwise make anew in every frame the lens moves.
class MagicLensFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(playsupport::bootIntoExtrasGame(h, ConstClass::MAGICLENS_MODE, ConstClass::PICTURE_MODE));
    }
    void TearDown() override { h.reset(); }
    GameScreen& gs() { return *h->global().gameScreen; }
    platform::App& app() { return platform::App::instance(); }
    platform::Point lensMiddle() {
        auto& zc = *gs().zoomContainer;
        const platform::Rect c = *zc.clipRect();
        return zc.localToGlobal({c.x + c.width / 2, c.y + c.height / 2});
    }
    // The window as the frames left it, against the stage with the frame stretched by the renderer.
    void expectFrameAsTheRendererStretchesIt(const std::string& when) {
        const std::vector<uint32_t> shown = app().readWindowPixels();
        gs().lens->setZoomed(false);
        const std::vector<uint32_t> stretched = app().readStagePixels();
        gs().lens->setZoomed(true);
        ASSERT_EQ(shown.size(), stretched.size());
        int differ = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != stretched[i];
        EXPECT_EQ(differ, 0) << when << " (frame at scale " << gs().lens->scaleX() << ")";
    }
    std::unique_ptr<GameHarness> h;
};

TEST_F(MagicLensFrameTest, StandingAtItsSizeTheFrameIsStretchedOnceAndShowsAsTheRendererStretchesIt) {
    for (int notches : {3, 5}) {
        const platform::Point at = lensMiddle();
        app().injectWheel(at.x, at.y, notches);
        h->step(10);
        ASSERT_GT(gs().lens->scaleX(), 1.2f);
        expectFrameAsTheRendererStretchesIt("the zoom settled after " + std::to_string(notches) + " notches");

        // The lens moves over the zoomed scene: its frame is only copied.
        const platform::Point from = lensMiddle();
        int stretches = 0;
        auto frame = [&] {
            const int before = app().filteredStretchesDrawn();
            h->step();
            stretches += app().filteredStretchesDrawn() - before;
        };
        app().injectTouch(3, TouchPhase::BEGAN, from.x, from.y);
        frame();
        for (int i = 1; i <= 8; ++i) {
            app().injectTouch(3, TouchPhase::MOVED, from.x - 9.0f * static_cast<float>(i), from.y + 5.0f * static_cast<float>(i));
            frame();
            expectFrameAsTheRendererStretchesIt("the lens moved, frame " + std::to_string(i));
        }
        app().injectTouch(3, TouchPhase::ENDED, from.x - 72, from.y + 40);
        frame();
        EXPECT_EQ(stretches, 0) << "the frame was stretched anew while the lens moved";
    }

    // Two fingers pinch the zoom back a little: drawn in pieces while it is resized, the frame
    // shows as the renderer stretches it from the frame it stands in.
    const platform::Point mid = lensMiddle();
    app().injectTouch(1, TouchPhase::BEGAN, mid.x - 60, mid.y);
    app().injectTouch(2, TouchPhase::BEGAN, mid.x + 60, mid.y);
    h->step();
    for (int i = 1; i <= 4; ++i) {
        app().injectTouch(1, TouchPhase::MOVED, mid.x - 60 + 4.0f * static_cast<float>(i), mid.y);
        app().injectTouch(2, TouchPhase::MOVED, mid.x + 60 - 4.0f * static_cast<float>(i), mid.y);
        h->step();
    }
    app().injectTouch(1, TouchPhase::ENDED, mid.x - 44, mid.y);
    app().injectTouch(2, TouchPhase::ENDED, mid.x + 44, mid.y);
    h->step(3);
    expectFrameAsTheRendererStretchesIt("the pinch stopped");
}
