// Leaving a level: advancing after it is complete, the bonus score, the resume record and tear-down.
#include "GameScreen.h"

#include "Achievement.h"
#include "AdsClass.h"
#include "ConstClass.h"
#include "Game.h"
#include "GameScreenHelpers.h"
#include "HOClass.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/display/Event.h"
#include "utilities/Spotlight.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"

using platform::Juggler;
using namespace GameScreenHelpers;

// ---- level advance, resume record and tear-down -----------------------------------------------

void GameScreen::onLevelComplete() {
    const int mode = TGlobalClass::gameMode;
    const bool arcade = TGlobalClass::arcadeMode;
    auto& player = TSaveGame::currentPlayer;
    currentLevelSurvival = TPlayer::grown(currentLevelSurvival, 1);
    // The mini-game has no hint of its own: its advance counts by the hidden-object level before
    // it, whose hint use the flag still holds until the next level is built.
    Achievement::countLevelAdvance(arcade, mode, usingHint, currentLevelSurvival);
    // Outside arcade, a classic-family level not on casual difficulty alternates with a bonus
    // level on the same scene. With selectedPack 4 a normal level turns bonusLevel on and the pack
    // stays 4; finishing the bonus level turns it off and the pack becomes 5.
    if (!arcade && ConstClass::isClassicFamily(mode) && TGlobalClass::gameDifficulty != ConstClass::CASUAL_DIFFICULTY)
        bonusLevel = !bonusLevel;
    else if (!arcade && mode == ConstClass::MEMORY_MODE)
        player.scoreMemory = ScoreManager::totalScore;
    else if (!arcade && mode == ConstClass::MEMORYFLASH_MODE)
        player.scoreMemoryFlash = ScoreManager::totalScore;
    else if (arcade)
        player.scoreArcade = ScoreManager::totalScore;
    if (!bonusLevel) ++selectedPack;
    if (mode == ConstClass::SURVIVAL_MODE) {
        // Survival draws its next scene at random. The increment above has already moved
        // selectedPack on, so selectedPack - 1 is the scene just played: after scene 6 it holds 7,
        // and a draw of 6 is thrown away. With a single scene last is 0 and the loop ends after
        // one draw, since no other scene could come up.
        const int last = static_cast<int>(backgroundAr.empty() ? SCENE_COUNT : backgroundAr.size()) - 1;
        int next;
        do {
            next = TGlobalClass::RandomRange(0, last);
        } while (next == selectedPack - 1 && last > 0);
        selectedPack = next;
        // The counter was raised at the top, so 8 is its value after this level. The unlock flag
        // keeps the announcement from being raised again for the same player record.
        if (currentLevelSurvival == 8 && !player.memoryFlashUnlock) {
            TGlobalClass::memoryFlashJustUnlocked = true;
            player.memoryFlashUnlock = true;
        }
    }
    Game* game = _global->_game.get();
    if (!game) return;
    // In arcade the remainder test picks levels 4, 9, 14 and so on to be followed by the
    // mini-game, if its screen exists. Otherwise the fade leads back to this same object, whose
    // next Start works from the fields changed above.
    if (arcade && currentLevelArcade % 5 == 4 && _global->_match3Screen)
        game->fadeToScreen(_global->_match3Screen);
    else
        game->fadeToScreen(static_cast<vorn::Screen*>(this));
}

void GameScreen::setBonusScore() {
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::EXPRESS_MODE || mode == ConstClass::MATCH3_MODE || TGlobalClass::relaxModeOn) return;
    // Each unit of time left is worth 20 points and the fraction is cut off: 12.37 gives 247.4, so
    // 247. At 1 or less nothing is paid, which also keeps a clock that ran below zero from taking
    // points away.
    bonusScore = gameDuration > 1 ? static_cast<int>(gameDuration * 20) : 0;
    ScoreManager::totalScore = TPlayer::grown(ScoreManager::totalScore, bonusScore);
    ScoreManager::updatingScore = true;
    TSaveGame::save();
}

