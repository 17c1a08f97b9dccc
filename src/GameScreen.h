#pragma once
#include <memory>

#include <pugixml.hpp>

#include "vorn/cSprite.h"
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }
class HOClass;

// The play screen: hosts the hidden-object round of the current level.
class GameScreen : public vorn::Screen {
public:
    GameScreen();
    ~GameScreen() override;

    void Start() override;
    void Kill() override;
    void Update() override;

    void pauseGame();
    void resumeGame();
    void saveOnExit();
    void setBonusScore();
    void onLevelComplete();

    vorn::Global* _global = nullptr;
    int currentLevelArcade = 0;
    bool bonusLevel = false;
    int bonusScore = 0;
    pugi::xml_document* arcadeXML = nullptr;  // owned by the never-purged asset manager
    int lastHelpShown = 0;
    bool onMemorize = false;
    double memorizeDuration = 0;
    cSpritePtr muteIcon;
    cSpritePtr soundIcon;
    std::shared_ptr<HOClass> _HOClass;

    bool isPaused() const { return paused_; }

private:
    bool paused_ = false;
};
