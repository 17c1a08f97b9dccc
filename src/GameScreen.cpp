#include "GameScreen.h"

#include "TSaveGame.h"
#include "platform/app/App.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"

GameScreen::GameScreen() = default;
GameScreen::~GameScreen() = default;

void GameScreen::Start() {
    vorn::Screen::Start();
    _global->currentSceneID = vorn::Global::GAMESCREEN_ID;
    platform::App::instance().setFrameRate(60);
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    ready = true;
}

void GameScreen::Kill() {
    if (!ready) return;
    ready = false;
    paused_ = false;
    vorn::assetPath::reset();
    if (_global->assetManager) _global->assetManager->purge();
}

void GameScreen::Update() {}

void GameScreen::pauseGame() { paused_ = true; }

void GameScreen::resumeGame() { paused_ = false; }

void GameScreen::saveOnExit() {
    if (!ready) return;
    TSaveGame::save();
}

void GameScreen::setBonusScore() {}

void GameScreen::onLevelComplete() {}
