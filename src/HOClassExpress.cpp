/*
 * Plays a round with a single list slot, in which each entry is either found or timed out.
 * initUIObjects builds a picture and a word for each item, and showEntry puts one of the two in
 * the slot, depending on randMode. A find runs through getCorrectItem, tweenFoundItem and
 * removeItem, while a timeout runs through timeOutCurrentItem and removeMissedItem; both paths
 * meet in freeEntry and nextItemOrEnd. currentItemIdx and currentItemUIIdx name the shown entry,
 * and occupiedPlace[0] must be released before setDisplayedItems can show another.
 */
#include "HOClassExpress.h"

#include <algorithm>
#include <cmath>

#include "Achievement.h"
#include "ConstClass.h"
#include "GameScreen.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "vorn/Global.h"

using platform::Juggler;
using platform::Point;
namespace Transitions = platform::Transitions;

namespace {

platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

bool contains(const IntList& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

void HOClassExpress::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    buildListPlace();
    auto* layer = gameLayer();

    const auto& list = *listedItemAr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int k = list[i];
        platform::TexturePtr tex = atlas ? atlas->getTexture(itemFileNameAr[k]) : platform::Texture::placeholder();
        auto copy = std::make_shared<HOObjects>(tex, itemNameAr[k], itemTypeAr[k], k, -200,
                                                static_cast<double>(i) * 70 + 100, pixelHitArea);
        HOItem = copy.get();
        auto& d = copy->display;
        d->setTouchable(false);
        // A picture 250 high gets scale 0.5; tweenFoundItem later shrinks the flying sprite to
        // this same scale.
        if (d->height() > 125) d->setScale(125.0f / d->height());

        auto word = std::make_shared<ExtendTextField>(static_cast<int>(LIST_TEXT_W), 90, wordEntryText(itemNameAr[k]),
                                                      "mulan", 28, 0x000000);
        HOText = word.get();
        word->setHAlign(platform::HAlign::CENTER);
        word->setVAlign(platform::VAlign::CENTER);
        word->setPivotX(LIST_TEXT_W / 2);
        word->setPivotY(45);
        word->setTouchable(false);
        word->idx = k;
        word->setPosition(100, -300);

        if (layer) {
            layer->addChild(d);
            layer->addChild(word);
        }
        itemDisplayUIAr.push_back(d);
        itemUIAr.push_back(copy);
        itemTextUIAr.push_back(word);
        // Items already in itemFoundAr still get an entry, so indexes keep matching listedItemAr,
        // but they are marked done and skipped.
        if (contains(*itemFoundAr, k)) {
            copy->itemIsFound = true;
            word->itemIsFound = true;
        }
    }
    hideCoinsAndLogo();
    setListedItems();
    (void)listStyle;
    (void)gameMode;
}

// showEntry marks either the picture or the word, never both, so both flags have to be asked.
bool HOClassExpress::entryShown(int i) const { return itemUIAr[i]->displayed || itemTextUIAr[i]->aktif; }

bool HOClassExpress::entryDone(int i) const { return itemUIAr[i]->itemIsFound || itemTextUIAr[i]->itemIsFound; }

void HOClassExpress::showEntry(int i) {
    // randMode must be drawn before this call. 2 shows the word, 1 the picture tinted black as a
    // silhouette, and 0 the plain picture.
    if (randMode == 2) {
        itemTextUIAr[i]->setPosition(SLOT_X, SLOT_Y);
        itemTextUIAr[i]->aktif = true;
        itemTextUIAr[i]->placeNumber = 0;
    } else {
        if (randMode == 1 && itemUIAr[i]->image) itemUIAr[i]->image->setColor(0x000000);
        itemDisplayUIAr[i]->setPosition(SLOT_X, SLOT_Y);
        itemUIAr[i]->displayed = true;
        itemUIAr[i]->placeNumber = 0;
    }
    occupiedPlace[0] = true;
    currentItemIdx = (*listedItemAr)[i];
    currentItemUIIdx = i;
}

void HOClassExpress::setListedItems() {
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        randMode = TGlobalClass::RandomRange(0, 2);
        // Unlike setDisplayedItems, this does not look at occupiedPlace, so it suits the start of
        // a round, when the slot is empty.
        if (entryDone(static_cast<int>(i))) continue;
        showEntry(static_cast<int>(i));
        return;
    }
}

void HOClassExpress::setDisplayedItems() {
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        randMode = TGlobalClass::RandomRange(0, 2);
        const int e = static_cast<int>(i);
        // While the slot is taken every entry is passed over and nothing changes, so freeEntry has
        // to run first.
        if (entryDone(e) || entryShown(e) || occupiedPlace[0]) continue;
        showEntry(e);
        return;
    }
}

void HOClassExpress::touchHOObjects(platform::TouchEvent& event) {
    const auto tapped = tappedItem(event);
    if (!tapped) return;
    const int k = *tapped;
    if (k < 0 || k >= static_cast<int>(itemHOAr.size()) || itemFoundCount >= maxItems) return;
    auto& item = *itemHOAr[k];
    if (item.listed && !item.found) {
        const int e = currentItemUIIdx;
        // Only the entry now in the slot can be found. Tapping another listed item is a miss, even
        // if its turn is still to come.
        const bool isShown = k == currentItemIdx && e >= 0 && e < static_cast<int>(itemUIAr.size()) &&
                             entryShown(e) && !entryDone(e);
        if (isShown) {
            getCorrectItem(k, e);
            playClick();
        } else {
            miss();
        }
        return;
    }
    if (item.isCoin && !item.onTween) {
        getCoin(k);
        return;
    }
    if (item.isLogo && !item.onTween) {
        getLogo();
        return;
    }
    miss();
}

