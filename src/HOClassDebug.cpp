/*
 * Runs a training round in which the listed items come up one after another. initUIObjects builds
 * two picture copies and a name per item, parks them off screen and shows the first entry not yet
 * found. A touch on the shown item goes to getCorrectItem; tweenFoundItem pops the sprite and, in
 * its second step, calls removeItem, which clears the entry, counts totalItems down and shows the
 * next entry or ends the round. One index serves all the entry vectors and equals the position in
 * listedItemAr, so they must be filled together and in list order.
 */
#include "HOClassDebug.h"

#include <algorithm>
#include <cctype>

#include "GameScreen.h"
#include "TGlobalClass.h"
#include "vorn/Global.h"

using platform::Juggler;
namespace Transitions = platform::Transitions;

namespace {

platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

}  // namespace

std::string HOClassDebug::nameText(const std::string& label) {
    std::string t = label;
    if (auto at = t.find("_QUOTE_"); at != std::string::npos) t.replace(at, 7, "'");
    // std::toupper is undefined for negative char values, hence the cast to unsigned char first.
    if (!t.empty()) t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    if (auto blank = t.find(' '); blank != std::string::npos && blank + 1 < t.size())
        t[blank + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[blank + 1])));
    return t;
}

void HOClassDebug::init(const pugi::xml_document* data) {
    HOClass::init(data);
    itemDisplayUIAr2.clear();
    itemUIAr2.clear();
    itemDebugCount = 0;
}

void HOClassDebug::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    buildListPlace();
    auto* layer = gameLayer();

    const auto& list = *listedItemAr;
    // Every listed item must be findable: the rule table's item count is not this round's.
    maxItems = static_cast<int>(list.size());
    // removeItem takes one off this per find and ends the round when it reaches zero.
    totalItems = maxItems;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int k = list[i];
        platform::TexturePtr tex = atlas ? atlas->getTexture(itemFileNameAr[k]) : platform::Texture::placeholder();
        const double y = static_cast<double>(i) * 70 + 100;
        auto first = std::make_shared<HOObjects>(tex, itemNameAr[k], itemTypeAr[k], k, -200, y, pixelHitArea);
        auto second = std::make_shared<HOObjects>(tex, itemNameAr[k], itemTypeAr[k], k, -200, y, pixelHitArea);
        // HOItem and HOItem2 are plain pointers to the newest copies; the vectors filled below own
        // the objects.
        HOItem = first.get();
        HOItem2 = second.get();
        for (auto* c : {first.get(), second.get()}) {
            c->display->setTouchable(false);
            // Only tall pictures shrink: one 280 high gets scale 0.5 and ends at 140, one 120 high
            // stays as it is.
            if (c->display->height() > 140) c->display->setScale(140.0f / c->display->height());
            if (layer) layer->addChild(c->display);
        }
        itemDisplayUIAr.push_back(first->display);
        itemUIAr.push_back(first);
        itemDisplayUIAr2.push_back(second->display);
        itemUIAr2.push_back(second);
    }
    // The names get a pass of their own, so they join the layer after all the pictures.
    for (int k : list) {
        auto name = std::make_shared<ExtendTextField>(190, 90, nameText(itemNameAr[k]), "mulan 30", 28, 0x000000);
        HOText = name.get();
        name->setHAlign(platform::HAlign::CENTER);
        name->setVAlign(platform::VAlign::CENTER);
        name->setPivotX(95);
        name->setPivotY(45);
        name->setTouchable(false);
        name->idx = k;
        name->setPosition(100, -300);
        itemTextUIAr.push_back(name);
        if (layer) layer->addChild(name);
    }
    // This must come last, because showEntry indexes the picture and the name vectors alike.
    setListedItems();
    (void)listStyle;
    (void)gameMode;
}

void HOClassDebug::showEntry(int i) {
    // Only itemUIAr is checked here, so the other entry vectors must have the same length.
    if (i < 0 || i >= static_cast<int>(itemUIAr.size())) return;
    itemDisplayUIAr[i]->setPosition(100, 150);
    itemDisplayUIAr2[i]->setPosition(100, 270);
    itemTextUIAr[i]->setPosition(100, 390);
    itemUIAr[i]->displayed = true;
    itemUIAr[i]->placeNumber = 0;
    itemUIAr2[i]->displayed = true;
    itemUIAr2[i]->placeNumber = 0;
    itemTextUIAr[i]->aktif = true;
    occupiedPlace[0] = true;
}

void HOClassDebug::setListedItems() {
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        if (itemUIAr[i]->itemIsFound) continue;
        itemDebugCount = static_cast<int>(i);
        showEntry(itemDebugCount);
        return;
    }
}

void HOClassDebug::setDisplayedItems() {
    // The index stops at the last entry, which keeps showEntry in range however often this is
    // called.
    if (itemDebugCount < static_cast<int>(itemUIAr.size()) - 1) ++itemDebugCount;
    showEntry(itemDebugCount);
}

