// The play loop: the clock, time running out, pause and resume, and the bonus flash.
#include "GameScreen.h"

#include <cmath>

#include "AdsClass.h"
#include "ConstClass.h"
#include "GameScreenHelpers.h"
#include "HOClassExpress.h"
#include "HOClassMemory.h"
#include "HOClassMemoryFlash.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/display/Event.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using platform::Juggler;
namespace Transitions = platform::Transitions;
using namespace GameScreenHelpers;

namespace {

bool backdropShown() {
    auto* wd = dialogs();
    return wd && wd->_blackScreen && wd->_blackScreen->visible();
}

// Seconds until a clip edge drawn at `at` pixels, moving `speed` pixels a second, lands on another
// pixel: clip edges are drawn at whole pixels, rounded.
double untilClipMoves(double at, double speed) {
    if (speed == 0) return platform::NO_FRAME_DUE;
    const double whole = std::floor(at + 0.5);
    return speed > 0 ? (whole + 0.5 - at) / speed : (at - (whole - 0.5)) / -speed;
}

// Seconds until `mask`, moving along one axis at `speed` pixels a second in the space of the
// container it shapes, changes what that container shows.
double untilMaskMoves(const platform::DisplayObject& owner, const platform::Quad& mask, bool vertical, double speed) {
    const platform::Point scale = platform::App::instance().drawnScale();
    auto drawn = [&](float along) -> double {
        const platform::Point local = vertical ? platform::Point{mask.x(), along} : platform::Point{along, mask.y()};
        const platform::Point p = owner.localToGlobal(local);
        return vertical ? p.y * scale.y : p.x * scale.x;
    };
    const float lead = vertical ? mask.y() : mask.x();
    const float size = vertical ? mask.height() : mask.width();
    const double drawnSpeed = speed * (drawn(lead + 1) - drawn(lead));
    return std::min(untilClipMoves(drawn(lead), drawnSpeed), untilClipMoves(drawn(lead + size), drawnSpeed));
}

}  // namespace

// ---- the play loop ----------------------------------------------------------------------------

bool GameScreen::clockRuns() const {
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::EXPRESS_MODE && _HOClass && _HOClass->itemTweening) return false;
    if (TGlobalClass::relaxModeOn && TGlobalClass::arcadeMode && mode != ConstClass::EXPRESS_MODE && !bonusLevel)
        return false;
    if (TGlobalClass::gameDifficulty == ConstClass::CASUAL_DIFFICULTY) return false;
    // Entries, not items: a group listed as one entry must not stop the clock early.
    if (_HOClass && _HOClass->allItemsFound()) return false;
    return true;
}

void GameScreen::onUpdate(platform::EnterFrameEvent& event) {
    if (paused || !built_) return;
    if (ScoreManager::updatingScore) ScoreManager::updateDisplayedScore();
    if (gameOver) return;
    const double dt = event.passedTime();
    if (backdropShown() || (startText && startText->visible())) {
        auto* wd = dialogs();
        if (onMemorize && memorizeDuration >= 0) {
            memorizeDuration -= dt;
            if (wd && wd->widgetNotifInfo)
                wd->widgetNotifInfo->setText(text("W_memorize_it_info") + " " +
                                             std::to_string(static_cast<int>(memorizeDuration) + 1) + " 's");
        } else if (onMemorize && memorizeDuration < 0) {
            if (wd) {
                if (wd->_blackScreen) wd->_blackScreen->setVisible(false);
                if (wd->widgetBG) wd->widgetBG->setVisible(false);
                if (wd->uniButton) wd->uniButton->setVisible(false);
                if (wd->widgetNotifMenu) wd->widgetNotifMenu->setVisible(false);
                if (wd->widgetNotifInfo) wd->widgetNotifInfo->setVisible(false);
            }
            endMemorise();
        }
        return;
    }
    AdsClass::checkTimeOut();
    if (gameDuration >= 0 && clockRuns()) {
        const bool extrasBonus = bonusLevel && !TGlobalClass::arcadeMode;
        gameDuration -= extrasBonus ? 3 * dt : dt;
        if (timerMask && totalTime > 0)
            timerMask->setY(static_cast<float>(TIMER_HEIGH * (1 - gameDuration / totalTime)));
    }
    if (gameDuration < 0) {
        timeOut();
        if (gameOver) return;
    }
    if (!hasHint && TGlobalClass::gameMode != ConstClass::EXPRESS_MODE) {
        hintTimer += dt;
        if (hintMask && recoverTime > 0)
            hintMask->setX(static_cast<float>(HINT_WIDTH * (hintTimer / recoverTime - 1)));
        if (hintTimer >= recoverTime) {
            hasHint = true;
            if (hintText) hintText->setVisible(true);
        }
    }
}

