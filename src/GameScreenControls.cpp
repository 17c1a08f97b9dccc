// The player's controls on the play screen: zoom, pan and the lens, the buttons, misses and
// their penalty, the cheat and the keys.
#include "GameScreen.h"

#include <algorithm>
#include <cmath>

#include "ConstClass.h"
#include "GameScreenHelpers.h"
#include "HOClass.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/display/Event.h"
#include "utilities/Spotlight.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using platform::Juggler;
using namespace GameScreenHelpers;

// ---- zoom and pan -----------------------------------------------------------------------------

void GameScreen::clampScene(float dx, float dy, bool pinch) {
    // Bounds are measured in two spaces: b is where the picture stands in the game layer after
    // zoom and pan, home is where it lies inside zoomContainer itself. Comparing them shows
    // whether an edge has been pulled inward and left a gap.
    if (!_background || !zoomContainer || !_global->_gameS) return;
    const platform::Rect b = _background->getBounds(_global->_gameS.get());
    // The picture's place in the layer is where it stands at zoom 1; a mirrored one lies further
    // right than the stage edge, so the edges are taken from there rather than from the stage.
    const platform::Rect home = _background->getBounds(zoomContainer.get());
    // Pivot and position get the same value, so that edge maps onto itself whatever the scale.
    // With an edge at 200 and zoom 1.5, 200 + (200 - 200) * 1.5 is still 200.
    if (pinch) {
        if (b.left() > home.left()) {
            zoomContainer->setPivotX(home.left());
            zoomContainer->setX(home.left());
        } else if (b.right() < home.right()) {
            zoomContainer->setPivotX(home.right());
            zoomContainer->setX(home.right());
        }
        if (b.top() > 0) {
            zoomContainer->setPivotY(0);
            zoomContainer->setY(0);
        } else if (b.bottom() < 600) {
            zoomContainer->setPivotY(600);
            zoomContainer->setY(600);
        }
        return;
    }
    // A drag that opens a gap is undone whole on that axis, not trimmed, so the picture may stop a
    // little short of the edge while the other axis keeps moving. The 0.001 stops float rounding
    // from counting as a gap.
    if (b.left() > home.left() + 0.001f || b.right() < home.right() - 0.001f)
        zoomContainer->setX(zoomContainer->x() - dx);
    if (b.top() > 0.001f || b.bottom() < 600 - 0.001f) zoomContainer->setY(zoomContainer->y() - dy);
}

// Goes through global coordinates into the game layer's, or stays global when there is no layer.
// zoomContainer is used unchecked, so callers test it first.
platform::Point GameScreen::sceneToStage(platform::Point p) const {
    const platform::Point global = zoomContainer->localToGlobal(p);
    auto* layer = _global->_gameS.get();
    return layer ? layer->globalToLocal(global) : global;
}

void GameScreen::keepLensInPlayArea() {
    if (!zoomContainer || !zoomContainer->clipRect()) return;
    const platform::Rect clip = *zoomContainer->clipRect();
    // Both corners are taken before the layer moves, so opposite pushes add up.
    const platform::Point topLeft = sceneToStage({clip.x, clip.y});
    const platform::Point bottomRight = sceneToStage({clip.right(), clip.bottom()});
    // The clip rectangle lies in the container's own space, so moving the container moves the
    // window. A right edge at 1074 gives dx = -50; if the left edge is also at 150, +50 cancels it
    // and an oversized window stays put.
    float dx = 0, dy = 0;
    if (bottomRight.x > 1024) dx -= bottomRight.x - 1024;
    if (bottomRight.y > 600) dy -= bottomRight.y - 600;
    if (topLeft.x < 200) dx += 200 - topLeft.x;
    if (topLeft.y < 0) dy -= topLeft.y;
    if (dx != 0 || dy != 0) zoomContainer->setPosition(zoomContainer->x() + dx, zoomContainer->y() + dy);
}

