#include "HOClassMemoryFlash.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ConstClass.h"
#include "GameScreen.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "platform/display/Event.h"
#include "platform/particles/ParticleSystem.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using platform::Juggler;
namespace Transitions = platform::Transitions;

namespace {

platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

void underBackdrop(platform::DisplayObject* obj) {
    auto* layer = gameLayer();
    auto& wd = TGlobalClass::_windowDisplay;
    if (!layer || !wd || !wd->_blackScreen || layer->getChildIndex(obj) < 0) return;
    const int b = layer->getChildIndex(wd->_blackScreen.get());
    if (b >= 0) layer->setChildIndex(obj, std::max(0, b - 1));
}

}  // namespace

void HOClassMemoryFlash::initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) {
    idxs = itemAsNormal;  // before the draw takes the listed items out
    HOClass::initHOItems(pack, count, atlas);
}

void HOClassMemoryFlash::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    HOClass::initUIObjects(atlas, listStyle, gameMode);
    setListedItems();
    for (std::size_t k = 0; k < itemHOAr.size(); ++k)
        if (itemTypeAr[k] == AS_HO_OBJECT_ID || itemTypeAr[k] == AS_MULTIPLE_ID) itemDisplayAr[k]->setVisible(false);
    for (auto& copy : itemUIAr)
        if (copy->image) copy->image->setVisible(false);
    for (int k : *listedItemAr) idxs.erase(std::remove(idxs.begin(), idxs.end(), k), idxs.end());
    decoys_.clear();
    // A scene with few unlisted items gets as many decoys as it has.
    for (int t = 0; t < DECOYS && !idxs.empty(); ++t) {
        const int r = TGlobalClass::RandomIndex(idxs.size());
        const int k = idxs[r];
        if (k >= 0 && k < static_cast<int>(itemDisplayAr.size())) {
            itemDisplayAr[k]->setVisible(true);
            decoys_.push_back(k);
        }
        idxs.erase(idxs.begin() + r);
    }
    itemsFoundText = std::make_shared<platform::TextField>(500.0f, 200.0f, "", "mulan", 25.0f, 0xFFFFFF);
    itemsFoundText->setHAlign(platform::HAlign::CENTER);
    itemsFoundText->setVAlign(platform::VAlign::CENTER);
    itemsFoundText->setPivotX(250);
    itemsFoundText->setPivotY(100);
    itemsFoundText->setPosition(100, 300);
    itemsFoundText->setTouchable(false);
    itemsFoundText->setVisible(false);
    if (auto* layer = gameLayer()) layer->addChild(itemsFoundText);
    setDisplayedItems();
}

void HOClassMemoryFlash::setListedItems() {
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        itemDisplayUIAr[i]->setPosition(100.0f, 170.0f + 35.0f * static_cast<float>(i));
        itemUIAr[i]->displayed = true;
        itemUIAr[i]->placeNumber = static_cast<int>(i);
    }
}

void HOClassMemoryFlash::touchHOObjects(platform::TouchEvent& event) {
    if (killed_) return;
    auto* target = dynamic_cast<platform::DisplayObject*>(event.currentTarget());
    if (!target) return;
    int k = -1;
    try {
        k = std::stoi(target->name());
    } catch (...) {
        return;
    }
    if (event.getTouch(target, platform::TouchPhase::BEGAN)) targetIDBegan = k;
    if (!event.getTouch(target, platform::TouchPhase::ENDED)) return;
    GameScreen* gs = screen();
    if (itemFoundCount >= maxItems) return;
    if (gs && ((gs->startText && gs->startText->visible()) || gs->touchDragged)) return;
    if (k != targetIDBegan || k < 0 || k >= static_cast<int>(itemHOAr.size())) return;
    auto& item = *itemHOAr[k];
    if (item.listed && !item.found) {
        const int e = entryOfCopy(k);
        if (e >= 0 && itemUIAr[e]->displayed && !itemUIAr[e]->itemIsFound) {
            getCorrectItem(k, e);
            playClick();
            return;
        }
    } else if (item.isCoin) {
        if (!item.onTween) getCoin(k);
        return;
    } else if (item.isLogo) {
        if (!item.onTween) getLogo();
        return;
    }
    // A wrong tap on the scene only counts; the penalty rule hears of it at the next background miss.
    ++missClickCount;
    lastSound = "wrong_click";
    if (auto* s = _global ? _global->_soundAsset.get() : nullptr) s->playSFX(lastSound);
}