// Turns a scene item index into its entry index, or -1 when the item is not listed.
int HOClassDebug::listIndexOf(int k) const {
    const auto& list = *listedItemAr;
    auto it = std::find(list.begin(), list.end(), k);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void HOClassDebug::touchHOObjects(platform::TouchEvent& event) {
    if (killed_) return;
    auto* target = dynamic_cast<platform::DisplayObject*>(event.currentTarget());
    if (!target || !event.getTouch(target, platform::TouchPhase::BEGAN)) return;
    int k = -1;
    try {
        // The sprite's name carries the item index as text; a name that is no number makes stoi
        // throw, and the touch is ignored without counting as a miss.
        k = std::stoi(target->name());
    } catch (...) {
        return;
    }
    targetIDBegan = k;
    if (itemFoundCount >= maxItems || k < 0 || k >= static_cast<int>(itemHOAr.size())) return;
    auto& item = *itemHOAr[k];
    if (!item.listed || item.found) return;
    const int i = listIndexOf(k);
    // A listed item whose entry has not come up yet counts as a miss, just like a wrong one.
    if (i >= 0 && i < static_cast<int>(itemUIAr.size()) && itemUIAr[i]->displayed && !itemUIAr[i]->itemIsFound) {
        getCorrectItem(k, i);
        // No training sound of its own: the find sounds like any other.
        playClick();
    } else {
        miss();
    }
}

void HOClassDebug::tweenFoundItem(int targetID, int UIIdx, int tweenCount) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    // Step 0 pops the sprite up to 1.4 times its size; any other step means the pop is over and
    // the entry can be cleared.
    if (tweenCount != 0) {
        removeItem(targetID, UIIdx);
        return;
    }
    flightStarted(targetID);
    auto sprite = itemDisplayAr[targetID];
    Juggler::main().removeTweens(sprite.get());
    // The tween holds only a weak pointer, so it does not keep the round alive, and a pop that
    // outlasts the round does nothing.
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto pop = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
    pop->scaleTo(1.4f);
    pop->onComplete([weak, targetID, UIIdx] {
        auto self = std::static_pointer_cast<HOClassDebug>(weak.lock());
        if (self && !self->killed_) self->tweenFoundItem(targetID, UIIdx, 1);
    });
}

void HOClassDebug::removeItem(int targetID, int UIIdx) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
        for (auto* d : {itemDisplayUIAr[UIIdx].get(), itemDisplayUIAr2[UIIdx].get()}) d->setX(-100);
        itemTextUIAr[UIIdx]->setX(-100);
        // The places must be released before setDisplayedItems below, which marks place 0 as taken
        // again for the next entry; the other way round, a place in use would read as free.
        for (int p : {itemUIAr[UIIdx]->placeNumber, itemUIAr2[UIIdx]->placeNumber})
            if (p >= 0 && p < static_cast<int>(occupiedPlace.size())) occupiedPlace[p] = false;
    }
    auto sprite = itemDisplayAr[targetID];
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto back = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
    back->scaleTo(1);
    back->rotateTo(0);
    back->onComplete([weak, sprite] {
        auto self = std::static_pointer_cast<HOClassDebug>(weak.lock());
        if (!self || self->killed_) return;
        GameScreen* gs = self->screen();
        // The sprite may have changed parent by the time the tween ends, so its depth is restored
        // only inside the zoom container. The index is capped at the last child's, because the
        // container may hold fewer children by then.
        if (gs && gs->zoomContainer && sprite->parent() == gs->zoomContainer.get())
            gs->zoomContainer->setChildIndex(sprite.get(), std::min(self->itemIdx, gs->zoomContainer->numChildren() - 1));
    });
    // The item stays in the scene; only the flags of its pop are cleared.
    flightEnded(targetID);
    --totalItems;
    setDisplayedItems();
    if (totalItems <= 0 && !roundEnded_) {
        // Straight on to the next file, once: a second advance would skip a file.
        roundEnded_ = true;
        if (GameScreen* gs = screen()) gs->onLevelComplete();
    }
}

void HOClassDebug::revealItem() {
    GameScreen* gs = screen();
    if (!gs || killed_) return;
    std::vector<int> candidates;
    // An entry keeps its displayed flag after it is found, so itemIsFound is what rules out the
    // earlier ones.
    for (auto& c : itemUIAr)
        if (c->displayed && !c->itemIsFound) candidates.push_back(c->itemIdx);
    if (candidates.empty()) return;
    const int k = candidates[TGlobalClass::RandomIndex(candidates.size())];
    revealedIdx = static_cast<unsigned int>(k);
    revealedItem = itemHOAr[k].get();
    // The hint is used up only here, after an item to reveal is certain.
    gs->useHint();
    tweenRevealedItem(k);
}

void HOClassDebug::Kill() {
    HOClass::Kill();
    // The second copies exist only in this class, so they are taken down here. Tweens are removed
    // before the sprite leaves the layer, and a second call finds empty vectors and does nothing.
    for (std::size_t i = 0; i < itemDisplayUIAr2.size(); ++i) {
        auto& d = itemDisplayUIAr2[i];
        Juggler::main().removeTweens(d.get());
        d->removeFromParent(true);
        if (i < itemUIAr2.size() && itemUIAr2[i]) itemUIAr2[i]->Kill();
    }
    itemDisplayUIAr2.clear();
    itemUIAr2.clear();
    // The object it pointed to was owned by the vector just cleared.
    HOItem2 = nullptr;
}
