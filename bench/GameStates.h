// The states of the real game the benchmarks measure, reached the way the tests reach them: a
// booted game with a first profile, then a level of a mode, the zoom, a dialog or the match-3
// screen, each left to finish its opening animations.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "platform/app/App.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"
#include "vorn/gameEngine.h"

namespace gamestates {

inline platform::App& app() { return platform::App::instance(); }
inline vorn::Global& global() { return *vorn::Global::getInstance(); }

// The data folder this build tree uses, unless the environment names one.
inline void useBuildData() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("GLOAMSTEAD_DATA", GLOAM_BENCH_DATA_DIR, 0);
}

// Boots the game; when no profile was saved, creates a first one as the profile dialog does.
inline bool bootWithProfile(GameHarness& h) { return h.bootWithProfile(); }

inline void closeDialog() {
    auto& wd = *TGlobalClass::_windowDisplay;
    wd.hideAllWindow(vorn::Global::GAMESCREEN_ID);
    if (wd._blackScreen) wd._blackScreen->setVisible(false);
}

inline void extrasMode(int mode, int style) {
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = mode;
    TGlobalClass::HOMode = style;
    TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    TGlobalClass::loadGame = false;
}

// The profile stands at its first mini-game (Arcade level 4).
inline void match3Level() {
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = 4;
    p.match3Level = 0;
    p.startedMatch3 = false;
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = false;
}

// A stage point on the scene's bare background.
inline std::optional<platform::Point> backgroundPoint() {
    GameScreen& gs = *global().gameScreen;
    for (float y = 20; y < 590; y += 7)
        for (float x = 220; x < 1010; x += 7)
            if (app().objectAt(x, y) == gs._background.get()) return platform::Point{x, y};
    return std::nullopt;
}

// Where a finger takes the scene: in Magic Lens the lens's middle (only the scene inside it takes
// touches, and a finger there moves the lens), elsewhere a point on the bare background.
inline std::optional<platform::Point> scenePoint() {
    GameScreen& gs = *global().gameScreen;
    if (TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE && gs.zoomContainer && gs.zoomContainer->clipRect()) {
        const platform::Rect c = *gs.zoomContainer->clipRect();
        const platform::Point at = gs.zoomContainer->localToGlobal({c.x + c.width / 2, c.y + c.height / 2});
        return platform::Point{std::round(at.x), std::round(at.y)};
    }
    return backgroundPoint();
}

inline bool enterPlay(GameHarness& h, int mode, int style) {
    extrasMode(mode, style);
    h.game().fadeToScreen(global().gameScreen);
    return h.settle() && h.currentScreen() == global().gameScreen.get();
}

// A few seconds of frames: the state after its opening animations.
inline bool rest(GameHarness& h, bool ok) {
    if (ok) h.step(240);
    return ok;
}

inline bool classicAtRest(GameHarness& h) {
    if (!enterPlay(h, ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE)) return false;
    closeDialog();
    return rest(h, true);
}

inline GameScreen& play() { return *global().gameScreen; }
// A stage point that reaches a shown, unfound item of the list first.
inline bool itemPoint(platform::Point& out) {
    GameScreen& gs = play();
    if (!gs._HOClass) return false;
    HOClass& round = *gs._HOClass;
    for (auto& c : round.itemUIAr) {
        if (!c->displayed || c->itemIsFound) continue;
        const auto k = static_cast<std::size_t>(c->itemIdx);
        if (k >= round.itemDisplayAr.size() || !round.itemDisplayAr[k]) continue;
        const platform::Rect b = round.itemDisplayAr[k]->getBounds(nullptr);
        const platform::Point p{std::round(b.x + b.width / 2), std::round(b.y + b.height / 2)};
        if (p.x < 210 || p.x > 1014 || p.y < 10 || p.y > 590) continue;
        for (auto* o = app().objectAt(p.x, p.y); o; o = o->parent())
            if (o == round.itemDisplayAr[k].get()) {
                out = p;
                return true;
            }
    }
    return false;
}

inline platform::Rect sceneOnStage() { return play()._background->getBounds(global()._gameS.get()); }

