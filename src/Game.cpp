/*
 * Sets up the root of the display tree and drives the current screen from the frame event. create
 * registers the object and builds its layers; once it is on a stage, the current screen starts and
 * the frame listener is added. A screen change runs over many frames: fadeToScreen arms it, then
 * onEnterFrame darkens, swaps the screens at black, waits for the new one to be ready and
 * brightens again. timeRatio drives both the overlay and the sound volume. Suspend and close both
 * save through suspendSaves before the app is stopped or quit.
 */
#include "Game.h"

#include <algorithm>

#include "AdsClass.h"
#include "GameScreen.h"
#include "Match3MiniGame.h"
#include "NoticeBanner.h"
#include "Settings.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"
#include "vorn/gameEngine.h"
#include "vorn/screen/Screen.h"

extern "C" const unsigned char gloam_font_mulan[];
extern "C" const unsigned char gloam_font_mulan_end[];
extern "C" const unsigned char gloam_font_chelsea[];
extern "C" const unsigned char gloam_font_chelsea_end[];
extern "C" const unsigned char gloam_font_brady[];
extern "C" const unsigned char gloam_font_brady_end[];

namespace {
// Change of timeRatio per frame. Fading out from 1, it drops below 0 on the eleventh frame, and
// that is when the screens are swapped.
constexpr double FADE_STEP = 0.1;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t LEAF_GREEN = 0x7BD34A;
constexpr uint32_t DEEP_GREEN = 0x1F4A12;

// timeRatio overshoots at both ends of a fade, to about -0.1 and just over 1, so it is clamped
// before it serves as alpha or volume.
double held(double r) { return std::clamp(r, 0.0, 1.0); }
}  // namespace

std::shared_ptr<Game> Game::create() {
    auto game = std::make_shared<Game>();
    game->_global = vorn::Global::getInstance();
    // Registered before setUp, so that code called from there can already reach the game through
    // the registry.
    game->_global->_game = game;
    game->setUp();
    return game;
}

Game::Game() = default;

Game::~Game() { platform::EventDispatcher::removeAllListenersOf(this); }

void Game::registerFonts() {
    using platform::TextField;
    // The size of an embedded font is the distance between its start and end symbols.
    TextField::registerFont("mulan", gloam_font_mulan, static_cast<std::size_t>(gloam_font_mulan_end - gloam_font_mulan));
    TextField::setDefaultFont("mulan");
    TextField::registerFont("chelsea", gloam_font_chelsea,
                            static_cast<std::size_t>(gloam_font_chelsea_end - gloam_font_chelsea));
    TextField::registerFont("bradyttf", gloam_font_brady,
                            static_cast<std::size_t>(gloam_font_brady_end - gloam_font_brady));
    TextField::registerBitmapFont("mulan 30", "mulan", 30, WHITE);
    TextField::registerBitmapFont("mulan 35", "mulan", 35, WHITE);
    TextField::registerBitmapFont("mulan green outline", "mulan", 30, LEAF_GREEN, true, DEEP_GREEN);
}

void Game::setUp() {
    addEventListener(platform::EventType::ADDED_TO_STAGE, this, &Game::onAddedToStage);

    _container = std::make_shared<platform::Sprite>();
    _global->_gameS = _container;
    // Added first, so the overlay, the loading text and the save notice lie above the game layer.
    addChild(_container);

    TSaveGame::init();
    TSaveGame::loadAll();
    // The player hears of saved games that could not be read whole before anything is played.
    if (const std::string notice = TSaveGame::damageNotice(); !notice.empty()) {
        platform::App::showMessage(platform::App::MessageKind::WARNING, "Gloamstead", notice);
        // Runs only when damage was reported, after the message call.
        TSaveGame::writeBackRepaired();
    }
    // The store counts slots from 1, loadPlayer from 0.
    if (TSaveGame::lastPlayer > 0) TSaveGame::loadPlayer(TSaveGame::lastPlayer - 1);
    TSaveGame::startUpDone();

    TGlobalClass::_windowDisplay = std::make_shared<TWindowDisplay>();
    TGlobalClass::_windowDisplay->loadAssets();

    // The loading text made below names "mulan", so the fonts are registered first.
    registerFonts();

    _loading = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    _loading->setAlpha(0);
    // Hidden as well as transparent outside a fade; fadeToScreen shows it and the end of the fade
    // hides it again.
    _loading->setVisible(false);

    _loading2 = std::make_shared<platform::TextField>(580.0f, 100.0f, DEFAULT_LOADING_TEXT, "mulan", 24.0f, WHITE);
    _loading2->setPosition(430, 520);
    _loading2->setHAlign(platform::HAlign::RIGHT);
    _loading2->setTouchable(false);
    _loading2->setAlpha(0);

    addChild(_loading);
    addChild(_loading2);
    _saveNotice = NoticeBanner::create();
    addChild(_saveNotice);

    // The monitor is drawn by the app above everything, the overlay included.
    if (Settings::showStats == "true") platform::App::instance().showStats(true);

    pauseGame = false;
}

