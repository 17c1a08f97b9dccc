/*
 * Creates the single Global on first request and, in init, fills it with the asset paths, asset
 * managers, sound and screens that share it. getInstance only constructs the object; init must
 * follow before the members it sets can be used. Each screen gets a pointer back to this object,
 * so it can reach the shared state.
 */
#include "vorn/Global.h"

#include "AchievementScreen.h"
#include "Credits.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "TGlobalClass.h"
#include "dumLoading.h"
#include "vorn/SoundAsset.h"
#include "vorn/gameEngine.h"
#include "vorn/maxCrypto.h"

namespace vorn {

// Complete only here, so code elsewhere cannot make one to pass to the constructor, while
// make_unique still can.
struct Global::Token {};

namespace {
std::unique_ptr<Global>& slot() {
    static std::unique_ptr<Global> instance;
    return instance;
}
}  // namespace

Global::Global(const Token&) {}
Global::~Global() = default;

Global* Global::getInstance() {
    if (!slot()) slot() = std::make_unique<Global>(Token{});
    return slot().get();
}

// Disposes the two game objects, when set, before the instance goes. Pointers from getInstance
// dangle afterwards; the next call builds a new object that needs init again.
void Global::resetForTests() {
    if (auto& g = slot()) {
        if (g->_game) g->_game->dispose();
        if (g->_gameS) g->_gameS->dispose();
    }
    slot().reset();
}

void Global::init(bool hd, bool embed, bool encrypt) {
    // Later calls change nothing, even with other flags.
    if (firstInit) return;
    firstInit = true;

    assetEncrypt = encrypt;
    assetHD = hd;
    embedAsset = embed;

    soundsPath = "data/sounds/";
    if (assetHD) {
        graphicsPath = "data/graphic/hd/";
        scale = 1;
    } else {
        graphicsPath = "data/graphic/sd/";
        scale = 0.8;
    }

    unPurgedAsset = std::make_shared<platform::AssetManager>(static_cast<float>(scale));
    assetManager = std::make_shared<platform::AssetManager>(static_cast<float>(scale));

    _gameEngine = gameEngine::getInstance();

    _soundAsset = std::make_shared<SoundAsset>();
    _maxCrypto = maxCrypto::getInstance();
    _soundAsset->firstInit();

    _mainMenuScreen = std::make_shared<MainMenuScreen>();
    _mainMenuScreen->_global = this;
    gameScreen = std::make_shared<GameScreen>();
    gameScreen->_global = this;
    _creditsScreen = std::make_shared<Credits>();
    _creditsScreen->_global = this;
    _match3Screen = std::make_shared<Match3MiniGame>();
    _match3Screen->_global = this;
    _dumLoadingScreen = std::make_shared<dumLoading>();
    _dumLoadingScreen->_global = this;
    _achievementScreen = std::make_shared<AchievementScreen>();
    _achievementScreen->_global = this;

    // Comes after all six screens exist and have their _global.
    _dumLoadingScreen->PreStart();
    _onFade = false;
}

std::string Global::addCommas(double value) { return TGlobalClass::addCommas(value); }

void Global::setMute(bool value) {
    // Before init there is no sound object, so only the flag is stored. Unmuting sets both volumes
    // to 1, whatever they were before.
    if (_soundAsset) {
        double v = value ? 0.0 : 1.0;
        _soundAsset->SetMusicVolume(v);
        _soundAsset->SetSFXVolume(v);
    }
    _mute = value;
}

}  // namespace vorn
