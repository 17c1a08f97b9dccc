#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ExtendTextField.h"
#include "platform/display/Texture.h"
#include "platform/input/TouchEvent.h"
#include "vorn/cSprite.h"
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }

// The nine trophies of the loaded profile on their painted background. A tap on a trophy tells
// its title and text at the bottom; the back button returns to the title screen.
class AchievementScreen : public vorn::Screen {
public:
    AchievementScreen();
    ~AchievementScreen() override;

    void Start() override;
    void Kill() override;

    void onTrophyTouch(platform::TouchEvent& e);
    void onBackgroundTouch(platform::TouchEvent& e);
    void onBackTouch(platform::TouchEvent& e);

    // The texture name of a trophy in the state it is drawn in.
    static std::string textureName(int id, bool unlocked);

    vorn::Global* _global = nullptr;
    cSpritePtr _background;
    std::vector<cSpritePtr> allAchivementAr;
    cSpritePtr backButton;
    ExtendTextFieldPtr achievement, achievementInfo;
    platform::TextureAtlasPtr achievementAtlas;
    bool onLoadProgress = false;

    static constexpr uint32_t GOLD = 0xD8B71E;
    static constexpr uint32_t LIGHT_YELLOW = 0xF6F48A;
    static constexpr uint32_t WHITE = 0xFFFFFF;
    static constexpr const char* NO_PROFILE_TITLE = "NO ACHIEVEMENTS YET";
    static constexpr const char* NO_PROFILE_INFO = "Create a player to view achievements";

private:
    void initialize();
    static bool profileLoaded();
    static bool isUnlocked(int id);

    // Bumped by every Kill, so a load that finishes after its visit ended builds nothing.
    uint64_t visit_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
