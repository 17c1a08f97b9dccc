// Hints: zooming back out, revealing an item and the circle and wobble that point at it.
#include "HOClass.h"

#include <algorithm>
#include <cmath>

#include "ConstClass.h"
#include "GameScreen.h"
#include "TGlobalClass.h"
#include "platform/display/Event.h"
#include "platform/particles/ParticleSystem.h"
#include "vorn/Global.h"

using platform::Juggler;
namespace Transitions = platform::Transitions;

// ---- hints (the reveal belongs to the hint feature) -------------------------------------------

bool HOClass::scaleZoomBack(const std::shared_ptr<platform::Sprite>& zc) {
    // True tells the caller that a zoom-out has begun, so other layers can be moved along with it.
    // At scale 1 or below nothing is started and onScaleBack stays as it was.
    if (zc->scaleX() <= 1) return false;
    std::weak_ptr<HOClass> weak = shared_from_this();
    onScaleBack = true;
    auto back = Juggler::main().tween(zc, 0.2, Transitions::LINEAR);
    back->scaleTo(1);
    // At scale 1, a position equal to the pivot puts the container's own origin back on its
    // parent's origin.
    back->moveTo(zc->pivotX(), zc->pivotY());
    back->onComplete([weak] {
        if (auto self = weak.lock()) self->onScaleBack = false;
    });
    return true;
}

// Zooms the scene out, gathers the items a hint may point at and hands them to showHintOn. The
// zoom-out comes before the hasHint test, so it happens even with no hint left.
void HOClass::revealItem() {
    GameScreen* gs = screen();
    if (!gs || !gs->zoomContainer || killed_) return;
    // scaleZoomBack has to stay the first operand: it does the zooming in every mode, and behind
    // the mode test it would be skipped outside the magic lens mode.
    if (scaleZoomBack(gs->zoomContainer) && TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE) {
        if (gs->dimScene) {
            auto bg = Juggler::main().tween(gs->dimScene, 0.2, Transitions::LINEAR);
            // Where the background itself lands once the zoom is back at 1, so the dim
            // copy still lies under it.
            bg->scaleTo(1);
            bg->moveTo(static_cast<float>(1024 - gs->_backgroundWidth), 0);
        }
        if (gs->lens) Juggler::main().tween(gs->lens, 0.2, Transitions::LINEAR)->scaleTo(1);
    }
    if (!gs->hasHint) return;
    std::vector<int> candidates;
    if (isWordStyle(TGlobalClass::HOMode)) {
        for (auto& e : itemTextUIAr) {
            if (!e->aktif || e->itemIsFound || e->idx < 0 || e->idx >= static_cast<int>(itemHOAr.size())) continue;
            // A group entry stands for several items, so each unfound item of the same name
            // becomes a candidate, not just the one the entry's idx names.
            if (itemTypeAr[e->idx] == AS_MULTIPLE_ID) {
                for (int k : *listedItemAr)
                    if (itemTypeAr[k] == AS_MULTIPLE_ID && itemNameAr[k] == itemNameAr[e->idx] && !itemHOAr[k]->found)
                        candidates.push_back(k);
            } else if (!itemHOAr[e->idx]->found) {
                candidates.push_back(e->idx);
            }
        }
    } else {
        for (auto& c : itemUIAr)
            if (c->displayed && !c->itemIsFound) candidates.push_back(c->itemIdx);
    }
    showHintOn(gs, candidates);
}

// Picks one candidate at random and points at it, with the particle circle or, when particles are
// off or absent, by wobbling the item. An empty list returns before useHint, so no hint is spent.
void HOClass::showHintOn(GameScreen* gs, const std::vector<int>& candidates) {
    if (candidates.empty()) return;
    const int k = candidates[TGlobalClass::RandomIndex(candidates.size())];
    revealedIdx = static_cast<unsigned int>(k);
    revealedItem = itemHOAr[k].get();
    gs->useHint();
    auto& sprite = itemDisplayAr[k];
    if (!TGlobalClass::EnableHintParticle || !_global->ps) {
        tweenRevealedItem(k);
        return;
    }
    auto ps = _global->ps;
    ps->start();
    ps->emitterX = static_cast<float>(HINT_X);
    ps->emitterY = static_cast<float>(HINT_Y);
    const double X = sprite->x(), Y = sprite->y();
    radiusX = sprite->width();
    radiusY = sprite->height();
    const int a = TGlobalClass::RandomRange(-100, 300);
    const int b = TGlobalClass::RandomRange(200, 400);
    // The old path is stopped first, or two paths would move the same emitter when hints follow
    // closely.
    if (hintPath_) hintPath_->kill();
    hintPath_ = std::make_shared<BezierPath>();
    hintPath_->setFollower(ps);
    hintPath_->init({{static_cast<float>(HINT_X), static_cast<float>(HINT_Y)},
                     {static_cast<float>(HINT_X), static_cast<float>(HINT_Y - a)},
                     {static_cast<float>(X - b), static_cast<float>(Y + radiusY)},
                     {static_cast<float>(X), static_cast<float>(Y + radiusY)}});
    // The duration follows the distance: 500 units take 1.5. The path ends at (X, Y + radiusY),
    // which is the point of the ellipse at angle 0.25, so the circle takes over without a jump.
    hintPath_->startPS(0.003 * std::hypot(X - HINT_X, Y - HINT_Y), Transitions::LINEAR);
    centerX = X;
    centerY = Y;
}