void GameScreen::saveOnExit() {
    // A failed load leaves ready set but built_ clear, and Kill drops the round, so this test
    // keeps a screen without a level from overwriting the resume record. It follows that the
    // record has to be written before Kill.
    if (!ready || !built_ || !_HOClass) return;
    auto& p = TSaveGame::currentPlayer;
    const int mode = TGlobalClass::gameMode;
    const int score = ScoreManager::totalScore;
    auto found = _HOClass->itemFoundAr;
    auto listed = _HOClass->listedItemAr;
    if (TGlobalClass::arcadeMode) {
        p.currentLevelArcade = currentLevelArcade;
        p.bonusLevelArcade = bonusLevel;
        p.itemFoundArArcade = found;
        p.listedItemArArcade = listed;
        p.selectedPackArcade = selectedPack;
        if (mode != ConstClass::MEMORY_MODE && mode != ConstClass::MEMORYFLASH_MODE) {
            p.gameDurationArcade = gameDuration;
            p.hintTimerArcade = hintTimer;
            p.scoreArcade = score;
        }
        // A lost level's record has next to no time left; continuing it would fail at once.
        // Continue sets it up afresh from the score it began with instead, however the level
        // was left (Main Menu, a deactivation, a closed window).
        const auto& dialogs = TGlobalClass::_windowDisplay;
        if (gameOver && dialogs && dialogs->activeState == TWindowState::ARCADE_LEVEL_FAILED) {
            // initialize reads this flag on the next arcade build, switches loadGame off and
            // clears the flag again. The score must be put back after the general write above, or
            // the failed level's score would stand.
            p.forceNewGame = true;
            p.scoreArcade = p.initScore;
        }
        // The test is strict, so level 51 is the first to unlock. The permanent flag stops later
        // saves from announcing it again.
        if (currentLevelArcade > 50 && !p.classicUnlock) {
            TGlobalClass::classicJustUnlocked = true;
            p.classicUnlock = true;
        }
        if (currentLevelArcade > 75 && !p.memoryUnlock) {
            TGlobalClass::memoryJustUnlocked = true;
            p.memoryUnlock = true;
        }
    } else if (ConstClass::isClassicFamily(mode)) {
        // Takes the pointer by reference so that a missing pool is created in TGlobalClass itself
        // as well as handed to the record; neither is left null.
        auto pool = [](IntListPtr& l) -> IntListPtr {
            if (!l) l = std::make_shared<IntList>();
            return l;
        };
        const double dur = gameDuration, hint = hintTimer;
        const int diff = TGlobalClass::gameDifficulty, style = TGlobalClass::HOMode, pack = selectedPack;
        const bool bonus = bonusLevel;
// The ## operator joins the suffix to each field name, so with Classic the score goes to
// p.scoreClassic. A new mode of this family needs all ten fields in the player record plus a case
// below. The body ends in its own semicolon, so the uses carry none.
#define GLOAM_SAVE_CLASSIC(Suffix, Pool)              \
    p.gameDuration##Suffix = dur;                     \
    p.gameDifficulty##Suffix = diff;                  \
    p.hintTimer##Suffix = hint;                       \
    p.HOMode##Suffix = style;                         \
    p.score##Suffix = score;                          \
    p.selectedPack##Suffix = pack;                    \
    p.itemFoundAr##Suffix = found;                    \
    p.listedItemAr##Suffix = listed;                  \
    p.unusedItemAr##Suffix = pool(TGlobalClass::Pool); \
    p.bonusLevel##Suffix = bonus;
        switch (mode) {
            case ConstClass::CLASSIC_MODE: GLOAM_SAVE_CLASSIC(Classic, unusedItemArClassic) break;
            case ConstClass::MAGICLENS_MODE: GLOAM_SAVE_CLASSIC(MagicLens, unusedItemArMagicLens) break;
            case ConstClass::MIRROR_MODE: GLOAM_SAVE_CLASSIC(Mirror, unusedItemArMirror) break;
            case ConstClass::HALFBAKED_MODE: GLOAM_SAVE_CLASSIC(HalfBaked, unusedItemArHalfBaked) break;
            case ConstClass::MYSTERY_MODE: GLOAM_SAVE_CLASSIC(Mystery, unusedItemArMystery) break;
            case ConstClass::NEGATIVE_MODE: GLOAM_SAVE_CLASSIC(Negative, unusedItemArNegative) break;
            case ConstClass::NIGHT_MODE: GLOAM_SAVE_CLASSIC(Night, unusedItemArNight) break;
            default: break;
        }
#undef GLOAM_SAVE_CLASSIC
    } else if (mode == ConstClass::MEMORY_MODE) {
        p.gameDifficultyMemory = TGlobalClass::gameDifficulty;
        p.HOModeMemory = TGlobalClass::HOMode;
        p.selectedPackMemory = selectedPack;
    } else if (mode == ConstClass::SURVIVAL_MODE) {
        p.gameDurationSurvival = gameDuration;
        p.hintTimerSurvival = hintTimer;
        p.HOModeSurvival = TGlobalClass::HOMode;
        p.scoreSurvival = score;
        p.selectedPackSurvival = selectedPack;
        p.itemFoundArSurvival = found;
        p.listedItemArSurvival = listed;
        p.currentLevelSurvival = currentLevelSurvival;
        if (!TGlobalClass::unusedItemAr) TGlobalClass::unusedItemAr = std::make_shared<PoolList>();
        p.unusedItemAr = TGlobalClass::unusedItemAr;
    } else if (mode == ConstClass::MEMORYFLASH_MODE) {
        p.selectedPackMemoryFlash = selectedPack;
        p.gameDifficultyMemoryFlash = TGlobalClass::gameDifficulty;
    }
    p.classicJustUnlocked = TGlobalClass::classicJustUnlocked;
    p.memoryJustUnlocked = TGlobalClass::memoryJustUnlocked;
    p.survivalJustUnlocked = TGlobalClass::survivalJustUnlocked;
    p.memoryFlashJustUnlocked = TGlobalClass::memoryFlashJustUnlocked;
    TSaveGame::save();
}

