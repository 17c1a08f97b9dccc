#include "AchievementScreen.h"

#include "vorn/Global.h"
#include "vorn/assetPath.h"

AchievementScreen::AchievementScreen() = default;
AchievementScreen::~AchievementScreen() = default;

void AchievementScreen::Start() {
    vorn::Screen::Start();
    _global->currentSceneID = vorn::Global::ACHIEVEMENTSCREEN_ID;
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    ready = true;
}

void AchievementScreen::Kill() {
    ready = false;
    vorn::assetPath::reset();
    if (_global->assetManager) _global->assetManager->purge();
}
