/*
 * Runs a find round whose listed sprites start invisible and come into the scene through
 * bonusFlash calls on the play screen. Set-up copies the normal items before the draw, hides the
 * pieces, turns a few unlisted ones back on as decoys and builds the counter. A good tap goes from
 * touchHOObjects through the base's getCorrectItem to tweenFoundItem, and the last stage,
 * removeItem, updates the count and books the next flash. The delayed steps hold only a weak
 * pointer and check killed_, so they do nothing once the round is gone.
 */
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


}  // namespace

void HOClassMemoryFlash::initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) {
    idxs = itemAsNormal;  // before the draw takes the listed items out
    HOClass::initHOItems(pack, count, atlas);
}

void HOClassMemoryFlash::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    HOClass::initUIObjects(atlas, listStyle, gameMode);
    setListedItems();
    // Both types are hidden whether listed or not, since only the decoys picked below may be seen
    // before the first flash.
    for (std::size_t k = 0; k < itemHOAr.size(); ++k)
        if (itemTypeAr[k] == AS_HO_OBJECT_ID || itemTypeAr[k] == AS_MULTIPLE_ID) itemDisplayAr[k]->setVisible(false);
    for (auto& copy : itemUIAr)
        if (copy->image) copy->image->setVisible(false);
    // The copy in idxs was made before the draw, so it still holds the listed items. Left in, one
    // of them could be picked as a decoy and stand in view from the start.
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
        // Erasing the drawn entry keeps the same item from being picked twice. An index without a
        // sprite still uses up one of the five tries, so decoys_ can end up shorter than DECOYS.
        idxs.erase(idxs.begin() + r);
    }
    itemsFoundText = std::make_shared<platform::TextField>(LIST_TEXT_W, 200.0f, "", "mulan", 25.0f, 0xFFFFFF);
    itemsFoundText->setHAlign(platform::HAlign::CENTER);
    itemsFoundText->setVAlign(platform::VAlign::CENTER);
    // The pivot is half the field's width and half its height of 200, so the position below is the
    // centre of the counter.
    itemsFoundText->setPivotX(LIST_TEXT_W / 2);
    itemsFoundText->setPivotY(100);
    itemsFoundText->setPosition(100, 300);
    itemsFoundText->setTouchable(false);
    itemsFoundText->setVisible(false);
    if (auto* layer = gameLayer()) layer->addChild(itemsFoundText);
    setDisplayedItems();
}

// Marks every entry as displayed at once, although the pictures stay hidden, because
// touchHOObjects accepts a find only for a displayed entry. Rows are 35 apart from y 170, so entry
// 3 sits at 275.
void HOClassMemoryFlash::setListedItems() {
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        itemDisplayUIAr[i]->setPosition(100.0f, 170.0f + 35.0f * static_cast<float>(i));
        itemUIAr[i]->displayed = true;
        itemUIAr[i]->placeNumber = static_cast<int>(i);
    }
}

void HOClassMemoryFlash::touchHOObjects(platform::TouchEvent& event) {
    const auto tapped = tappedItem(event);
    // itemFoundCount rises at the tap, not when the pop ends, so after the last find further taps
    // are ignored, coins and logo included, while that item is still moving.
    if (!tapped || itemFoundCount >= maxItems) return;
    GameScreen* gs = screen();
    if (gs && gs->startText && gs->startText->visible()) return;
    const int k = *tapped;
    if (k < 0 || k >= static_cast<int>(itemHOAr.size())) return;
    auto& item = *itemHOAr[k];
    // A listed item that fails the inner test drops out of the chain and counts as a wrong tap. So
    // does an item already found, which still stands in the scene.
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

// Stage 0 stops whatever tween the sprite still has, so that it cannot pull against the pop, and
// starts the pop. Any other stage means the pop is over and hands on to removeItem, whose
// flightEnded pairs with the flightStarted here.
void HOClassMemoryFlash::tweenFoundItem(int targetID, int UIIdx, int tweenCount) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    if (tweenCount != 0) {
        removeItem(targetID, UIIdx);
        return;
    }
    flightStarted(targetID);
    Juggler::main().removeTweens(itemDisplayAr[targetID].get());
    popFoundItem(targetID, UIIdx);
    foundItemEffects(targetID);
}

// Settles a popped item back into the scene. The completion callback runs 0.3 seconds later, so
// the counting at the end of this method happens before it.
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
        // getCorrectItem raised the sprite to the top and noted its earlier child index in
        // itemIdx. The cap keeps that index valid if children have left since: with 12 children
        // the highest is 11.
        if (sprite->parent() == gs->zoomContainer.get())
            gs->zoomContainer->setChildIndex(sprite.get(), std::min(self->itemIdx, gs->zoomContainer->numChildren() - 1));
        // After the round's end no further item may come in under the result dialog.
        if (ended || self->roundEnded()) return;
        // Killing the pending call means two finds landing within a second give one flash, a
        // second after the later one.
        if (gs->memory2Tween) gs->memory2Tween->kill();
        gs->memory2Tween = Juggler::main().delayedCall(1.0, [weak] {
            auto me = std::static_pointer_cast<HOClassMemoryFlash>(weak.lock());
            if (!me || me->killed_ || me->roundEnded()) return;
            // The screen may hold another round by now, and this one must not flash it.
            if (GameScreen* s = me->screen(); s && s->_HOClass == me) s->bonusFlash();
        });
    });
    flightEnded(_targetIdx);
    if (ended) return;
    // totalItems counts the finds still to land. With maxItems at 12, three landed finds leave 9
    // and the counter shows 3; at zero the level is complete.
    --totalItems;
    setDisplayedItems();
    if (totalItems <= 0) onLevelComplete();
    (void)UIidx;
}

void HOClassMemoryFlash::revealItem() {
    GameScreen* gs = screen();
    if (!gs || !gs->zoomContainer || killed_) return;
    // The zoom goes back even when no hint is charged; only the hint itself needs hasHint.
    scaleZoomBack(gs->zoomContainer);
    if (!gs->hasHint) return;
    // Only items a flash has brought in and that are still to find.
    std::vector<int> candidates;
    for (auto& c : itemUIAr) {
        const int k = c->itemIdx;
        // The displayed flag is set for all entries at set-up, so it is the sprite's visibility
        // that tells whether a flash has brought the item in.
        if (c->displayed && !c->itemIsFound && k >= 0 && k < static_cast<int>(itemDisplayAr.size()) &&
            itemDisplayAr[k]->visible())
            candidates.push_back(k);
    }
    showHintOn(gs, candidates);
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
        // The counter hangs on the game layer, not on the round's own containers, so it is taken
        // off here. With the pointer cleared, a later setDisplayedItems does nothing.
        itemsFoundText->removeFromParent(true);
        itemsFoundText.reset();
    }
    idxs.clear();
    decoys_.clear();
}
