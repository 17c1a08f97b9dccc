// Judging a tap on the scene: which item it hit, whether it is on the list, and what is won.
#include "HOClass.h"

#include <algorithm>

#include "Achievement.h"
#include "ConstClass.h"
#include "GameScreen.h"
#include "HOClassHelpers.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "platform/display/Event.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using platform::Juggler;
using platform::Point;
namespace Transitions = platform::Transitions;
using namespace HOClassHelpers;

namespace {

// Can be null when there is no sound asset; playSFX then stays silent.
vorn::SoundAsset* sounds() {
    auto* g = vorn::Global::getInstance();
    return g->_soundAsset.get();
}

void playSFX(const std::string& name) {
    if (auto* s = sounds()) s->playSFX(name);
}

}  // namespace

// ---- judging taps -----------------------------------------------------------------------------

std::optional<int> HOClass::tappedItem(platform::TouchEvent& event) {
    if (killed_) return std::nullopt;
    auto* target = dynamic_cast<platform::DisplayObject*>(event.currentTarget());
    if (!target) return std::nullopt;
    int idx = -1;
    try {
        // HOObjects names each display container with its item index. A name that is no number
        // makes stoi throw, and the tap then belongs to no item.
        idx = std::stoi(target->name());
    } catch (...) {
        return std::nullopt;
    }
    if (event.getTouch(target, platform::TouchPhase::BEGAN)) targetIDBegan = idx;
    if (!event.getTouch(target, platform::TouchPhase::ENDED)) return std::nullopt;
    GameScreen* gs = screen();
    // Press and release must be on the same item with no drag between them: pressing item 12 and
    // letting go on item 15 gives nothing.
    if ((gs && gs->touchDragged) || idx != targetIDBegan) return std::nullopt;
    return idx;
}

void HOClass::touchHOObjects(platform::TouchEvent& event) {
    if (auto idx = tappedItem(event)) judgeTap(*idx);
}

// Turns a scene item index into its place in the picture list, or -1 when no entry stands for it.
int HOClass::entryOfCopy(int k) const {
    for (std::size_t e = 0; e < itemUIAr.size(); ++e)
        if (itemUIAr[e]->itemIdx == k) return static_cast<int>(e);
    return -1;
}

int HOClass::entryOfWord(int k) const {
    for (std::size_t e = 0; e < itemTextUIAr.size(); ++e)
        if (itemTextUIAr[e]->idx == k) return static_cast<int>(e);
    return -1;
}

// Items of a group share one name, so any of them may pay into the first active entry with that
// name, even if the entry's own index is another. Tapping item 31 can count for an entry made for
// item 28.
int HOClass::firstShownGroupEntry(int k) const {
    for (std::size_t e = 0; e < itemTextUIAr.size(); ++e) {
        const auto& t = itemTextUIAr[e];
        if (t->aktif && t->idx >= 0 && t->idx < static_cast<int>(itemNameAr.size()) &&
            itemNameAr[t->idx] == itemNameAr[k])
            return static_cast<int>(e);
    }
    return -1;
}

void HOClass::judgeTap(int k) {
    if (k < 0 || k >= static_cast<int>(itemHOAr.size())) return;
    auto& item = *itemHOAr[k];
    if (item.listed && !item.found) {
        const int style = TGlobalClass::HOMode;
        if (isPictureStyle(style)) {
            const int e = entryOfCopy(k);
            if (e >= 0 && itemUIAr[e]->displayed && !itemUIAr[e]->itemIsFound) {
                getCorrectItem(k, e);
                playClick();
            } else {
                // A listed item whose entry is not displayed yet is a miss, although it will be
                // wanted later.
                miss();
            }
        } else if (isWordStyle(style)) {
            if (itemTypeAr[k] == AS_MULTIPLE_ID) {
                const int e = firstShownGroupEntry(k);
                // A group item without an active entry is neither a find nor a miss.
                if (e >= 0) {
                    getCorrectMultipleItem(k, e);
                    playClick();
                }
            } else {
                const int e = entryOfWord(k);
                if (e >= 0 && itemTextUIAr[e]->aktif && !itemTextUIAr[e]->itemIsFound) {
                    getCorrectItem(k, e);
                    playClick();
                } else {
                    miss();
                }
            }
        }
        return;
    }
    if (item.isCoin) {
        if (!item.onTween) getCoin(k);
        return;
    }
    if (item.isLogo) {
        // getLogo sets onTween and its callbacks never clear it, so a second tap during the
        // animation cannot count the logo twice.
        if (!item.onTween) getLogo();
        return;
    }
    // A listed item that was already found reaches this line and is passed over without a penalty.
    if (!item.listed) miss();
}

// The click rises with the combo up to click8: a soundCombo of 3 plays click4, and 7 or more plays
// click8. judgeTap calls this after countFind, so the find just made is already in the number.
void HOClass::playClick() {
    lastSound = "click" + std::to_string(std::min(soundCombo + 1, 8));
    playSFX(lastSound);
}

void HOClass::miss() {
    // The screen is told before the count goes up, so during that call missClickCount does not yet
    // include this tap.
    if (GameScreen* gs = screen()) gs->onMissClick();
    ++missClickCount;
    lastSound = "wrong_click";
    playSFX(lastSound);
}

// Moves a sprite out of the zoomed scene without a visible jump. Its position goes through global
// coordinates into the layer's, and it takes over the container's scale, so a sprite of scale 1 in
// a scene zoomed to 2 gets scale 2. Without a screen, layer or container it stays where it is.
void HOClass::liftToGameLayer(int targetID) {
    GameScreen* gs = screen();
    auto* layer = gameLayer();
    auto& sprite = itemDisplayAr[targetID];
    if (!gs || !layer || !gs->zoomContainer) return;
    const Point global = gs->zoomContainer->localToGlobal({sprite->x(), sprite->y()});
    const Point local = layer->globalToLocal(global);
    layer->addChild(sprite);
    underBackdrop(sprite.get());
    sprite->setPosition(local.x, local.y);
    sprite->setScaleX(gs->zoomContainer->scaleX());
    sprite->setScaleY(gs->zoomContainer->scaleY());
}

