// Found items fly to the list and leave the scene; the round ends when the last one is gone.
#include "HOClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Achievement.h"
#include "ConstClass.h"
#include "GameScreen.h"
#include "HOClassHelpers.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/particles/ParticleSystem.h"
#include "vorn/Global.h"

using platform::Juggler;
using platform::Point;
namespace Transitions = platform::Transitions;
using namespace HOClassHelpers;

// ---- flights ----------------------------------------------------------------------------------

void HOClass::flightStarted(int targetID) {
    // Starting the pop and starting the flight both come through here for the same item. The
    // onTween flag makes the second call add nothing, so an item is counted once however many
    // stages its animation has.
    auto& item = *itemHOAr[targetID];
    if (!item.onTween) ++flights_;
    item.onTween = true;
    itemTweening = flights_ > 0;
}

// Undoes flightStarted once per item: a repeated call finds onTween already false and leaves the
// count alone. itemTweening stays true while another item is in the air, so with two flying, the
// first landing leaves flights_ at 1 and the flag set.
void HOClass::flightEnded(int targetID) {
    auto& item = *itemHOAr[targetID];
    if (item.onTween && flights_ > 0) --flights_;
    item.onTween = false;
    itemTweening = flights_ > 0;
}

// Picks the list entry a found item flies to, from the text or the picture array by the current
// style. An index out of range gives null, and tweenFoundItem then aims at a fixed point instead.
platform::DisplayObject* HOClass::entryDisplay(int UIIdx) const {
    if (isWordStyle(TGlobalClass::HOMode)) {
        if (UIIdx >= 0 && UIIdx < static_cast<int>(itemTextUIAr.size())) return itemTextUIAr[UIIdx].get();
    } else if (UIIdx >= 0 && UIIdx < static_cast<int>(itemDisplayUIAr.size())) {
        return itemDisplayUIAr[UIIdx].get();
    }
    return nullptr;
}

// First stage of a find: the sprite swells by 0.4 over its current scale, and the end of that
// tween calls tweenFoundItem with count 1, which starts the flight itself.
void HOClass::popFoundItem(int targetID, int UIIdx) {
    auto sprite = itemDisplayAr[targetID];
    // The callback holds a weak pointer so that a pending tween does not keep the round alive, and
    // killed_ covers a round that was torn down while something else still owns it.
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto pop = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
    pop->animate(platform::TweenProperty::SCALE_X, sprite->scaleX() + 0.4f);
    pop->animate(platform::TweenProperty::SCALE_Y, sprite->scaleY() + 0.4f);
    pop->onComplete([weak, targetID, UIIdx] {
        auto self = weak.lock();
        if (self && !self->killed_) self->tweenFoundItem(targetID, UIIdx, 1);
    });
}

void HOClass::foundItemEffects(int targetID) {
    // When the found item is the one a hint is circling, the circle has to stop here, before its
    // own end. The angle goes back to 0.25, the value tweenCircle also leaves behind, so the next
    // hint starts its circle from the same point.
    if (static_cast<unsigned int>(targetID) == revealedIdx && _global->ps) {
        _global->ps->pause();
        _global->ps->removeEventListener(platform::EventType::ENTER_FRAME, this, &HOClass::tweenCircle);
        currentAngle = 0.25;
    }
    if (TGlobalClass::EnableFoundItemParticle && _global->psFound) {
        auto& sprite = itemDisplayAr[targetID];
        auto ps = _global->psFound;
        ps->start();
        underBackdrop(ps.get());
        ps->emitterX = sprite->x();
        ps->emitterY = sprite->y();
        // Half a second after the burst begins, the emitter is paused. The weak pointer lets the
        // particle system go away earlier without trouble.
        std::weak_ptr<platform::ParticleSystem> weakPs = ps;
        keepCall(Juggler::main().delayedCall(0.5, [weakPs] {
            if (auto p = weakPs.lock()) p->pause();
        }));
    }
}

