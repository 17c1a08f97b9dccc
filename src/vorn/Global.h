#pragma once
#include <memory>
#include <string>

#include "platform/assets/AssetManager.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/particles/ParticleSystem.h"

class Game;
class MainMenuScreen;
class GameScreen;
class Credits;
class AchievementScreen;
class Match3MiniGame;
class dumLoading;

namespace vorn {

class gameEngine;
class SoundAsset;
class maxCrypto;

// The one registry of a run: every part reaches the shared objects through it.
class Global {
    struct Token;  // only getInstance can make the registry

public:
    explicit Global(const Token&);
    ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    static Global* getInstance();
    // Throws the registry away with everything it made, so the next getInstance starts fresh.
    static void resetForTests();

    // One-time set-up: folders, asset managers, sound facade and the screens.
    void init(bool hd = true, bool embed = false, bool encrypt = false);

    static std::string addCommas(double value);

    bool Mute() const { return _mute; }
    void setMute(bool value);

    std::shared_ptr<Game> _game;
    std::shared_ptr<platform::Sprite> _gameS;
    gameEngine* _gameEngine = nullptr;
    platform::Stage* _stage = nullptr;
    std::shared_ptr<SoundAsset> _soundAsset;
    maxCrypto* _maxCrypto = nullptr;
    bool _onFade = false;
    std::shared_ptr<MainMenuScreen> _mainMenuScreen;
    std::shared_ptr<dumLoading> _dumLoadingScreen;
    std::shared_ptr<GameScreen> gameScreen;
    std::shared_ptr<Credits> _creditsScreen;
    std::shared_ptr<AchievementScreen> _achievementScreen;
    std::shared_ptr<platform::AssetManager> assetManager;
    std::shared_ptr<platform::AssetManager> unPurgedAsset;
    std::shared_ptr<Match3MiniGame> _match3Screen;
    std::string graphicsPath;
    std::string soundsPath;
    int currentSceneID = 0;

    static constexpr int MAINMENU_ID = 1;
    static constexpr int GAMESCREEN_ID = 2;
    static constexpr int MATCH3SCREEN_ID = 3;
    static constexpr int ACHIEVEMENTSCREEN_ID = 4;

    bool assetHD = false;
    bool embedAsset = false;
    bool assetEncrypt = false;
    double scale = 1.0;
    bool windowLoaded = false;
    platform::ParticleSystemPtr ps;
    platform::ParticleSystemPtr psFound;
    bool initFlox = false;
    bool firstInit = false;

private:
    bool _mute = false;
};

}  // namespace vorn

using vorn::Global;
