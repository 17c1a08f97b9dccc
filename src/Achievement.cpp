/*
 * Tracks progress towards the achievements, unlocks them and slides a notice panel in and out.
 * Game events call the count methods, which update a counter or test a condition on the current
 * profile and then unlock, show progress or do nothing. Both kinds of notice go through slide,
 * which fills in the text and chains two tweens, one in and one out. The last achievement has no
 * count method: the closing tween of an award notice checks for it. Changes are made to the
 * profile in memory, and saving is left to the callers.
 */
#include "Achievement.h"

#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "platform/tween/Juggler.h"

// Indexed by achievement id, as are the three text lists below, so all four must keep the same
// order. SURVIVOR, MISSION_ACCOMPLISHED and GRAND_CUP are decided by conditions in the methods,
// not by their entries here.
const std::vector<int> Achievement::ALL_TARGET = {15, 100000, 5000, 10, 10, 50, 200, 1, 8};

const std::vector<std::string> Achievement::title = {
    "FABULOUS FAN", "BRAGGING RIGHTS", "ITEM HUNTER", "GET SMARTER", "SURVIVOR",
    "HARDCORE", "PUZZLE LOVER", "MISSION ACCOMPLISHED", "GRAND CUP",
};

const std::vector<std::string> Achievement::info = {
    "You've found all Quillmoor logos!",
    "You've accumulated 100,000 score!",
    "You've found VALUE/5,000 Hidden Objects!",
    "You've completed 10 Memory levels without a hint!",
    "You've finished 10 levels in Survival Mode in a single run!",
    "You've completed 50 Hidden Object levels without using Hint!",
    "You've removed 200 items in a single Match 3 minigame!",
    "You've finished all levels in Arcade Mode!",
    "You've achieved the achievement of all achievements!",
};

// Targets are spelled out in these texts and must be changed together with ALL_TARGET.
const std::vector<std::string> Achievement::infoProgress = {
    "You've found VALUE/15 Quillmoor logos!",
    "You've accumulated VALUE/100,000 score!",
    "You've found VALUE/5,000 Hidden Objects!",
    "You've completed VALUE/10 Memory levels without a Hint!",
    "Finish 10 levels in Survival Mode in a Single Run!",
    "You've completeed VALUE/50 Hidden Object levels without using Hint",
    "Remove 200 items in a single Match 3 minigame!",
    "Finish 150 Levels in Arcade Mode!",
    "Get all achievement!",
};

namespace {

constexpr float REST_X = 1500;
constexpr float SHOW_X = 850;

// The notice's own x when the dialog widgets are not built yet (the rule still runs).
float detachedX = REST_X;
// Weak references, so this list does not keep finished tweens alive.
std::vector<std::weak_ptr<platform::Animatable>> running;

TPlayer& player() { return TSaveGame::currentPlayer; }

// Counters and flags are padded on load; a record built by hand may still be short.
int& counter(unsigned int id) {
    // The id is not range-checked, so callers must pass one below COUNT.
    auto& c = player().achievementCounter;
    if (c.size() < static_cast<std::size_t>(Achievement::COUNT)) c.resize(Achievement::COUNT, 0);
    return c[id];
}

int countOne(unsigned int id) {
    int& c = counter(id);
    c = TPlayer::grown(c, 1);
    return c;
}

// Pads the list as a side effect; after this call, writing unlocked[id] directly is in range.
bool isUnlocked(unsigned int id) {
    auto& u = player().unlocked;
    if (u.size() < static_cast<std::size_t>(Achievement::COUNT)) u.resize(Achievement::COUNT, false);
    return u[id];
}

float panelX() {
    const auto& wd = TGlobalClass::_windowDisplay;
    return wd && wd->achievementNotif ? wd->achievementNotif->x() : detachedX;
}

void setPanelX(float x) {
    // Recorded even when the widgets exist, so the position carries on if they go away in
    // mid-slide.
    detachedX = x;
    const auto& wd = TGlobalClass::_windowDisplay;
    if (!wd) return;
    // The background, title and text are separate objects, so each is moved to keep them together.
    if (wd->achievementNotif) wd->achievementNotif->setX(x);
    if (wd->achievementNotifTitle) wd->achievementNotifTitle->setX(x);
    if (wd->achievementNotifInfo) wd->achievementNotifInfo->setX(x);
}

std::weak_ptr<platform::DisplayObject> panel() {
    const auto& wd = TGlobalClass::_windowDisplay;
    if (wd && wd->achievementNotif) return wd->achievementNotif;
    return {};
}

void stopRunning() {
    for (auto& w : running) {
        if (auto a = w.lock()) a->kill();
    }
    running.clear();
}

}  // namespace

// Replaces only the first VALUE; a text without it, or an id out of range, comes back unchanged.
// With a counter of 7, "VALUE/15" becomes "7/15".
std::string Achievement::fillValue(const std::string& text, int achievementID) {
    const auto at = text.find("VALUE");
    if (at == std::string::npos || achievementID < 0 || achievementID >= COUNT) return text;
    std::string out = text;
    out.replace(at, 5, TGlobalClass::addCommas(counter(static_cast<unsigned int>(achievementID))));
    return out;
}

void Achievement::tweenAchievementProgress(int achievementID) { slide(false, achievementID); }

void Achievement::tweenAchievementNotif(int achievementID) { slide(true, achievementID); }