void GameScreen::placeLensFrame() {
    if (!lens || !zoomContainer || !zoomContainer->clipRect()) return;
    const platform::Rect clip = *zoomContainer->clipRect();
    const platform::Point topLeft = sceneToStage({clip.x, clip.y});
    // The frame is positioned by its centre, half a scaled side from the window's corner, so its
    // scale must be set before this runs.
    const float half = static_cast<float>(TGlobalClass::MagicLensSize) / 2;
    lens->setPosition(topLeft.x + half * lens->scaleX(), topLeft.y + half * lens->scaleY());
}

void GameScreen::placeDimScene() {
    if (!dimScene || !_background || !zoomContainer) return;
    const platform::Point global = _background->localToGlobal({0, 0});
    auto* layer = _global->_gameS.get();
    const platform::Point at = layer ? layer->globalToLocal(global) : global;
    dimScene->setPosition(at.x, at.y);
    dimScene->setScale(zoomContainer->scaleX());
}

void GameScreen::zoomEvent(platform::TouchEvent& event) {
    if (!zoomContainer) return;
    auto* zc = zoomContainer.get();
    auto* layer = _global->_gameS.get();
    const bool magicLens = TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE && zc->clipRect().has_value();
    const float lensSide = static_cast<float>(TGlobalClass::MagicLensSize);
    const float half = lensSide / 2;
    const auto began = event.getTouches(zc, platform::TouchPhase::BEGAN);
    // Clearing the flag on a new touch matters because touchBackground ignores a release while
    // touchDragged is still set from an earlier gesture.
    if (began.size() == 2) touchDragged = false;
    if (began.size() == 1) {
        beganLocX = began[0]->globalX;
        beganLocY = began[0]->globalY;
        touchDragged = false;
        if (magicLens) {
            // The lens keeps the finger where it took hold of it.
            touchOffsetX = static_cast<int>(beganLocX - (zc->clipRect()->x + half));
            touchOffsetY = static_cast<int>(beganLocY - (zc->clipRect()->y + half));
        }
    }
    const auto moved = event.getTouches(zc, platform::TouchPhase::MOVED);
    // While this is set the fingers neither zoom nor pan nor move the lens, but the drag flag is
    // still updated, so the release is not taken for a miss.
    const bool scaleBack = _HOClass && _HOClass->onScaleBack;
    if (moved.size() == 2) {
        touchDragged = true;
        if (scaleBack) return;
        const platform::Point a = moved[0]->getLocation(layer), b = moved[1]->getLocation(layer);
        const platform::Point pa = moved[0]->getPreviousLocation(layer), pb = moved[1]->getPreviousLocation(layer);
        const float before = std::hypot(pa.x - pb.x, pa.y - pb.y);
        const float now = std::hypot(a.x - b.x, a.y - b.y);
        // Two fingers that stood on one point give no ratio: the zoom stays.
        const float ratio = before > 0 ? now / before : 1.0f;
        // Fingers going from 100 to 150 apart multiply the zoom by 1.5. The floor of 1 keeps the
        // picture large enough for clampScene to close a gap on one side without opening another.
        const float zoom = std::clamp(zc->scaleX() * ratio, 1.0f, MAX_ZOOM);
        zc->setScale(zoom);
        // The scene point found at the old midpoint becomes the pivot and is placed at the new
        // midpoint, so two fingers moving together also pan. It is looked up before the pivot
        // changes, since that would alter the conversion.
        const platform::Point prevMid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
        const platform::Point pivot = zc->globalToLocal(layer ? layer->localToGlobal(prevMid) : prevMid);
        zc->setPivotX(pivot.x);
        zc->setPivotY(pivot.y);
        zc->setPosition((a.x + b.x) / 2, (a.y + b.y) / 2);
        clampScene(0, 0, true);
        // Order matters: the container settles first, then the frame takes the new scale, and
        // placeLensFrame reads both.
        if (magicLens) {
            keepLensInPlayArea();
            if (lens) lens->setScale(zoom);
            placeLensFrame();
        }
        if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE && _HOClass && _HOClass->spotFx &&
            _HOClass->spotFx->mSpot) {
            // The light keeps its place (the overlay holds it at half size) and grows with the zoom.
            const auto& spot = *_HOClass->spotFx->mSpot;
            _HOClass->spotFx->zoomSpot(spot.x() * 2, spot.y() * 2, 200 * zoom, 200 * zoom);
        }
    } else if (moved.size() == 1) {
        const auto* t = moved[0];
        if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE && _HOClass && _HOClass->spotFx) {
            // The light sits just left of the finger, so the finger does not hide what it shows.
            const float zoom = zc->scaleX();
            _HOClass->spotFx->updateSpot(t->globalX - 224, t->globalY, 200 * zoom, 200 * zoom);
        }
        // A finger may wander up to 25 pixels on each axis and still count as a tap. Once set, the
        // flag stays set even if the finger comes back.
        if (std::fabs(t->globalX - beganLocX) > 25 || std::fabs(t->globalY - beganLocY) > 25) touchDragged = true;
        if (scaleBack) return;
        if (!magicLens) {
            const platform::Point m = t->getMovement(layer);
            zc->setPosition(zc->x() + m.x, zc->y() + m.y);
            clampScene(m.x, m.y, false);
        } else {
            // One finger moves the lens, never the scene; the window stays right of the HUD.
            zc->setClipX(std::clamp(t->globalX - half - touchOffsetX, 200.0f, 1024 - lensSide));
            zc->setClipY(std::clamp(t->globalY - half - touchOffsetY, 0.0f, 600 - lensSide));
            placeLensFrame();
            keepLensInPlayArea();
        }
    }
    // Runs last because the dim copy takes its place and scale from the layer just moved.
    if (magicLens && !moved.empty()) placeDimScene();
}

