#include "Match3MiniGame.h"

#include "TSaveGame.h"
#include "platform/app/App.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"

Match3MiniGame::Match3MiniGame() = default;
Match3MiniGame::~Match3MiniGame() = default;

void Match3MiniGame::Start() {
    vorn::Screen::Start();
    platform::App::instance().setFrameRate(30);
    _global->currentSceneID = vorn::Global::MATCH3SCREEN_ID;
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    ready = true;
}

void Match3MiniGame::Update() {
    if (!ready) return;
}

void Match3MiniGame::Kill() {
    ready = false;
    paused_ = false;
    vorn::assetPath::reset();
    if (_global->assetManager) _global->assetManager->purge();
}

void Match3MiniGame::resumeGame() { paused_ = false; }

void Match3MiniGame::saveGame() { TSaveGame::save(); }

void Match3MiniGame::rescue() {}

void Match3MiniGame::endGame() {}