// Moves the emitter one step along an ellipse around the item on each frame. While the game is
// paused it returns before changing the angle, so the circle resumes where it stopped.
void HOClass::tweenCircle(platform::EnterFrameEvent&) {
    GameScreen* gs = screen();
    auto ps = _global ? _global->ps : nullptr;
    if (!ps || killed_ || (gs && gs->paused)) return;
    currentAngle -= angleStep;
    ps->emitterX = static_cast<float>(centerX + std::cos(twoPI * currentAngle) * radiusX);
    ps->emitterY = static_cast<float>(centerY + std::sin(twoPI * currentAngle) * radiusY);
    // Going from 0.25 down to -1.75 makes two full turns. Then the angle is reset for the next
    // hint and the listener removes itself.
    if (currentAngle < -1.75) {
        currentAngle = 0.25;
        ps->pause();
        ps->removeEventListener(platform::EventType::ENTER_FRAME, this, &HOClass::tweenCircle);
    }
}

// Wobbles the item itself: it shrinks to 0.8, comes to the front, grows to 1.4 while tilting to
// -20, and then tweenRotation swings it.
void HOClass::tweenRevealedItem(int targetID) {
    if (targetID < 0 || targetID >= static_cast<int>(itemDisplayAr.size())) return;
    auto sprite = itemDisplayAr[targetID];
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto shrink = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
    shrink->scaleTo(0.8f);
    shrink->onComplete([weak, targetID] {
        auto self = weak.lock();
        if (!self || self->killed_) return;
        auto s = self->itemDisplayAr[targetID];
        if (auto* parent = s->parent()) {
            // The index must be read before addChild moves the sprite to the front, because
            // tweenRotation uses it to put the sprite back.
            self->revealedDisplayIdx = parent->getChildIndex(s.get());
            self->itemIdx = self->revealedDisplayIdx;
            parent->addChild(s);
        }
        Juggler::main().tween(s, 0.6, Transitions::EASE_OUT_EXPO)->scaleTo(1.4f);
        auto turn = Juggler::main().tween(s, 0.3, Transitions::LINEAR);
        turn->rotateTo(-20);
        turn->onComplete([weak, targetID] {
            if (auto me = weak.lock(); me && !me->killed_) me->tweenRotation(targetID, 0);
        });
    });
}

// Each call with count 0 to 5 swings the sprite to 20 and back to -20, then calls itself with the
// raised count. That makes six swings; the call with count 6 brings it to rest.
void HOClass::tweenRotation(int targetID, int count) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemDisplayAr.size())) return;
    auto sprite = itemDisplayAr[targetID];
    std::weak_ptr<HOClass> weak = shared_from_this();
    if (count <= 5) {
        ++count;
        auto there = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
        there->rotateTo(20);
        there->onComplete([weak, sprite, targetID, count] {
            auto self = weak.lock();
            if (!self || self->killed_) return;
            auto back = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
            back->rotateTo(-20);
            back->onComplete([weak, targetID, count] {
                if (auto me = weak.lock(); me && !me->killed_) me->tweenRotation(targetID, count);
            });
        });
        return;
    }
    auto rest = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
    rest->scaleTo(1);
    rest->rotateTo(0);
    rest->onComplete([weak, targetID] {
        auto self = weak.lock();
        if (!self || self->killed_) return;
        auto s = self->itemDisplayAr[targetID];
        // Children may have left the container during the wobble, so the saved index is clamped:
        // 12 with ten children becomes 9. An item found in the meantime keeps its current depth.
        if (auto* parent = s->parent(); parent && !self->itemHOAr[targetID]->found)
            parent->setChildIndex(s.get(), std::min(self->revealedDisplayIdx, parent->numChildren() - 1));
    });
}