void HOClassExpress::getCorrectItem(int targetID, int UIIdx) {
    if (TGlobalClass::arcadeMode) Achievement::countItemFound(false);
    addScore();
    liftToGameLayer(targetID);
    countFind(targetID);
    // Marking the entry done before the flight starts makes entryDone true at once, so
    // timeOutCurrentItem cannot count the same entry as missed while the sprite is on its way.
    if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
        itemUIAr[UIIdx]->itemIsFound = true;
        itemTextUIAr[UIIdx]->itemIsFound = true;
    }
    tweenFoundItem(targetID, UIIdx, 0);
}

void HOClassExpress::tweenFoundItem(int targetID, int UIIdx, int tweenCount) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    flightStarted(targetID);
    auto sprite = itemDisplayAr[targetID];
    Juggler::main().removeTweens(sprite.get());
    // Step 0 only pops the sprite; a later call with another count sends it to the slot.
    if (tweenCount == 0) {
        popFoundItem(targetID, UIIdx);
        return;
    }
    const double x = sprite->x(), y = sprite->y();
    // a and b share a sign, so both middle points bend to the same side. From (400, 600) with a =
    // 100 and b = 50, d is 300 and the path runs through (500, 700) and (450, 200) to (100, 300).
    const int a = TGlobalClass::RandomRange(1, 2) == 1 ? -100 : 100;
    const int b = TGlobalClass::RandomRange(30, 80) * (a < 0 ? -1 : 1);
    const double d = y - SLOT_Y;
    std::vector<Point> points = {
        {static_cast<float>(x), static_cast<float>(y)},
        {static_cast<float>(x + a), static_cast<float>(y + d / 3)},
        {static_cast<float>(x + b), static_cast<float>(y - 4 * d / 3)},
        {SLOT_X, SLOT_Y},
    };
    const double T = flightTime(std::hypot(x - SLOT_X, y - SLOT_Y));
    auto& item = itemHOAr[targetID];
    if (item->path) {
        item->path->setFollower(sprite);
        item->path->init(points);
        item->path->start(T, targetID, UIIdx, Transitions::LINEAR, true);
    }
    const bool hasCopy = UIIdx >= 0 && UIIdx < static_cast<int>(itemDisplayUIAr.size());
    // Scaling and turning take the same time T as the path, so the sprite reaches the slot at the
    // size of its list copy. Without a copy it goes to scale 1.
    auto turn = Juggler::main().tween(sprite, T, Transitions::LINEAR);
    turn->animate(platform::TweenProperty::SCALE_X, hasCopy ? itemDisplayUIAr[UIIdx]->scaleX() : 1.0f);
    turn->animate(platform::TweenProperty::SCALE_Y, hasCopy ? itemDisplayUIAr[UIIdx]->scaleY() : 1.0f);
    turn->rotateTo(360);
}

void HOClassExpress::freeEntry(int UIIdx) {
    if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
        itemDisplayUIAr[UIIdx]->setFilter(nullptr);
        if (itemUIAr[UIIdx]->image) itemUIAr[UIIdx]->image->setFilter(nullptr);
        itemDisplayUIAr[UIIdx]->setX(-100);
        itemTextUIAr[UIIdx]->setX(-100);
    }
    // The slot is released even when UIIdx is out of range; otherwise no further entry could come
    // up.
    occupiedPlace[0] = false;
}

void HOClassExpress::nextItemOrEnd() {
    --totalItems;
    if (totalItems <= 0) {
        onLevelComplete();
        return;
    }
    // The clock is renewed only when another entry follows, whether the last one was found or
    // missed.
    if (GameScreen* gs = screen()) gs->gameDuration = TGlobalClass::getGameDuration();
    setDisplayedItems();
}

void HOClassExpress::removeItem(int targetID, int UIIdx) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    // A sprite that lands after the round has ended is only parked, so totalItems is not lowered
    // and the level is not completed a second time.
    if (roundEnded_) {
        park(targetID);
        return;
    }
    freeEntry(UIIdx);
    itemDisplayAr[targetID]->setX(-200);
    flightEnded(targetID);
    nextItemOrEnd();
}

void HOClassExpress::removeMissedItem(int targetID, int UIIdx) {
    if (killed_ || roundEnded_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    freeEntry(UIIdx);
    // A miss launches no flight of its own, so the flag is worked out from the flights still under
    // way.
    itemTweening = flightsInProgress() > 0;
    nextItemOrEnd();
}

bool HOClassExpress::timeOutCurrentItem() {
    const int e = currentItemUIIdx;
    // An entry cannot run out while an item is in flight; the caller gets false and nothing
    // changes.
    if (killed_ || roundEnded_ || itemTweening || e < 0 || e >= static_cast<int>(itemUIAr.size())) return false;
    const int k = currentItemIdx;
    // Nothing shown (or the shown entry already settled): there is nothing to miss.
    if (k < 0 || k >= static_cast<int>(itemHOAr.size()) || !entryShown(e) || entryDone(e) || itemHOAr[k]->found)
        return false;
    // The same marks as for a find, so setDisplayedItems skips the entry. Adding k to itemFoundAr
    // also makes initUIObjects treat it as done if the list is built again from that array.
    itemUIAr[e]->itemIsFound = true;
    itemTextUIAr[e]->itemIsFound = true;
    itemHOAr[k]->found = true;
    itemFoundAr->push_back(k);
    removeMissedItem(k, e);
    return true;
}

// Called from getCorrectItem only; a timed-out entry does not pass through here and earns nothing.
void HOClassExpress::addScore() { ScoreManager::updateScore(200 * TGlobalClass::difficultyMultiplier); }