void Achievement::slide(bool award, int id) {
    if (id < 0 || id >= COUNT) return;
    const auto& wd = TGlobalClass::_windowDisplay;
    if (wd) {
        if (wd->achievementNotifInfo) wd->achievementNotifInfo->setText(fillValue(award ? info[id] : infoProgress[id], id));
        if (wd->achievementNotifTitle) wd->achievementNotifTitle->setText(title[id]);
    }
    // A newer notice takes over the panel from wherever the older one left it.
    stopRunning();
    auto& juggler = platform::Juggler::main();
    // One second in, one second of delay and one second out: an undisturbed notice lasts about
    // three seconds.
    auto in = juggler.tween(panel(), 1.0, platform::Transitions::EASE_OUT_EXPO);
    in->animate(panelX, setPanelX, SHOW_X);
    running.push_back(in);

    // Taken now and captured by value, because the callbacks run after this method has returned.
    const uint64_t serial = TSaveGame::profileSerial();
    in->onComplete([award, serial]() {
        auto out = platform::Juggler::main().tween(panel(), 1.0, platform::Transitions::EASE_IN_EXPO);
        out->setDelay(1.0);
        out->animate(panelX, setPanelX, REST_X);
        if (award) {
            // Runs on each update of the closing tween, not once; the GRAND_CUP flag set below
            // keeps the award from repeating.
            out->onUpdate([serial]() {
                // The notice belongs to the profile it started for; another one may be active now.
                if (TSaveGame::profileSerial() != serial || TSaveGame::lastPlayer == 0) return;
                int count = 0;
                for (int i = 0; i < COUNT; ++i) {
                    if (isUnlocked(static_cast<unsigned int>(i))) ++count;
                }
                // COUNT - 1 means all the others: with nine achievements, eight unlocked ones earn
                // the cup.
                if (count >= COUNT - 1 && !isUnlocked(GRAND_CUP)) {
                    // Starting this notice kills the tween whose callback is running, since that
                    // tween is in the running list.
                    tweenAchievementNotif(GRAND_CUP);
                    player().unlocked[GRAND_CUP] = true;
                }
            });
        }
        // Registered so that a newer notice can stop the way out as well as the way in.
        running.push_back(out);
    });
}

// Does not test for an earlier unlock; the callers do. The flag is set at once, long before the
// closing tween looks, so an award's own notice already counts it towards the cup.
void Achievement::unlock(unsigned int id) {
    tweenAchievementNotif(static_cast<int>(id));
    isUnlocked(id);  // pads the list
    player().unlocked[id] = true;
}

void Achievement::countLogoFound() {
    const int c = countOne(FABULOUS_FAN);
    if (c >= ALL_TARGET[FABULOUS_FAN] && !isUnlocked(FABULOUS_FAN)) {
        unlock(FABULOUS_FAN);
    } else {
        tweenAchievementProgress(FABULOUS_FAN);
    }
}

void Achievement::countLevelBuilt() {
    // Copied from the score, not added up, so repeated calls do no harm.
    counter(BRAGGING_RIGHTS) = player().scoreArcade;
    if (counter(BRAGGING_RIGHTS) >= ALL_TARGET[BRAGGING_RIGHTS] && !isUnlocked(BRAGGING_RIGHTS)) unlock(BRAGGING_RIGHTS);
}

void Achievement::countItemFound(bool partOfGroup) {
    // Counted before the unlock test, so the total goes on growing after the award.
    const int c = countOne(ITEM_HUNTER);
    if (isUnlocked(ITEM_HUNTER)) return;
    // Below the target, an item from a group shows progress only at full thousands (1000, 2000),
    // any other item on each find from 2500 on.
    if (c >= ALL_TARGET[ITEM_HUNTER]) {
        unlock(ITEM_HUNTER);
    } else if (partOfGroup ? c % 1000 == 0 : c >= 2500) {
        tweenAchievementProgress(ITEM_HUNTER);
    }
}

// A memory level in arcade mode finished without a hint counts for both GET_SMARTER and HARDCORE.
// If both have something to show, the HARDCORE notice replaces the other, as it comes second.
void Achievement::countLevelAdvance(bool arcade, int gameMode, bool hintUsed, int survivalLevel) {
    if (!arcade && gameMode == ConstClass::SURVIVAL_MODE && survivalLevel >= 10 && !isUnlocked(SURVIVOR)) {
        unlock(SURVIVOR);
    }
    if (arcade && gameMode == ConstClass::MEMORY_MODE && !hintUsed && !isUnlocked(GET_SMARTER)) {
        // Inside the unlock test, so this counter stops at its target. Progress shows on multiples
        // of five below it, here only at 5.
        const int c = countOne(GET_SMARTER);
        if (c >= ALL_TARGET[GET_SMARTER]) {
            unlock(GET_SMARTER);
        } else if (c % 5 == 0) {
            tweenAchievementProgress(GET_SMARTER);
        }
    }
    if (arcade && !hintUsed && !isUnlocked(HARDCORE)) {
        const int c = countOne(HARDCORE);
        if (c >= ALL_TARGET[HARDCORE]) {
            unlock(HARDCORE);
        } else if (c % 5 == 0) {
            tweenAchievementProgress(HARDCORE);
        }
    }
}

// Cleared for each new board, because the 200 tiles must fall in a single game.
void Achievement::countMatch3Built() { counter(PUZZLE_LOVER) = 0; }

void Achievement::countTileRemoved() {
    const int c = countOne(PUZZLE_LOVER);
    if (c >= ALL_TARGET[PUZZLE_LOVER] && !isUnlocked(PUZZLE_LOVER)) unlock(PUZZLE_LOVER);
}

// True only for the call that unlocks; below level 150 or once it is unlocked, the answer is
// false.
bool Achievement::countArcadeLevelCompleted(int currentLevelArcade) {
    if (currentLevelArcade < 150 || isUnlocked(MISSION_ACCOMPLISHED)) return false;
    unlock(MISSION_ACCOMPLISHED);
    return true;
}

// Resets the panel's state only; counters and flags belong to the profile and stay.
void Achievement::resetForTests() {
    stopRunning();
    detachedX = REST_X;
}