void Game::dispose() {
    platform::EventDispatcher::removeAllListenersOf(this);
    platform::Sprite::dispose();
}

void Game::onAddedToStage(platform::Event&) {
    // Runs once: a second pass would start the screen again and register the stage and frame
    // listeners twice.
    removeEventListener(platform::EventType::ADDED_TO_STAGE, this, &Game::onAddedToStage);
    stage_ = stage();
    if (!stage_ && _global->_stage) stage_ = _global->_stage;
    if (stage_) {
        if (Settings::handleDeactivate == "true")
            stage_->addEventListener(platform::EventType::DEACTIVATE, this, &Game::onDeactivate);
        stage_->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &Game::onKeyDown);
        // On the desktop closing the window is the way out: save like a suspend first.
        stage_->addEventListener(platform::EventType::CLOSE, this, &Game::onClose);
    }
    // The screen is started before the frame listener exists, so its first Update from the loop
    // comes after Start.
    if (auto* current = _global->_gameEngine->_currentScreen) current->Start();
    addEventListener(platform::EnterFrameEvent::ENTER_FRAME, this, &Game::onEnterFrame, &Game::onEnterFrameDueIn);
}

void Game::fadeToScreen(vorn::Screen* screen, double musicVolume, double sfxVolume) {
    // A request made during a fade is dropped, not queued, so the caller has to ask again.
    if (_global->_onFade || !screen) return;
    _global->_onFade = true;
    _global->_gameEngine->_nextScreen = screen;
    // Volumes the new screen ends up with; the fade scales them by timeRatio.
    tMusicVolume = musicVolume;
    tSfxVolume = sfxVolume;
    timeRatio = 1;
    _onFadeOutAc = true;
    _loading->setVisible(true);
    AdsClass::forceCancel();
}

