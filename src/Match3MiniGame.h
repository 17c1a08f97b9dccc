#pragma once
#include <vector>

#include "vorn/cSprite.h"
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }

// The match-3 mini-game played at every fifth Arcade level.
class Match3MiniGame : public vorn::Screen {
public:
    Match3MiniGame();
    ~Match3MiniGame() override;

    void Start() override;
    void Update() override;
    void Kill() override;

    void resumeGame();
    void saveGame();
    void rescue();
    void endGame();

    vorn::Global* _global = nullptr;
    int match3Level = 0;
    std::vector<int> targetTotal = std::vector<int>(3, 0);
    std::vector<int> targetType = std::vector<int>(3, 0);
    int totalMoves = 0;
    int convertedBonus = 0;
    cSpritePtr muteIcon;
    cSpritePtr soundIcon;

    bool isPaused() const { return paused_; }

private:
    bool paused_ = false;
};