void HOClass::getCorrectItem(int targetID, int UIIdx) {
    const bool words = isWordStyle(TGlobalClass::HOMode);
    if (words) --wordEntriesLeft();
    if (TGlobalClass::arcadeMode) Achievement::countItemFound(false);
    addScore();
    // In most modes the item leaves the scene for the game layer. In the other two it stays inside
    // zoomContainer and is only raised to the top, with its earlier index kept in itemIdx so that
    // it can be put back.
    if (TGlobalClass::gameMode != ConstClass::MEMORYFLASH_MODE && TGlobalClass::gameMode != ConstClass::DEBUG_MODE) {
        liftToGameLayer(targetID);
    } else if (GameScreen* gs = screen(); gs && gs->zoomContainer) {
        auto* sprite = itemDisplayAr[targetID].get();
        const int at = gs->zoomContainer->getChildIndex(sprite);
        if (at != gs->zoomContainer->numChildren() - 1) itemIdx = at;
        gs->zoomContainer->addChild(itemDisplayAr[targetID]);
    }
    countFind(targetID);
    if (words) {
        if (UIIdx >= 0 && UIIdx < static_cast<int>(itemTextUIAr.size())) itemTextUIAr[UIIdx]->itemIsFound = true;
    } else if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
        itemUIAr[UIIdx]->itemIsFound = true;
    }
    // The item and its entry are marked found before the animation starts, so a further tap on the
    // moving sprite cannot count again.
    tweenFoundItem(targetID, UIIdx, 0);
    if (TGlobalClass::gameMode == ConstClass::MIRROR_MODE && TGlobalClass::HOMode == ConstClass::PICTURE_MODE &&
        UIIdx >= 0 && UIIdx < static_cast<int>(itemDisplayUIAr.size())) {
        auto& d = itemDisplayUIAr[UIIdx];
        // Only the sign changes: a mirrored list copy at -0.8 becomes 0.8 and keeps its size.
        if (d->scaleX() < 0) d->setScaleX(-d->scaleX());
    }
}

void HOClass::getCorrectMultipleItem(int targetID, int UIIdx) {
    addScore();
    int n = leadingCount(itemTextUIAr[UIIdx]->text());
    // The entry's text still includes copies that are on their way, so they are taken off. With 2
    // in the text and one in flight n is 1, which makes this tap the last of the group and closes
    // the word entry. The count must be read before this item is added to multipleItemsTweening.
    n -= multipleItemsTweening;
    if (n <= 1 && TGlobalClass::HOMode == ConstClass::WORD_MODE) --wordEntriesLeft();
    ++multipleItemsTweening;
    liftToGameLayer(targetID);
    countFind(targetID);
    tweenFoundItem(targetID, UIIdx, 0);
    if (TGlobalClass::arcadeMode) Achievement::countItemFound(true);
}

// Bookkeeping shared by both kinds of find. It must run before tweenFoundItem, and it clears the
// run of misses while both combo counters go up.
void HOClass::countFind(int targetID) {
    itemHOAr[targetID]->found = true;
    itemFoundAr->push_back(targetID);
    missClickCount = 0;
    ++itemFoundCount;
    ++comboCount;
    ++soundCombo;
    // A find made while the hint charges brings the charge on.
    if (GameScreen* gs = screen(); gs && !gs->hasHint)
        gs->hintTimer += TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY ? 2 : 1;
}

// The logo grows to 1.5, then shrinks to nothing, and is recorded only when the shrinking ends. A
// round killed during those 0.9 seconds leaves it uncounted. The callbacks hold the round weakly
// so that a tween does not keep it alive.
void HOClass::getLogo() {
    if (itemLogoIdx < 0) return;
    playClick();
    auto& logo = itemHOAr[itemLogoIdx];
    logo->onTween = true;
    auto sprite = itemDisplayAr[itemLogoIdx];
    std::weak_ptr<HOClass> weak = shared_from_this();
    const int k = itemLogoIdx;
    auto grow = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
    grow->scaleTo(1.5f);
    grow->onComplete([weak, sprite, k] {
        auto self = weak.lock();
        if (!self || self->killed_) return;
        auto shrink = Juggler::main().tween(sprite, 0.5, Transitions::EASE_OUT);
        shrink->scaleTo(0);
        shrink->onComplete([weak, sprite, k] {
            auto s = weak.lock();
            if (!s || s->killed_) return;
            Achievement::countLogoFound();
            sprite->setVisible(false);
            s->itemFoundAr->push_back(k);
            auto& logos = TSaveGame::currentPlayer.logoFound;
            GameScreen* gs = s->screen();
            const int pack = gs ? gs->selectedPack : 0;
            if (pack >= 0) {
                // A save without logo flags grows to 15 entries, so pack 4 then sets entry 4. The
                // second size check skips a pack that lies beyond those 15.
                if (static_cast<int>(logos.size()) <= pack) logos.resize(15, false);
                if (pack < static_cast<int>(logos.size())) logos[pack] = true;
            }
        });
    });
}

void HOClass::getCoin(int targetID) {
    playClick();
    // The coin changes layer first, so tweenCoin starts from its place on the game layer.
    liftToGameLayer(targetID);
    tweenCoin(targetID, 0);
}

void HOClass::addScore() { ScoreManager::updateScore(100 * TGlobalClass::difficultyMultiplier); }