void GameScreen::Kill() {
    ++loadGeneration_;
    vorn::assetPath::reset();
    auto* layer = _global->_gameS.get();
    for (auto* ps : {_global->ps.get(), _global->psFound.get()})
        if (ps) Juggler::main().removeTweens(ps);
    // Listeners come off while the objects still exist; the pointers are reset further down. The
    // null tests let Kill run on a screen whose build never took place.
    if (cheatQuad) cheatQuad->removeEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchCheat);
    if (zoomContainer) zoomContainer->removeEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::zoomEvent);
    if (layer) layer->removeEventListener(platform::EnterFrameEvent::ENTER_FRAME, this, &GameScreen::onUpdate);
    // The stage outlives the level, so its key listener has to be taken off by hand. It is looked
    // up in the same way as in initialize, which sets the flag only if it found one.
    if (listeningKeys_) {
        platform::Stage* stage =
            _global->_stage ? _global->_stage : (platform::App::exists() ? &platform::App::instance().stage() : nullptr);
        if (stage) stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, this, &GameScreen::onKeyPressed);
        listeningKeys_ = false;
    }
    if (memory2Tween) memory2Tween->kill();
    memory2Tween.reset();
    if (penaltyCall) penaltyCall->kill();
    penaltyCall.reset();
    for (auto* ps : {_global->ps.get(), _global->psFound.get()})
        if (ps) ps->stop();
    for (auto& b : allButtonAr) {
        b->removeEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchButton);
        b->removeFromParent(true);
    }
    allButtonAr.clear();
    hintGlass.reset();
    pauseBtnQuad.reset();
    soundBtnQuad.reset();
    // Skips null, so objects that only some modes create, such as lens, need no test of their own,
    // and one already released is passed over.
    auto release = [](auto& obj) {
        if (!obj) return;
        obj->removeFromParent(true);
        obj.reset();
    };
    release(_background);
    release(BG_UI);
    release(hintFill);
    release(hintPixelMask);
    hintMask.reset();
    release(hintText);
    release(timerFill);
    release(timerGlass);
    timerMask.reset();
    release(timerPixelMask);
    release(skull);
    if (lighting) Juggler::main().removeTweens(lighting.get());
    release(lighting);
    release(pauseIcon);
    release(soundIcon);
    release(muteIcon);
    release(penaltyQuad);
    release(penaltyText);
    release(whiteQuad);
    release(startText);
    release(cheatQuad);
    release(failureText_);
    release(failureCover_);
    leavingAfterFailure_ = false;
    release(zoomContainer);
    if (_HOClass) {
        if (auto& spot = _HOClass->spotFx) {
            spot->removeFromParent(true);
            spot.reset();
        }
        _HOClass->Kill();
        _HOClass.reset();
    }
    release(flashLightBG);
    release(dimScene);
    release(lens);
    // initialize starts the score and the ads only after setting built_, so after a failed load
    // there is nothing of theirs to end.
    if (built_) {
        ScoreManager::Kill();
        AdsClass::kill();
    }
    AdsClass::reshowAds = false;
    selectedPackAtlas.reset();
    selectedPackItemData = nullptr;
    selectedPackBitmap.reset();
    gameAtlas.reset();
    if (auto* wd = dialogs(); wd && built_) {
        wd->hideAllWindow(vorn::Global::GAMESCREEN_ID);
        wd->Kill(_global->currentSceneID);
    }
    if (_global->assetManager) _global->assetManager->purge();
    platform::EventDispatcher::removeAllListenersOf(this);
    // Cleared only after the two tests above have used it. While it is set initialize returns at
    // once, so without this the next level would never be built.
    built_ = false;
    loadFailure_.clear();
    ready = false;
}