double GameScreen::onUpdateDueIn() const {
    using platform::NO_FRAME_DUE;
    if (paused || !built_) return NO_FRAME_DUE;
    if (ScoreManager::updatingScore) return 0;
    if (gameOver) return NO_FRAME_DUE;
    if (backdropShown() || (startText && startText->visible())) {
        if (!onMemorize) return NO_FRAME_DUE;
        // The countdown shows whole seconds; the frame after its end closes the dialog.
        return memorizeDuration < 0 ? 0 : memorizeDuration - std::floor(memorizeDuration);
    }
    // The probe's time-out counts frames; a time-out waits for a find to land.
    if (AdsClass::onCheckConnection || gameDuration < 0) return 0;
    double due = NO_FRAME_DUE;
    if (clockRuns()) {
        const double rate = bonusLevel && !TGlobalClass::arcadeMode ? 3 : 1;
        due = gameDuration / rate;
        if (timerMask && timerPixelMask && totalTime > 0)
            due = std::min(due, untilMaskMoves(*timerPixelMask, *timerMask, true, TIMER_HEIGH * rate / totalTime));
    }
    if (!hasHint && TGlobalClass::gameMode != ConstClass::EXPRESS_MODE) {
        if (recoverTime <= 0) return 0;
        due = std::min(due, recoverTime - hintTimer);
        if (hintMask && hintPixelMask)
            due = std::min(due, untilMaskMoves(*hintPixelMask, *hintMask, false, HINT_WIDTH / recoverTime));
    }
    return std::max(0.0, due);
}

void GameScreen::timeOut() {
    // The outcome waits until no find is in the air, and a round that has ended stays ended.
    if (!_HOClass || _HOClass->flightsInProgress() > 0 || _HOClass->roundEnded()) return;
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::EXPRESS_MODE) {
        // The shown entry counts as missed and the next comes up; the round never fails.
        auto express = std::dynamic_pointer_cast<HOClassExpress>(_HOClass);
        if (!express || !express->timeOutCurrentItem()) gameDuration = totalTime;
        return;
    }
    gameOver = true;
    _HOClass->markRoundEnded();
    if (TGlobalClass::arcadeMode) {
        if (bonusLevel || mode == ConstClass::MEMORYFLASH_MODE) {
            showWindow(TWindowState::ARCADE_LEVEL_COMPLETE);
        } else {
            playSFX("level_fail");
            showWindow(TWindowState::ARCADE_LEVEL_FAILED);
        }
    } else if (bonusLevel) {
        playSFX("level_complete");
        const int last = static_cast<int>(backgroundAr.size()) - 1;
        showWindow(selectedPack == last ? TWindowState::CONGRATULATIONS : TWindowState::BONUS_LEVEL_COMPLETE);
    } else {
        playSFX("level_fail");
        showWindow(TWindowState::TIMES_UP);
    }
}

void GameScreen::Update() {
    if (!loadFailure_.empty() && ready) leaveAfterLoadFailure();
}

double GameScreen::updateDueIn() const { return !loadFailure_.empty() && ready ? 0 : platform::NO_FRAME_DUE; }

void GameScreen::pauseGame() {
    paused = true;
    if (memory2Tween) memory2Tween->pause();
}

void GameScreen::resumeGame() {
    paused = false;
    if (memory2Tween) memory2Tween->resume();
}

void GameScreen::endMemorise() {
    const bool wasMemorising = onMemorize;
    onMemorize = false;
    memorizeDuration = -0.5;
    if (!wasMemorising) return;
    if (auto memory = std::dynamic_pointer_cast<HOClassMemory>(_HOClass)) memory->setMemoryList(false);
}

// Down to 0.4 and back up, 2 s each way, until Kill: one tween played back and forth, so the
// endless pulse makes nothing new as it goes.
void GameScreen::tweenSkull() {
    if (!lighting) return;
    Juggler::main().tween(lighting, 2.0, Transitions::LINEAR)->fadeTo(0.4f).setRepeat(-1, true);
}

void GameScreen::bonusTouch(platform::TouchEvent& event) {
    if (!startText || !event.getTouch(startText.get(), platform::TouchPhase::BEGAN)) return;
    startText->setVisible(false);
    if (auto flash = std::dynamic_pointer_cast<HOClassMemoryFlash>(_HOClass); flash && flash->itemsFoundText)
        flash->itemsFoundText->setVisible(true);
    bonusFlash();
}

void GameScreen::bonusFlash() {
    if (!whiteQuad || !_HOClass || memory2ItemCount >= MAX_ITEMS) return;
    whiteQuad->setVisible(true);
    auto in = Juggler::main().tween(whiteQuad, 0.4);
    in->fadeTo(1);
    memory2Tween = in;
    std::weak_ptr<platform::Quad> weak = whiteQuad;
    in->onComplete([this, weak] {
        auto q = weak.lock();
        if (!q || q != whiteQuad || !_HOClass) return;
        const auto& list = *_HOClass->listedItemAr;
        if (memory2ItemCount < static_cast<int>(list.size())) {
            const int k = list[memory2ItemCount];
            if (k >= 0 && k < static_cast<int>(_HOClass->itemDisplayAr.size()))
                _HOClass->itemDisplayAr[k]->setVisible(true);
        }
        ++memory2ItemCount;
        auto out = Juggler::main().tween(q, 0.4);
        out->fadeTo(0);
        memory2Tween = out;
        out->onComplete([weak] {
            if (auto q2 = weak.lock()) q2->setVisible(false);
        });
    });
}