// ---- buttons, misses and the penalty ----------------------------------------------------------

void GameScreen::touchButton(platform::TouchEvent& event) {
    auto* target = dynamic_cast<platform::DisplayObject*>(event.currentTarget());
    if (!target || !event.getTouch(target, platform::TouchPhase::BEGAN) || !_HOClass) return;
    int role = 0;
    try {
        // The button's name carries its role as a number; a name that does not parse throws and
        // the touch is ignored.
        role = std::stoi(target->name());
    } catch (...) {
        return;
    }
    if (role == HINTBUTTON_ID) {
        if (cheatTouchCount == -4) {
            _HOClass->totalItems = 0;
            _HOClass->onLevelComplete();
            cheatTouchCount = 0;
            return;
        }
        cheatTouchCount = 0;
        if (bonusLevel && _HOClass->itemTweening) return;
        if (!hasHint) return;
        usingHint = true;
        _HOClass->revealItem();
        // hasHint was true before revealItem, so finding it false here means the hint was really
        // spent.
        if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE && !hasHint && _HOClass->revealedItem &&
            _HOClass->spotFx && _HOClass->revealedIdx < _HOClass->itemDisplayAr.size()) {
            // The light jumps onto the hinted item.
            auto& d = _HOClass->itemDisplayAr[_HOClass->revealedIdx];
            _HOClass->spotFx->updateSpot(d->x() - 224, d->y(), 200, 200);
        }
        if (TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE && !hasHint && _HOClass->revealedItem &&
            zoomContainer && zoomContainer->clipRect() && _HOClass->revealedIdx < _HOClass->itemDisplayAr.size()) {
            // Glide the lens onto the revealed item while the zoom goes back to the whole scene.
            auto& d = _HOClass->itemDisplayAr[_HOClass->revealedIdx];
            const float x = d->x(), y = d->y();
            const float side = static_cast<float>(TGlobalClass::MagicLensSize), half = side / 2;
            auto clip = Juggler::main().tween(zoomContainer, 0.5);
            // Clip corner and frame centre use matching limits. With a half side of 100, an item
            // at x 250 puts the clip at 200 and the frame at 300, so they still line up.
            clip->animate(platform::TweenProperty::CLIP_X, std::clamp(x - half, 200.0f, 1024 - side));
            clip->animate(platform::TweenProperty::CLIP_Y, std::clamp(y - half, 0.0f, 600 - side));
            if (lens)
                Juggler::main().tween(lens, 0.5)->moveTo(std::clamp(x, 200 + half, 1024 - half),
                                                         std::clamp(y, half, 600 - half));
        }
    } else if (role == PAUSEBUTTON_ID) {
        showWindow(TWindowState::PAUSE_GAME);
        pauseGame();
        cheatTouchCount = 0;
    } else if (role == MUTEBUTTON_ID) {
        _global->setMute(!_global->Mute());
        if (muteIcon) muteIcon->setVisible(_global->Mute());
        if (soundIcon) soundIcon->setVisible(!_global->Mute());
        cheatTouchCount = cheatTouchCount == 3 ? -1 : (cheatTouchCount == -1 ? -2 : 0);
    }
}