// Runs twice for one item. Count 0 starts the pop and the side effects and returns; popFoundItem
// then calls back with count 1 and the part below builds the curved flight to the list entry.
void HOClass::tweenFoundItem(int targetID, int UIIdx, int tweenCount) {
    flightStarted(targetID);
    auto sprite = itemDisplayAr[targetID];
    // A hint may still be wobbling this sprite, and its tweens would compete with the ones started
    // here for scale and rotation.
    Juggler::main().removeTweens(sprite.get());
    if (tweenCount == 0) {
        popFoundItem(targetID, UIIdx);
        foundItemEffects(targetID);
        return;
    }
    const int r1 = TGlobalClass::RandomRange(0, 1) == 0 ? -100 : 100;
    // r2 takes the sign of r1, so both control points lie on the same side of the item and the
    // curve swings out one way: r1 = -100 goes with r2 between -80 and -30.
    const int r2 = TGlobalClass::RandomRange(30, 80) * (r1 < 0 ? -1 : 1);
    Point pos{sprite->x(), sprite->y()};
    // The list entry's coordinates are used as game layer coordinates, so a sprite that sits in
    // another container has its start point converted first. Without this the path would begin
    // away from where the item is seen.
    if (auto* parent = sprite->parent(); parent && gameLayer() && parent != gameLayer())
        pos = gameLayer()->globalToLocal(parent->localToGlobal(pos));
    auto* entry = entryDisplay(UIIdx);
    const double ex = entry ? entry->x() : 100, ey = entry ? entry->y() : 150;
    const double x = pos.x, y = pos.y;
    // The vertical distance shapes the curve. With y = 450 and ey = 150 it is 300, so the control
    // points lie at y = 550 and y = 50: the item first dips away from the list, then is pulled
    // past the entry before settling at 150.
    const double selisih = y - ey;
    std::vector<Point> points = {
        {static_cast<float>(x), static_cast<float>(y)},
        {static_cast<float>(x + r1), static_cast<float>(y + selisih / 3)},
        {static_cast<float>(x + r2), static_cast<float>(y - 4 * selisih / 3)},
        {static_cast<float>(ex), static_cast<float>(ey)},
    };
    auto& item = itemHOAr[targetID];
    const bool words = isWordStyle(TGlobalClass::HOMode);
    const double jarak = std::hypot(x - ex, y - ey);
    const double T = flightTime(jarak);
    if (item->path) {
        item->path->setFollower(sprite);
        item->path->init(points);
        // The last argument is false just for a member of a group in a word style, and true for
        // other items.
        item->path->start(T, targetID, UIIdx, Transitions::LINEAR, !(item->isMultiple && words));
    }
    // Scaling and turning share the duration T with the path, so the item reaches its entry with
    // the entry's size and angle. A picture entry rotated by 30 gives a target of 390, one full
    // turn that ends looking like 30.
    auto turn = Juggler::main().tween(sprite, T, Transitions::LINEAR);
    turn->animate(platform::TweenProperty::SCALE_X, entry ? entry->scaleX() : 1.0f);
    turn->animate(platform::TweenProperty::SCALE_Y, entry ? entry->scaleY() : 1.0f);
    turn->rotateTo(words ? 360.0f : 360.0f + (entry ? entry->rotation() : 0.0f));
}

// Same two stages as tweenFoundItem, with step 0 for the pop and step 1 for the flight. In express
// mode a coin sets onTween without entering the flights_ count, so it does not raise itemTweening;
// removeCoin branches the same way and the two must stay matched.
void HOClass::tweenCoin(int coin, int step) {
    auto& item = *itemHOAr[coin];
    if (TGlobalClass::gameMode != ConstClass::EXPRESS_MODE)
        flightStarted(coin);
    else
        item.onTween = true;
    auto sprite = itemDisplayAr[coin];
    Juggler::main().removeTweens(sprite.get());
    std::weak_ptr<HOClass> weak = shared_from_this();
    if (step == 0) {
        auto pop = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
        pop->animate(platform::TweenProperty::SCALE_X, sprite->scaleX() + 0.4f);
        pop->animate(platform::TweenProperty::SCALE_Y, sprite->scaleY() + 0.4f);
        pop->onComplete([weak, coin] {
            auto self = weak.lock();
            if (self && !self->killed_) self->tweenCoin(coin, 1);
        });
        return;
    }
    // The coin flies to the middle of the score display.
    const Point E{105, 27};
    const double x = sprite->x(), y = sprite->y();
    int r1 = TGlobalClass::RandomRange(0, 1) == 0 ? -100 : 100;
    // Near the bottom or top edge the random side is overruled so the curve bends towards the
    // middle of the screen: y = 550 forces -100 (up), y = 50 forces 100 (down).
    if (y > 500) r1 = -100;
    else if (y < 100) r1 = 100;
    const int r2 = TGlobalClass::RandomRange(30, 80) * (r1 < 0 ? -1 : 1);
    // Here the horizontal distance shapes the curve. From x = 405, dx is 300 and the control
    // points lie at x = 505 and x = 5, before the end at 105.
    const double dx = x - E.x;
    std::vector<Point> points = {
        {static_cast<float>(x), static_cast<float>(y)},
        {static_cast<float>(x + dx / 3), static_cast<float>(y + r1)},
        {static_cast<float>(x - 4 * dx / 3), static_cast<float>(y + r2)},
        E,
    };
    const double T = flightTime(std::hypot(x - E.x, y - E.y));
    if (item.path) {
        item.path->setFollower(sprite);
        item.path->init(points);
        item.path->start(T, coin, 0, Transitions::LINEAR, true, true);
    }
    auto turn = Juggler::main().tween(sprite, T, Transitions::LINEAR);
    turn->scaleTo(1);
    turn->rotateTo(360);
}

