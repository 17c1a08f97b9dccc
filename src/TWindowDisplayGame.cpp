// The dialogs of the play and match-3 screens: pause, round start, level results and the
// mini-game's start, skip and rescue.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Achievement.h"
#include "AdsClass.h"
#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClassMemory.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TNonStateButton.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowDisplayLayout.h"
#include "TWindowDisplayWidgets.h"
#include "TWindowState.h"
#include "WrapperClass.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using namespace WindowWidgets;
using namespace WindowLayout;

namespace {

using WS = TWindowState;
using BTN = TNonStateButton;

constexpr float STAGE_CX = CX;
constexpr float BIG_CY = CY;
// The pause dialog's rows: sound, then relax in Arcade, then the tip below them.
constexpr float PAUSE_ROW_Y = bodyTop(CY, BIG_H) + 8 + BUTTON_H / 2;
constexpr float PAUSE_ROW_STEP = BUTTON_H + 8;
constexpr float PAUSE_LABEL_X = STAGE_CX - 90, PAUSE_SWITCH_X = STAGE_CX + 120;
// The memorise dialog: the list is laid out in rows from y 200 to 350 (each entry one line, 24
// either side); the countdown sits between the last row and the button.
constexpr float MEMORISE_FRAME_Y = CY;
constexpr float MEMORISE_LIST_BOTTOM = 350 + 24;
// The Arcade summary: the tip (or the tripled-stars notice, which the star award puts at y 200)
// under the title, then progress and score side by side, then the bonus beside the star line the
// award writes at (575, 290).
constexpr float SUMMARY_TIP_Y = 200, SUMMARY_TIP_SIZE = 23;
constexpr float SUMMARY_SCORES_Y = 290, SUMMARY_BONUS_Y = 365;
// The tip's lines keep clear of the title above and of the scores below.
constexpr float SUMMARY_TIP_ROOM = 2 * (SUMMARY_TIP_Y - bodyTop(CY, BIG_H));
// The compact summary after every tenth level: the score opposite the star line (at y 110), the
// promotion box or the review request below.
constexpr float COMPACT_SCORE_Y = 185, COMPACT_SCORE_SIZE = 26;

// Puts a widget's centre at (cx, cy), whatever pivot its builder gave it.
template <class P>
void centreAt(const P& obj, float cx, float cy) {
    if (!obj) return;
    obj->setPosition(cx - obj->width() / 2 + obj->pivotX() * obj->scaleX(),
                     cy - obj->height() / 2 + obj->pivotY() * obj->scaleY());
}

template <class P>
void setText(const P& field, const std::string& text) {
    if (field) field->setText(text);
}

GameScreen* playScreen() { return vorn::Global::getInstance()->gameScreen.get(); }
Match3MiniGame* match3Screen() { return vorn::Global::getInstance()->_match3Screen.get(); }
bool onPlayScreen() { return vorn::Global::getInstance()->currentSceneID == vorn::Global::GAMESCREEN_ID; }
bool onMatch3Screen() { return vorn::Global::getInstance()->currentSceneID == vorn::Global::MATCH3SCREEN_ID; }

// The campaign's level after the one just won or skipped; the play screen keeps it when it is there.
int nextArcadeLevel() {
    auto* gs = playScreen();
    const int level = gs ? gs->currentLevelArcade : TSaveGame::currentPlayer.currentLevelArcade;
    const int next = TPlayer::grown(level, 1, TPlayer::ARCADE_LEVELS);
    if (gs) gs->currentLevelArcade = next;
    return next;
}

void playSound(const char* name) {
    if (auto& sound = vorn::Global::getInstance()->_soundAsset) sound->playSFX(name);
}

void fadeTo(vorn::Screen* screen) {
    auto* g = vorn::Global::getInstance();
    if (g->_game && screen) g->_game->fadeToScreen(screen);
}

// Ends the started flag of the mode being played (the title screen keeps that rule).
void endStartedFlag() {
    if (auto& title = vorn::Global::getInstance()->_mainMenuScreen) title->setStarted(false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared steps

std::string TWindowDisplay::tipText() {
    // The heading stands alone when the language file has no tips for this kind of game.
    const std::string tip = chooseTip(TGlobalClass::arcadeMode);
    return tip.empty() ? lang("W_tips_text_only") : lang("W_tips_text_only") + " " + tip;
}

void TWindowDisplay::hidePauseRows() {
    hide(soundText);
    hide(soundButton);
    hide(relaxText);
    hide(relaxButton);
    hide(widgetNotifInfo);
    hide(buttonLeft);
    hide(buttonRight);
}

void TWindowDisplay::setMemoryList(bool on) {
    if (auto* gs = playScreen())
        if (auto memory = std::dynamic_pointer_cast<HOClassMemory>(gs->_HOClass)) memory->setMemoryList(on);
}

std::string TWindowDisplay::progressText(int level) const {
    const int percent = static_cast<int>(static_cast<double>(level - 1) / arcadeLevels() * 100);
    return lang("W_current_progress") + "\n" + std::to_string(percent) + lang("percent");
}

void TWindowDisplay::showBigFrame(const std::string& title) {
    showBackdropUnder(widgetBG);
    show(widgetBG);
    centreAt(widgetBG, STAGE_CX, BIG_CY);
    setText(widgetNotifMenu, title);
    show(widgetNotifMenu);
    centreAt(widgetNotifMenu, STAGE_CX, BIG_TITLE_Y);
    // The info text of these dialogs is white and centred in its box.
    if (widgetNotifInfo) {
        widgetNotifInfo->setColor(WHITE);
        widgetNotifInfo->setVAlign(platform::VAlign::CENTER);
    }
}

void TWindowDisplay::placeBigButtons() {
    centreAt(buttonLeft, STAGE_CX - BIG_PAIR_DX, BIG_BUTTONS_Y);
    centreAt(buttonRight, STAGE_CX + BIG_PAIR_DX, BIG_BUTTONS_Y);
}

// ---------------------------------------------------------------------------------------------
// Opening

bool TWindowDisplay::showInGameWindow(unsigned int code) {
    auto* gs = playScreen();
    switch (code) {
        case WS::PAUSE_GAME: openPause(); return true;
        case WS::SETUP_MEMORY_ITEM: openMemorise(); return true;
        case WS::BONUS_LEVEL:
            openSmallDialog(lang("W_bonus_level_title"), lang("W_bonus_level_info"));
            giveRole(smallUniButton, lang("W_start_button"), BTN::START_BUTTON);
            centreAt(smallUniButton, STAGE_CX, SMALL_BUTTONS_Y);
            return true;
        case WS::LEVEL_COMPLETE:
        case WS::BONUS_LEVEL_COMPLETE: openModeSummary(code); return true;
        case WS::TIMES_UP:
        case WS::CONGRATULATIONS: openModeEnd(code); return true;
        case WS::ARCADE_LEVEL_COMPLETE:
        case WS::ARCADE_LEVEL_COMPLETE_ADS:
            // A last level that ends by the clock (bonus or Memory Flash) must not advance past
            // the end of the campaign: it closes the campaign like a found-all win, achievement
            // included.
            if (gs && onPlayScreen() && gs->currentLevelArcade >= arcadeLevels()) {
                activeState = WS::ARCADE_COMPLETE_ALL;
                Achievement::countArcadeLevelCompleted(gs->currentLevelArcade);
                openCampaignEnd();
            } else if (code == WS::ARCADE_LEVEL_COMPLETE) {
                openArcadeComplete();
            } else {
                openArcadeCompactComplete();
            }
            return true;
        case WS::ARCADE_LEVEL_FAILED: openArcadeFailed(); return true;
        case WS::ARCADE_COMPLETE_ALL: openCampaignEnd(); return true;
        case WS::MATCH3_START: openMatch3Start(); return true;
        case WS::CONFIRM_SKIP:
            openSmallDialog(lang("W_skipgame_title"), lang("W_skipgame_info"));
            giveRole(smallButtonLeft, lang("W_skip_button"), BTN::YES_BUTTON);
            giveRole(smallButtonRight, lang("W_cancel_button"), BTN::CANCEL_BUTTON);
            centreAt(smallButtonLeft, STAGE_CX - SMALL_PAIR_DX, SMALL_BUTTONS_Y);
            centreAt(smallButtonRight, STAGE_CX + SMALL_PAIR_DX, SMALL_BUTTONS_Y);
            return true;
        case WS::RESCUE:
            // No dialog: the mini-game gets its extra moves at once.
            TGlobalClass::onRewardVideoComplete();
            return true;
        default: return false;
    }
}

void TWindowDisplay::openPause() {
    const bool arcade = TGlobalClass::arcadeMode;
    showBigFrame(lang("W_pause_game_title"));

    const bool muted = _global->Mute();
    setText(soundText, lang("W_sound_text_only"));
    show(soundText);
    centreAt(soundText, PAUSE_LABEL_X, PAUSE_ROW_Y);
    giveRole(soundButton, lang(muted ? "W_off_button" : "W_on_button"), BTN::SOUND_BUTTON);
    centreAt(soundButton, PAUSE_SWITCH_X, PAUSE_ROW_Y);

    if (arcade) {
        setText(relaxText, lang("W_relax_text_only"));
        show(relaxText);
        centreAt(relaxText, PAUSE_LABEL_X, PAUSE_ROW_Y + PAUSE_ROW_STEP);
        giveRole(relaxButton, lang(TGlobalClass::relaxModeOn ? "W_on_button" : "W_off_button"), BTN::RELAX_BUTTON);
        centreAt(relaxButton, PAUSE_SWITCH_X, PAUSE_ROW_Y + PAUSE_ROW_STEP);
    } else {
        hide(relaxText);
        hide(relaxButton);
    }

    setText(widgetNotifInfo,
            TGlobalClass::gameMode == ConstClass::MEMORY_MODE ? lang("W_tips_memory") : tipText());
    show(widgetNotifInfo);
    // The tip fills the room between the last row and the buttons.
    const float rowsBottom = PAUSE_ROW_Y + (arcade ? PAUSE_ROW_STEP : 0) + BUTTON_H / 2;
    centreAt(widgetNotifInfo, STAGE_CX, (rowsBottom + bodyBottom(CY, BIG_H)) / 2);

    giveRole(buttonLeft, lang("W_main_menu_button"), BTN::MAINMENU_BUTTON);
    giveRole(buttonRight, lang("W_resume_button"), BTN::RESUME_BUTTON);
    placeBigButtons();

    // On the match-3 screen this is harmless: that screen paused itself before asking.
    if (auto* gs = playScreen()) gs->pauseGame();
}

void TWindowDisplay::openMemorise() {
    showBackdropUnder(widgetBG);
    show(widgetBG);
    centreAt(widgetBG, STAGE_CX, MEMORISE_FRAME_Y);
    setText(widgetNotifMenu, lang("W_memorize_it_title"));
    show(widgetNotifMenu);
    centreAt(widgetNotifMenu, STAGE_CX, titleY(MEMORISE_FRAME_Y, BIG_H));
    setText(widgetNotifInfo, lang("W_memorize_it_info") + " xx 's");
    if (widgetNotifInfo) {
        widgetNotifInfo->setColor(WHITE);
        widgetNotifInfo->setVAlign(platform::VAlign::CENTER);
    }
    show(widgetNotifInfo);
    centreAt(widgetNotifInfo, STAGE_CX, (MEMORISE_LIST_BOTTOM + bodyBottom(MEMORISE_FRAME_Y, BIG_H)) / 2);
    giveRole(uniButton, lang("W_start_button"), BTN::START_BUTTON);
    centreAt(uniButton, STAGE_CX, buttonsY(MEMORISE_FRAME_Y, BIG_H));
    setMemoryList(true);
}

void TWindowDisplay::openModeSummary(unsigned int code) {
    playSound("level_complete");
    openSmallDialog(lang(code == WS::LEVEL_COMPLETE ? "W_summary_title" : "W_completed_title"),
                   "Score : " + TGlobalClass::addCommas(ScoreManager::totalScore));
    if (smallWidgetNotifInfo) smallWidgetNotifInfo->setFontSize(45);
    giveRole(smallUniButton, lang("W_next_level_button"), BTN::NEXT_LEVEL);
    centreAt(smallUniButton, STAGE_CX, SMALL_BUTTONS_Y);
    show(leaderBoardBtn, TGlobalClass::EnableLeaderboardBtn);
    show(submitScoreBtn, TGlobalClass::EnableLeaderboardBtn);

    if (code == WS::LEVEL_COMPLETE) {
        auto* gs = playScreen();
        if (gs && gs->currentLevelArcade % 2 == 0) WrapperClass::ShowInterstitialAds();
        WrapperClass::LogEvent("level_complete");
    }
}

void TWindowDisplay::openModeEnd(unsigned int code) {
    hidePauseRows();
    hide(uniButton);
    hide(arcadePercentageText);
    hide(arcadeScoreText);
    hide(arcadeBonusScoreText);
    hide(arcadeBonusScoreTextSmall);
    showBigFrame(lang("W_score_text_only") + " " + std::to_string(ScoreManager::totalScore));
    setText(notifMenu, lang(code == WS::TIMES_UP ? "W_timesup_title" : "W_congrats_title"));
    show(notifMenu);
    centreAt(notifMenu, STAGE_CX, 35);
    giveRole(uniButton, lang("W_main_menu_button"), BTN::MAINMENU_BUTTON);
    centreAt(uniButton, STAGE_CX, BIG_BUTTONS_Y);

    if (code == WS::CONGRATULATIONS && TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY) {
        auto& p = TSaveGame::currentPlayer;
        if (TGlobalClass::gameMode == ConstClass::CLASSIC_MODE && !p.memoryUnlock) {
            TGlobalClass::memoryJustUnlocked = true;
            p.memoryUnlock = true;
        } else if (TGlobalClass::gameMode == ConstClass::MEMORY_MODE && !p.survivalUnlock) {
            TGlobalClass::survivalJustUnlocked = true;
            p.survivalUnlock = true;
        }
    }
    AdsClass::checkConnection();
    endStartedFlag();
}

// The level-end bookkeeping shared by both Arcade summaries, up to the level advance.
int TWindowDisplay::recordArcadeWin(bool match3) {
    auto* gs = playScreen();
    auto& p = TSaveGame::currentPlayer;
    hidePauseRows();
    // The mini-game's moves bonus is already in the score; only the play screen adds a time bonus.
    if (gs && onPlayScreen()) gs->setBonusScore();
    p.initScore = ScoreManager::totalScore;
    TSaveGame::save();
    if (!match3) playSound("level_complete");
    const int level = nextArcadeLevel();
    p.scoreArcade = ScoreManager::totalScore;
    p.currentLevelArcade = level;
    p.forceNewGame = true;  // the next start sets this level up afresh
    p.bonusLevelArcade = false;
    return level;
}

void TWindowDisplay::openArcadeComplete() {
    const bool match3 = TGlobalClass::gameMode == ConstClass::MATCH3_MODE;
    const int level = recordArcadeWin(match3);
    auto* gs = playScreen();
    auto* m3 = match3Screen();

    showBigFrame(lang("W_summary_title"));
    hide(uniButton);
    hide(arcadeBonusScoreTextSmall);
    if (widgetNotifInfo) widgetNotifInfo->setFontSize(SUMMARY_TIP_SIZE);
    setText(widgetNotifInfo, tipText());
    fitSummaryInfo();
    show(widgetNotifInfo);
    centreAt(widgetNotifInfo, STAGE_CX, SUMMARY_TIP_Y);

    setText(arcadePercentageText, progressText(level));
    show(arcadePercentageText);
    centreAt(arcadePercentageText, STAGE_CX - SUMMARY_DX, SUMMARY_SCORES_Y);
    setText(arcadeScoreText, lang("W_current_score") + "\n" + TGlobalClass::addCommas(ScoreManager::totalScore));
    show(arcadeScoreText);
    centreAt(arcadeScoreText, STAGE_CX + SUMMARY_DX, SUMMARY_SCORES_Y);

    const int bonus = match3 ? (m3 ? m3->convertedBonus : 0) : (gs ? gs->bonusScore : 0);
    if (TGlobalClass::gameMode != ConstClass::EXPRESS_MODE && bonus > 0) {
        setText(arcadeBonusScoreText, lang("W_bonus_score") + " " + TGlobalClass::addCommas(bonus));
        show(arcadeBonusScoreText);
        centreAt(arcadeBonusScoreText, STAGE_CX - SUMMARY_DX, SUMMARY_BONUS_Y);
    } else {
        hide(arcadeBonusScoreText);
    }
    show(leaderBoardBtn, TGlobalClass::EnableLeaderboardBtn);
    show(submitScoreBtn, TGlobalClass::EnableLeaderboardBtn);

    giveRole(buttonLeft, lang("W_main_menu_button"), BTN::MAINMENU_BUTTON);
    giveRole(buttonRight, lang("W_next_level_button"), BTN::NEXT_LEVEL);
    placeBigButtons();

    TSaveGame::save();
    if (gs) gs->bonusLevel = false;
    if (level % 2 == 0) WrapperClass::ShowInterstitialAds();
    WrapperClass::LogEvent("level_complete");
}

void TWindowDisplay::fitSummaryInfo() { fitHeight(widgetNotifInfo, SUMMARY_TIP_ROOM); }

void TWindowDisplay::openArcadeCompactComplete() {
    recordArcadeWin(false);
    showBigFrame(lang("W_summary_title"));
    hide(uniButton);
    hide(arcadePercentageText);
    hide(arcadeScoreText);
    hide(arcadeBonusScoreText);
    setText(arcadeBonusScoreTextSmall,
            lang("W_current_score") + " " + TGlobalClass::addCommas(ScoreManager::totalScore));
    if (arcadeBonusScoreTextSmall) arcadeBonusScoreTextSmall->setFontSize(COMPACT_SCORE_SIZE);
    show(arcadeBonusScoreTextSmall);
    centreAt(arcadeBonusScoreTextSmall, STAGE_CX - SUMMARY_DX, COMPACT_SCORE_Y);
    giveRole(buttonLeft, lang("W_main_menu_button"), BTN::MAINMENU_BUTTON);
    giveRole(buttonRight, lang("W_next_level_button"), BTN::NEXT_LEVEL);
    placeBigButtons();
    // The promotion box (or the review request) fills the middle of the frame.
    AdsClass::checkConnection();
    TSaveGame::save();
}

void TWindowDisplay::openArcadeFailed() {
    auto* gs = playScreen();
    const int level = gs ? gs->currentLevelArcade : TSaveGame::currentPlayer.currentLevelArcade;
    hidePauseRows();
    showBigFrame(lang("W_arcade_level_failed"));
    hide(uniButton);
    hide(arcadeBonusScoreText);
    hide(arcadeBonusScoreTextSmall);
    setText(widgetNotifInfo, lang("W_arcade_level_failed_info"));
    show(widgetNotifInfo);
    centreAt(widgetNotifInfo, STAGE_CX, ARCADE_INFO_Y);
    setText(arcadePercentageText, progressText(level));
    show(arcadePercentageText);
    centreAt(arcadePercentageText, STAGE_CX - SUMMARY_DX, ARCADE_SUMMARY_Y);
    setText(arcadeScoreText, lang("W_current_score") + "\n" + TGlobalClass::addCommas(ScoreManager::totalScore));
    show(arcadeScoreText);
    centreAt(arcadeScoreText, STAGE_CX + SUMMARY_DX, ARCADE_SUMMARY_Y);

    if (TGlobalClass::gameMode == ConstClass::MATCH3_MODE)
        giveRole(buttonLeft, lang("W_skip_button"), BTN::SKIP_BUTTON);
    else
        giveRole(buttonLeft, lang("W_main_menu_button"), BTN::MAINMENU_BUTTON);
    giveRole(buttonRight, lang("W_try_again_button"), BTN::CONTINUE_ARCADE_FAILED);
    placeBigButtons();
}

void TWindowDisplay::openCampaignEnd() {
    hidePauseRows();
    playSound("level_complete");
    showBigFrame(lang("W_congrats_title"));
    hide(arcadePercentageText);
    hide(arcadeBonusScoreText);
    hide(arcadeBonusScoreTextSmall);
    setText(widgetNotifInfo, lang("W_arcade_complete_all"));
    show(widgetNotifInfo);
    centreAt(widgetNotifInfo, STAGE_CX, ARCADE_INFO_Y);
    setText(arcadeScoreText, lang("W_final_score_text_only") + "\n" + std::to_string(ScoreManager::totalScore));
    show(arcadeScoreText);
    // Opposite the star line the award writes on the right.
    centreAt(arcadeScoreText, STAGE_CX - SUMMARY_DX, SUMMARY_BONUS_Y);
    giveRole(uniButton, lang("W_main_menu_button"), BTN::MAINMENU_BUTTON);
    centreAt(uniButton, STAGE_CX, BIG_BUTTONS_Y);

    if (!TSaveGame::currentPlayer.survivalUnlock) TGlobalClass::survivalJustUnlocked = true;
    endStartedFlag();
}

void TWindowDisplay::openMatch3Start() {
    auto* m3 = match3Screen();
    auto kind = [this](int type) -> std::string {
        if (type < 0 || static_cast<std::size_t>(type) >= match3ItemType.size()) return "";
        return match3ItemType[static_cast<std::size_t>(type)];
    };
    std::string sentence;
    if (m3) {
        const auto amount = [&](std::size_t i) { return i < m3->targetTotal.size() ? m3->targetTotal[i] : 0; };
        const auto type = [&](std::size_t i) { return i < m3->targetType.size() ? m3->targetType[i] : 0; };
        sentence = lang("W_minigame_info1") + " " + std::to_string(amount(0)) + " " + kind(type(0)) + ", " +
                   std::to_string(amount(1)) + " " + kind(type(1)) + " " + lang("W_minigame_info2") + " " +
                   std::to_string(amount(2)) + " " + kind(type(2)) + " " + lang("W_minigame_info3") + " " +
                   std::to_string(m3->totalMoves) + " " + lang("W_minigame_info4");
    }
    showBigFrame("MINI GAME");
    setText(widgetNotifInfo, sentence);
    show(widgetNotifInfo);
    centreAt(widgetNotifInfo, STAGE_CX, bodyY(CY, BIG_H));
    giveRole(buttonLeft, lang("W_skip_button"), BTN::SKIP_BUTTON);
    giveRole(buttonRight, lang("W_start_button"), BTN::START_BUTTON);
    placeBigButtons();
}

// ---------------------------------------------------------------------------------------------
// Buttons

bool TWindowDisplay::onInGameButton(TNonStateButton& button) {
    auto* gs = playScreen();
    auto* m3 = match3Screen();
    const bool match3 = onMatch3Screen();
    auto& p = TSaveGame::currentPlayer;
    // These roles belong to the dialogs of the two playing screens.
    if (!match3 && !onPlayScreen()) return false;

    switch (button.idx) {
        case BTN::MAINMENU_BUTTON:
            if (match3) {
                if (m3) m3->saveGame();
            } else {
                AdsClass::RemoveAds();
                AdsClass::forceCancel();
                if (gs) gs->saveOnExit();  // a lost Arcade level is saved to start afresh
            }
            fadeTo(_global->_mainMenuScreen.get());
            return true;

        case BTN::CONTINUE_ARCADE_FAILED:
            ScoreManager::score = p.initScore;
            ScoreManager::totalScore = p.initScore;
            if (match3) {
                fadeTo(m3);
                TSaveGame::save();
            } else {
                fadeTo(gs);
            }
            return true;

        case BTN::RESUME_BUTTON:
            if (_blackScreen) _blackScreen->setVisible(false);
            hide(widgetBG);
            hide(widgetNotifMenu);
            hidePauseRows();
            if (!match3) {
                if (gs) gs->resumeGame();
            } else if (m3) {
                m3->resumeGame();
            }
            return true;

        case BTN::NEXT_LEVEL:
            if (match3) {
                if (gs) gs->onLevelComplete();
                return true;
            }
            switch (activeState) {
                case WS::LEVEL_COMPLETE:
                case WS::BONUS_LEVEL_COMPLETE:
                case WS::BONUS_LEVEL_FINISHED:
                    if (gs) gs->onLevelComplete();
                    return true;
                case WS::ARCADE_LEVEL_COMPLETE:
                case WS::ARCADE_LEVEL_COMPLETE_ADS:
                    if (gs) gs->onLevelComplete();
                    AdsClass::RemoveAds();
                    AdsClass::forceCancel();
                    return true;
                default: return false;
            }

        case BTN::SOUND_BUTTON: {
            const bool muted = !_global->Mute();
            _global->setMute(muted);
            cSpritePtr muteIcon, soundIcon;
            if (!match3 && gs) {
                muteIcon = gs->muteIcon;
                soundIcon = gs->soundIcon;
            } else if (match3 && m3) {
                muteIcon = m3->muteIcon;
                soundIcon = m3->soundIcon;
            }
            show(muteIcon, muted);
            show(soundIcon, !muted);
            if (button._text) button._text->setText(lang(muted ? "W_off_button" : "W_on_button"));
            return true;
        }

        case BTN::RELAX_BUTTON: {
            const bool on = !TGlobalClass::relaxModeOn;
            TGlobalClass::relaxModeOn = on;
            p.relaxMode = on;
            if (p.playerIdx >= 0 && p.playerIdx < TSaveGame::SLOTS)
                TSaveGame::relaxMode[static_cast<std::size_t>(p.playerIdx)] = on;
            if (TSaveGame::_saveGame) {
                platform::StoreValue::List slots;
                for (bool v : TSaveGame::relaxMode) slots.emplace_back(v);
                TSaveGame::_saveGame->set("relaxMode", platform::StoreValue(std::move(slots)));
            }
            if (button._text) button._text->setText(lang(on ? "W_on_button" : "W_off_button"));
            return true;
        }

        case BTN::START_BUTTON:
            switch (activeState) {
                case WS::BONUS_LEVEL:
                    if (_blackScreen) _blackScreen->setVisible(false);
                    hide(smallWidgetBG);
                    hide(smallUniButton);
                    hide(smallWidgetNotifMenu);
                    hide(smallWidgetNotifInfo);
                    return true;
                case WS::SETUP_MEMORY_ITEM:
                    if (_blackScreen) _blackScreen->setVisible(false);
                    hide(widgetBG);
                    hide(uniButton);
                    hide(widgetNotifMenu);
                    hide(widgetNotifInfo);
                    if (gs) gs->endMemorise();
                    return true;
                case WS::MATCH3_START:
                    if (_blackScreen) _blackScreen->setVisible(false);
                    hide(widgetBG);
                    hide(buttonLeft);
                    hide(buttonRight);
                    hide(widgetNotifMenu);
                    hide(widgetNotifInfo);
                    return true;
                default: return false;
            }

        case BTN::SKIP_BUTTON:
            if (activeState != WS::MATCH3_START && activeState != WS::ARCADE_LEVEL_FAILED) return false;
            showWindow(WS::CONFIRM_SKIP);
            return true;

        case BTN::YES_BUTTON:
            if (activeState != WS::CONFIRM_SKIP) return false;
            skipMiniGame();
            return true;

        default: return false;
    }
}

void TWindowDisplay::skipMiniGame() {
    auto* gs = playScreen();
    auto* m3 = match3Screen();
    auto& p = TSaveGame::currentPlayer;
    p.startedMatch3 = false;
    ScoreManager::score = p.initScore;
    ScoreManager::totalScore = p.initScore;
    const int games = TPlayer::grown(m3 ? m3->match3Level : p.match3Level, 1, TPlayer::MATCH3_LEVELS);
    if (m3) m3->match3Level = games;
    p.match3Level = games;
    // The level after the mini-game is recorded before the save, so a crash right after the
    // skip continues there and never replays the skipped mini-game.
    const int level = nextArcadeLevel();
    p.currentLevelArcade = level;
    p.scoreArcade = p.initScore;
    p.forceNewGame = true;
    TSaveGame::save();
    if (gs) gs->onLevelComplete();
}