// Restarts the recharge: onUpdate counts hintTimer up to recoverTime, then gives the hint back and
// shows the text again.
void GameScreen::useHint() {
    hasHint = false;
    hintTimer = 0;
    if (hintText) hintText->setVisible(false);
}

void GameScreen::touchBackground(platform::TouchEvent& event) {
    // Judged on release, because only then is it known whether the touch became a drag.
    if (!_background || !_HOClass || !event.getTouch(_background.get(), platform::TouchPhase::ENDED)) return;
    if (_HOClass->allItemsFound() || touchDragged || (startText && startText->visible())) return;
    playSFX("wrong_click");
    // Called before the increment, so it sees the earlier misses only. With 3 allowed, the fifth
    // miss sees 4 and is penalised; the count resets to 0, then becomes 1.
    onMissClick();
    ++_HOClass->missClickCount;
}

void GameScreen::onMissClick() {
    if (!_HOClass) return;
    _HOClass->soundCombo = 0;
    if (_HOClass->missClickCount <= _HOClass->allowedMissClick) return;
    // Survival mode overrides both difficulty and bonus level. Where no case applies the duration
    // stays 0: no penalty shows, yet the count is still cleared.
    int dur = 0;
    const int d = TGlobalClass::gameDifficulty;
    if (TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE)
        dur = 3;
    else if (d == ConstClass::NORMAL_DIFFICULTY)
        dur = bonusLevel ? 1 : 3;
    else if (d == ConstClass::CHALLENGE_DIFFICULTY)
        dur = bonusLevel ? 2 : 4;
    if (dur > 0) showPenalty(dur);
    _HOClass->missClickCount = 0;
}

void GameScreen::showPenalty(int dur) {
    if (!penaltyQuad || !penaltyText) return;
    penaltyQuad->setVisible(true);
    penaltyText->setVisible(true);
    // Without this, a penalty of 3 started at 0 would hide one started at 2 when it reached 3,
    // instead of letting it run to 5.
    if (penaltyCall) penaltyCall->kill();
    // Weak pointers let the pending call outlive the widgets without keeping them alive.
    std::weak_ptr<platform::Quad> q = penaltyQuad;
    std::weak_ptr<ExtendTextField> t = penaltyText;
    penaltyCall = Juggler::main().delayedCall(dur, [q, t] {
        if (auto a = q.lock()) a->setVisible(false);
        if (auto b = t.lock()) b->setVisible(false);
    });
}

void GameScreen::touchCheat(platform::TouchEvent& event) {
    if (!cheatQuad || !event.getTouch(cheatQuad.get(), platform::TouchPhase::BEGAN)) return;
    // Full sequence: three touches here reach 3, two mute presses give -1 then -2, two more
    // touches give -4, and the hint button then completes the level. Pause, or mute at another
    // count, resets to 0.
    int& c = cheatTouchCount;
    if (c >= 0 && c <= 2)
        ++c;
    else if (c == 3)
        c = 3;
    else if (c == -2 || c == -3)
        --c;
    else
        c = 1;
}

void GameScreen::onKeyPressed(platform::KeyboardEvent& event) {
    if (event.keyCode() != platform::Keyboard::ESCAPE) return;
    // Presses add up even before the screen is ready and need not be consecutive; the threshold is
    // tested only on an Escape press.
    ++escPressed;
    if (escPressed >= 3 && ready && _HOClass) {
        _HOClass->totalItems = 0;
        _HOClass->onLevelComplete();
        escPressed = 0;
    }
}