// ---- removals and the end of the round --------------------------------------------------------

void HOClass::park(int targetID) {
    // For items that land after the round is over: the flight is still released so itemTweening
    // can drop, but totalItems and the list entry stay untouched.
    flightEnded(targetID);
    itemDisplayAr[targetID]->setX(-200);
}

// Handles a landing: clears the list entry, frees its place, moves the sprite off the scene and
// lowers the total, ending the round at zero. A UIIdx out of range skips the entry but still
// counts the item as gone.
void HOClass::removeItem(int targetID, int UIIdx) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    // Several items can be in the air when the round ends. Late ones are parked so that they do
    // not lower the total again.
    if (roundEnded_) {
        park(targetID);
        return;
    }
    if (isPictureStyle(TGlobalClass::HOMode)) {
        if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
            auto& d = itemDisplayUIAr[UIIdx];
            d->setFilter(nullptr);
            if (itemUIAr[UIIdx]->image) itemUIAr[UIIdx]->image->setFilter(nullptr);
            d->setX(-100);
            const int p = itemUIAr[UIIdx]->placeNumber;
            if (p >= 0) {
                // The table grows on demand: place 7 in a table of 5 extends it to 8 with the new
                // slots free.
                if (p >= static_cast<int>(occupiedPlace.size())) occupiedPlace.resize(p + 1, false);
                occupiedPlace[p] = false;
            }
        }
    } else if (UIIdx >= 0 && UIIdx < static_cast<int>(itemTextUIAr.size())) {
        auto& t = itemTextUIAr[UIIdx];
        t->setX(-100);
        const int p = t->placeNumber;
        if (p >= 0) {
            if (p >= static_cast<int>(occupiedPlace.size())) occupiedPlace.resize(p + 1, false);
            occupiedPlace[p] = false;
        }
    }
    itemDisplayAr[targetID]->setX(-200);
    // The flight is released before the total is checked, so onLevelComplete runs with this item
    // no longer counted as flying. The display refresh follows the decrement because the memory
    // round's counter is computed from totalItems.
    flightEnded(targetID);
    --totalItems;
    setDisplayedItems();
    if (totalItems <= 0) onLevelComplete();
}

// Lands one member of a group entry such as "3 Keys". Earlier members just lower the number in the
// text; the last one goes through removeItem, so the whole group takes one off totalItems.
void HOClass::removeMultipleItem(int targetID, int UIIdx) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    // Lowered ahead of the roundEnded_ test so that a member landing late still gives up its share
    // of the count.
    if (multipleItemsTweening > 0) --multipleItemsTweening;
    if (roundEnded_) {
        park(targetID);
        return;
    }
    auto shrink = Juggler::main().tween(itemDisplayAr[targetID], 0.7);
    shrink->scaleTo(0);
    if (UIIdx < 0 || UIIdx >= static_cast<int>(itemTextUIAr.size())) {
        flightEnded(targetID);
        return;
    }
    auto& entry = itemTextUIAr[UIIdx];
    const std::string text = entry->text();
    const int n = leadingCount(text);
    if (n == 0) {
        // The entry already names a single member: this landing finishes it.
        removeItem(targetID, UIIdx);
        return;
    }
    flightEnded(targetID);
    // "3 Keys" becomes "2 Keys": the substring starts at the blank and so keeps it. From "2 Keys"
    // the entry switches to the item's own name, which has no leading number, and that is how the
    // next landing recognises the last member.
    if (n > 2) {
        entry->setText(std::to_string(n - 1) + text.substr(text.find(' ')));
    } else {
        std::string label = entry->idx >= 0 && entry->idx < static_cast<int>(itemNameAr.size()) ? itemNameAr[entry->idx]
                                                                                                : std::string();
        replaceFirst(label, "_QUOTE_", "'");
        // The cast to unsigned char matters because toupper is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        entry->setText(label);
    }
}

// The coin enters the found list and scores on landing, not when its flight starts.
void HOClass::removeCoin(int targetID) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    itemDisplayAr[targetID]->setX(-200);
    if (TGlobalClass::gameMode != ConstClass::EXPRESS_MODE)
        flightEnded(targetID);
    else
        itemHOAr[targetID]->onTween = false;
    itemFoundAr->push_back(targetID);
    GameScreen* gs = screen();
    const int level = gs ? gs->currentLevelArcade : 0;
    // The score grows with the level and is cut to a whole number: level 10 gives 0.4 * 23 = 9.2,
    // so 9. From level 29 on the cap of 42 holds it at 16.
    ScoreManager::updateScore(static_cast<int>(0.4 * std::min(42, 13 + level)));
}