void HOClassMemoryFlash::tweenFoundItem(int targetID, int UIIdx, int tweenCount) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    if (tweenCount != 0) {
        removeItem(targetID, UIIdx);
        return;
    }
    flightStarted(targetID);
    auto sprite = itemDisplayAr[targetID];
    Juggler::main().removeTweens(sprite.get());
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto pop = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
    pop->animate(platform::TweenProperty::SCALE_X, sprite->scaleX() + 0.4f);
    pop->animate(platform::TweenProperty::SCALE_Y, sprite->scaleY() + 0.4f);
    pop->onComplete([weak, targetID, UIIdx] {
        auto self = std::static_pointer_cast<HOClassMemoryFlash>(weak.lock());
        if (self && !self->killed_) self->tweenFoundItem(targetID, UIIdx, 1);
    });
    if (static_cast<unsigned int>(targetID) == revealedIdx && _global->ps) {
        _global->ps->pause();
        _global->ps->removeEventListener(platform::EventType::ENTER_FRAME, static_cast<HOClass*>(this), &HOClass::tweenCircle);
        currentAngle = 0.25;
    }
    if (TGlobalClass::EnableFoundItemParticle && _global->psFound) {
        auto ps = _global->psFound;
        ps->start();
        underBackdrop(ps.get());
        ps->emitterX = sprite->x();
        ps->emitterY = sprite->y();
        std::weak_ptr<platform::ParticleSystem> weakPs = ps;
        keepCall(Juggler::main().delayedCall(0.5, [weakPs] {
            if (auto p = weakPs.lock()) p->pause();
        }));
    }
}

void HOClassMemoryFlash::removeItem(int _targetIdx, int UIidx) {
    if (killed_ || _targetIdx < 0 || _targetIdx >= static_cast<int>(itemHOAr.size())) return;
    auto sprite = itemDisplayAr[_targetIdx];
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto back = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
    back->scaleTo(1);
    back->rotateTo(0);
    const bool ended = roundEnded_;
    back->onComplete([weak, sprite, ended] {
        auto self = std::static_pointer_cast<HOClassMemoryFlash>(weak.lock());
        if (!self || self->killed_) return;
        GameScreen* gs = self->screen();
        if (!gs || !gs->zoomContainer) return;
        if (sprite->parent() == gs->zoomContainer.get())
            gs->zoomContainer->setChildIndex(sprite.get(), std::min(self->itemIdx, gs->zoomContainer->numChildren() - 1));
        // After the round's end no further item may come in under the result dialog.
        if (ended || self->roundEnded()) return;
        if (gs->memory2Tween) gs->memory2Tween->kill();
        gs->memory2Tween = Juggler::main().delayedCall(1.0, [weak] {
            auto me = std::static_pointer_cast<HOClassMemoryFlash>(weak.lock());
            if (!me || me->killed_ || me->roundEnded()) return;
            if (GameScreen* s = me->screen(); s && s->_HOClass == me) s->bonusFlash();
        });
    });
    flightEnded(_targetIdx);
    if (ended) return;
    --totalItems;
    setDisplayedItems();
    if (totalItems <= 0) onLevelComplete();
    (void)UIidx;
}

void HOClassMemoryFlash::revealItem() {
    GameScreen* gs = screen();
    if (!gs || !gs->zoomContainer || killed_) return;
    auto zc = gs->zoomContainer;
    std::weak_ptr<HOClass> weak = shared_from_this();
    if (zc->scaleX() > 1) {
        onScaleBack = true;
        auto back = Juggler::main().tween(zc, 0.2, Transitions::LINEAR);
        back->scaleTo(1);
        back->moveTo(zc->pivotX(), zc->pivotY());
        back->onComplete([weak] {
            if (auto self = weak.lock()) self->onScaleBack = false;
        });
    }
    if (!gs->hasHint) return;
    // Only items a flash has brought in and that are still to find.
    std::vector<int> candidates;
    for (auto& c : itemUIAr) {
        const int k = c->itemIdx;
        if (c->displayed && !c->itemIsFound && k >= 0 && k < static_cast<int>(itemDisplayAr.size()) &&
            itemDisplayAr[k]->visible())
            candidates.push_back(k);
    }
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
    if (hintPath_) hintPath_->kill();
    hintPath_ = std::make_shared<BezierPath>();
    hintPath_->setFollower(ps);
    hintPath_->init({{static_cast<float>(HINT_X), static_cast<float>(HINT_Y)},
                     {static_cast<float>(HINT_X), static_cast<float>(HINT_Y - a)},
                     {static_cast<float>(X - b), static_cast<float>(Y + radiusY)},
                     {static_cast<float>(X), static_cast<float>(Y + radiusY)}});
    hintPath_->startPS(0.003 * std::hypot(X - HINT_X, Y - HINT_Y), Transitions::LINEAR);
    centerX = X;
    centerY = Y;
}

void HOClassMemoryFlash::setDisplayedItems() {
    if (!itemsFoundText) return;  // the base's set-up asks before the counter exists
    itemsFoundText->setText(TGlobalClass::getText("G_memory_itemsfound1") + "\n" +
                            std::to_string(maxItems - totalItems) + "  " + TGlobalClass::getText("G_memory_itemsfound2") +
                            "  " + std::to_string(maxItems));
}

void HOClassMemoryFlash::Kill() {
    HOClass::Kill();
    if (itemsFoundText) {
        itemsFoundText->removeFromParent(true);
        itemsFoundText.reset();
    }
    idxs.clear();
    decoys_.clear();
}
