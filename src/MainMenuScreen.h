#pragma once
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ExtendTextField.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/input/TouchEvent.h"
#include "vorn/cSprite.h"
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }
class GDPRWindow;

// The title screen: PLAY, EXTRAS and EXIT, four icon buttons and the greeting that opens the
// profile list. Its first visit loads the game's sounds; its first build makes the particle
// systems the play screen uses.
class MainMenuScreen : public vorn::Screen {
public:
    MainMenuScreen();
    ~MainMenuScreen() override;

    void Start() override;
    // Starts decoding the screen's pictures and sounds off the main thread, so that a visit
    // soon after (the first, at the end of the start-up fade) finds them ready.
    void decodeAhead();
    void Update() override;
    void Kill() override;

    void touchButton(platform::TouchEvent& e);
    void changePlayer(platform::TouchEvent& e);
    // Marks the current mode's game as started or finished in the active profile.
    void setStarted(bool flag);
    // EXTRAS takes taps only while a profile is active.
    void setExtrasEnabled(bool on);

    vorn::Global* _global = nullptr;
    bool initVector = false;
    std::vector<cSpritePtr> buttonAr;
    cSpritePtr _background;
    cSpritePtr playButton, extrasButton, moregamesButton, exitButton, soundButton, helpButton, achievementButton,
        creditsButton;
    ExtendTextFieldPtr playText, extrasText, moreGameText, exitText;
    ExtendTextFieldPtr currentPlayerText, changePlayerText;
    platform::QuadPtr changePlayerQuad;
    platform::TextureAtlasPtr titleAtlas;
    pugi::xml_document* languageXML = nullptr;
    bool _udaLoad = false;
    // The consent window: one for the whole run, reused by every build.
    std::shared_ptr<GDPRWindow> _gdprWindow;
    bool _bolehKlik = false;

    static constexpr int CHANGE_PLAYER = 1;
    static constexpr int PLAY_BUTTON = 2;
    static constexpr int EXTRAS_BUTTON = 3;
    static constexpr int MOREGAMES_BUTTON = 4;
    static constexpr int EXIT_BUTTON = 5;
    static constexpr int ACHIEVEMENT_BUTTON = 6;
    static constexpr int SOUND_BUTTON = 7;
    static constexpr int HELP_BUTTON = 8;
    static constexpr int CREDITS_BUTTON = 9;

    static constexpr uint32_t GOLD = 0xD8B71E;

private:
    void initialize();
    void tryBuild();
    void loadNextSound();
    void makeParticles();
    cSpritePtr addButton(const std::string& picture, int id, float x, float y);
    ExtendTextFieldPtr addLabel(const cSpritePtr& button, const std::string& text, float size);

    // One visit: the assets are loading, they are in, or the screen is built.
    bool loading_ = false;
    bool assetsDone_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