// Looks at the found flags and not at landings, unlike totalItems. Indices outside the item array
// are skipped, and an empty list counts as all found.
bool HOClass::allItemsFound() const {
    for (int k : *listedItemAr)
        if (k >= 0 && k < static_cast<int>(itemHOAr.size()) && !itemHOAr[k]->found) return false;
    return true;
}

void HOClass::checkLevelCompleteStar() {
    GameScreen* gs = screen();
    // The test uses the level before this one. With an interval of 2, level 7 gives C = 6 and may
    // earn 3 if CheckBonusAvailable agrees, while level 8 gives C = 7 and passes 1.
    const int C = (gs ? gs->currentLevelArcade : 0) - 1;
    const int interval = TGlobalClass::BonusStarInterval > 0 ? TGlobalClass::BonusStarInterval : 2;
    if (C > 5 && C % interval == 0 && TGlobalClass::CheckBonusAvailable())
        TGlobalClass::BonusSuccess(3);
    else
        TGlobalClass::BonusSuccess(1);
}

// Ends the round once. roundEnded_ is set before anything else, so a repeated call returns at once
// and items still landing are parked.
void HOClass::onLevelComplete() {
    if (killed_ || roundEnded_) return;
    roundEnded_ = true;
    GameScreen* gs = screen();
    auto wd = TGlobalClass::_windowDisplay;
    // A level can end under its opening dialogs (three Escapes): the countdown stops with it and
    // an open help page closes as its button would close it.
    if (gs) gs->endMemorise();
    if (wd) wd->closeHelpPage();
    // wd is captured by value because the delayed call below can run this lambda after the method
    // has returned.
    auto show = [wd](unsigned int state) {
        if (wd) wd->showWindow(state);
    };
    if (TGlobalClass::arcadeMode) {
        const int L = gs ? gs->currentLevelArcade : 0;
        const int N = TGlobalClass::MAX_LEVEL_ARCADE > 0 ? TGlobalClass::MAX_LEVEL_ARCADE : 150;
        if (L >= N) {
            // When the achievement count returns true, the final window and the star check wait
            // two seconds, and both are dropped if the round is killed meanwhile. Otherwise they
            // run right away.
            if (Achievement::countArcadeLevelCompleted(L)) {
                std::weak_ptr<HOClass> weak = shared_from_this();
                keepCall(Juggler::main().delayedCall(2.0, [weak, show] {
                    auto self = weak.lock();
                    if (!self || self->killed_) return;
                    show(TWindowState::ARCADE_COMPLETE_ALL);
                    self->checkLevelCompleteStar();
                }));
            } else {
                show(TWindowState::ARCADE_COMPLETE_ALL);
                checkLevelCompleteStar();
            }
        } else {
            // Levels divisible by ten, such as 10 and 20, use the ADS state.
            show(L % 10 == 0 ? TWindowState::ARCADE_LEVEL_COMPLETE_ADS : TWindowState::ARCADE_LEVEL_COMPLETE);
            checkLevelCompleteStar();
        }
        return;
    }
    const int extras = TGlobalClass::MAX_LEVEL_EXTRAS > 0 ? TGlobalClass::MAX_LEVEL_EXTRAS : 15;
    const bool withBonus = ConstClass::isClassicFamily(TGlobalClass::gameMode) &&
                           (TGlobalClass::gameDifficulty == ConstClass::NORMAL_DIFFICULTY ||
                            TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY);
    // M bounds the pack index. With the fallback of 15 extras it is 15 for the classic family on
    // normal or challenge difficulty and 14 otherwise.
    const int M = withBonus ? extras : extras - 1;
    const int s = gs ? gs->selectedPack : 0;
    const bool bonus = gs && gs->bonusLevel;
    // Below M, an ordinary level shows the plain window and a bonus level its own, except in the
    // last pack: with M = 15, a bonus level in pack 14 shows the congratulations and one in pack 3
    // does not.
    if (s < M) {
        if (!bonus)
            show(TWindowState::LEVEL_COMPLETE);
        else if (s == M - 1)
            show(TWindowState::CONGRATULATIONS);
        else
            show(TWindowState::BONUS_LEVEL_COMPLETE);
    } else {
        show(TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE ? TWindowState::LEVEL_COMPLETE
                                                                : TWindowState::CONGRATULATIONS);
    }
}