void Game::setLoadingText(const std::string& text) {
    if (!_loading2) return;
    if (text.empty()) {
        // Empty text means the default: the translated wording if there is one, else the built-in
        // constant.
        std::string lang = TGlobalClass::getText("now_loading");
        _loading2->setText(lang.empty() ? std::string(DEFAULT_LOADING_TEXT) : lang);
        return;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // This is a plain text field without ExtendTextField's conversion, so the escaped line
        // breaks are turned into real ones here.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    _loading2->setText(out);
}

void Game::onEnterFrame(platform::EnterFrameEvent&) {
    // Comes before the pause test, so the outcome of a save is shown even while the game is
    // paused.
    if (const std::string notice = TSaveGame::takeSaveNotice(); !notice.empty() && _saveNotice) _saveNotice->show(notice);
    if (pauseGame) return;
    vorn::gameEngine* engine = _global->_gameEngine;
    // The current screen is updated during both halves of a fade too, not just between fades.
    if (engine->_currentScreen) engine->_currentScreen->Update();
    if (!_global->_onFade) return;

    if (_onFadeOutAc) {
        timeRatio -= FADE_STEP;
        if (timeRatio < 0) {
            // The old screen is killed before the new one starts, with a garbage collection
            // request in between, so the two do not run side by side.
            if (engine->_currentScreen) engine->_currentScreen->Kill();
            platform::App::instance().requestGarbageCollection();
            engine->_currentScreen = engine->_nextScreen;
            if (engine->_currentScreen) engine->_currentScreen->Start();
            _onFadeOutAc = false;
        }
    } else if (engine->_currentScreen && engine->_currentScreen->ready) {
        // Reached once the new screen reports ready. Until then timeRatio stays below 0 and the
        // overlay stays fully black, however long loading takes.
        timeRatio += FADE_STEP;
        if (timeRatio > 1) {
            _global->_onFade = false;
            _loading->setVisible(false);
            setLoadingText();
        }
    }

    // The last frame of a fade still gets here with r held at 1, so the overlay ends at alpha 0
    // and the volumes at their targets. Midway, r 0.4 with a target of 0.5 gives volume 0.2.
    const double r = held(timeRatio);
    if (!_global->Mute() && _global->_soundAsset) {
        _global->_soundAsset->SetSFXVolume(r * tSfxVolume);
        _global->_soundAsset->SetMusicVolume(r * tMusicVolume);
    }
    _loading->setAlpha(static_cast<float>(1 - r));
    _loading2->setAlpha(static_cast<float>(1 - r));
}

// A fade counts frames; otherwise only the current screen's Update and a save's outcome, which
// the player may have to be told, may wait for one.
double Game::onEnterFrameDueIn() const {
    // The tests follow the order in onEnterFrame: a save's outcome needs a frame even while
    // paused.
    if (TSaveGame::saveEndedUnseen()) return 0;
    if (pauseGame) return platform::NO_FRAME_DUE;
    if (_global->_onFade) return 0;
    const vorn::Screen* current = _global->_gameEngine->_currentScreen;
    return current ? current->updateDueIn() : platform::NO_FRAME_DUE;
}

void Game::suspendSaves(bool openPause) {
    auto& gs = _global->gameScreen;
    auto& m3 = _global->_match3Screen;
    if (_global->currentSceneID == vorn::Global::GAMESCREEN_ID && gs && gs->ready) {
        gs->pauseGame();
        // A visible black screen means a dialog is already up, so no pause dialog is put over it.
        auto wd = TGlobalClass::_windowDisplay;
        if (openPause && wd && wd->_blackScreen && !wd->_blackScreen->visible())
            wd->showWindow(TWindowState::PAUSE_GAME);
        gs->saveOnExit();
    }
    if (_global->currentSceneID == vorn::Global::MATCH3SCREEN_ID && m3 && m3->ready) m3->saveGame();
}

void Game::onDeactivate(platform::Event&) {
    // Listened for only between a deactivation and the next activation; onActivate removes it
    // again.
    if (stage_) stage_->addEventListener(platform::EventType::ACTIVATE, this, &Game::onActivate);
    if (auto& sa = _global->_soundAsset) {
        sa->PauseMusic();
        sa->PauseSFX();
    }
    suspendSaves(true);
    platform::App::instance().stop();
    pauseGame = true;
}

void Game::onActivate(platform::Event&) {
    if (auto& sa = _global->_soundAsset) sa->ResumeMusic();
    if (stage_) stage_->removeEventListener(platform::EventType::ACTIVATE, this, &Game::onActivate);
    auto& gs = _global->gameScreen;
    if (gs && gs->ready && _global->currentSceneID == vorn::Global::GAMESCREEN_ID) {
        auto wd = TGlobalClass::_windowDisplay;
        // With soundText showing, or without a window display, the round stays paused unless
        // onMemorize is set.
        if (wd && wd->soundText && !wd->soundText->visible())
            gs->resumeGame();
        else if (gs->onMemorize)
            gs->resumeGame();
    }
    platform::App::instance().start();
    pauseGame = false;
}

void Game::onClose(platform::Event&) {
    // No pause dialog on the way out. The screen's state is saved first, then saveBeforeClose
    // runs, and quit comes last.
    suspendSaves(false);
    TSaveGame::saveBeforeClose();
    platform::App::instance().quit();
}

void Game::onKeyDown(platform::KeyboardEvent& e) {
    // The current screen is about to be replaced or has just been, so keys are ignored during a
    // fade.
    if (_global->_onFade) return;
    if (e.keyCode() == platform::Keyboard::BACK) e.preventDefault();
    if (auto* current = _global->_gameEngine->_currentScreen) current->OnKeyDown(static_cast<int>(e.keyCode()));
}