// A level of `mode` with its scene zoomed in to its largest by two wheel pinches of four notches.
inline bool zoomedIn(GameHarness& h, int mode) {
    if (!enterPlay(h, mode, ConstClass::PICTURE_MODE)) return false;
    closeDialog();
    h.step();
    for (int i = 0; i < 2; ++i) {
        auto at = scenePoint();
        if (!at) return false;
        app().injectWheel(at->x, at->y, 4);
        h.step(8);
    }
    return play().zoomContainer && play().zoomContainer->scaleX() > 1.5f;
}

// One finger dragging a zoomed scene: it first brings the scene's middle under the play area's
// middle, so that it can then move the scene round a circle without meeting an edge.
class Drag {
public:
    static constexpr int ID = 7;
    static constexpr float RADIUS = 80;
    static constexpr int FRAMES_PER_TURN = 90;

    bool begin(GameHarness& h) {
        auto at = scenePoint();
        if (!at) return false;
        finger_ = *at;
        app().injectTouch(ID, platform::TouchPhase::BEGAN, finger_.x, finger_.y);
        h.step();
        const bool lens = TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE;
        for (int guard = 0; guard < 200 && !lens; ++guard) {
            const platform::Rect b = sceneOnStage();
            const float dx = 612 - (b.x + b.width / 2), dy = 300 - (b.y + b.height / 2);
            if (std::fabs(dx) < 1 && std::fabs(dy) < 1) break;
            finger_.x += std::clamp(dx, -20.0f, 20.0f);
            finger_.y += std::clamp(dy, -20.0f, 20.0f);
            app().injectTouch(ID, platform::TouchPhase::MOVED, finger_.x, finger_.y);
            h.step();
        }
        centre_ = {finger_.x - RADIUS, finger_.y};
        turn_ = 0;
        return true;
    }
    // Moves the finger one frame further round the circle; delivered with the next frame.
    void move() {
        const float a = 6.2831853f * static_cast<float>(++turn_ % FRAMES_PER_TURN) / FRAMES_PER_TURN;
        // Whole stage pixels, as a mouse moves.
        finger_ = {std::round(centre_.x + RADIUS * std::cos(a)), std::round(centre_.y + RADIUS * std::sin(a))};
        app().injectTouch(ID, platform::TouchPhase::MOVED, finger_.x, finger_.y);
    }
    void end() { app().injectTouch(ID, platform::TouchPhase::ENDED, finger_.x, finger_.y); }

private:
    platform::Point finger_, centre_;
    int turn_ = 0;
};

// Brings a booted game into the named state; false for an unknown name or when it failed.
inline bool enter(GameHarness& h, const std::string& state) {
    if (state == "Title") return rest(h, true);
    if (state == "ClassicAtRest") return classicAtRest(h);
    if (state == "ClassicZoomed") return rest(h, zoomedIn(h, ConstClass::CLASSIC_MODE));
    if (state == "MirroredZoomed") return rest(h, zoomedIn(h, ConstClass::MIRROR_MODE));
    if (state == "Night" || state == "MagicLens") {
        const bool night = state == "Night";
        if (!enterPlay(h, night ? ConstClass::NIGHT_MODE : ConstClass::MAGICLENS_MODE,
                       night ? ConstClass::NIGHT_MODE : ConstClass::PICTURE_MODE))
            return false;
        closeDialog();
        return rest(h, true);
    }
    if (state == "StartDialogOpen") {
        // The second Arcade level opens with the zoom help over the dimmed scene.
        TGlobalClass::arcadeMode = true;
        TGlobalClass::newGame = false;
        TGlobalClass::loadGame = false;
        global().gameScreen->currentLevelArcade = 2;
        global().gameScreen->bonusLevel = false;
        h.game().fadeToScreen(global().gameScreen);
        return rest(h, h.settle() && TGlobalClass::_windowDisplay->_blackScreen->visible());
    }
    if (state == "Match3") {
        match3Level();
        h.game().fadeToScreen(global()._match3Screen);
        if (!h.settle() || h.currentScreen() != global()._match3Screen.get()) return false;
        closeDialog();
        return rest(h, true);
    }
    return false;
}

}  // namespace gamestates
