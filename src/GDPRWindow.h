#pragma once
#include <memory>
#include <string>

#include "ExtendTextField.h"
#include "platform/display/DisplayObject.h"
#include "platform/input/TouchEvent.h"
#include "vorn/cSprite.h"

// The consent window: asks the player to accept the updated service terms. Its vertical scale
// is its open state (0 closed, 1 open).
class GDPRWindow : public platform::Sprite {
public:
    // Defaults when the settings name no pages.
    static const std::string TERMS_URL;
    static const std::string PRIVACY_URL;
    static std::string termsUrl();
    static std::string privacyUrl();
    static constexpr uint32_t LINK_BLUE = 0x2492FF;

    // Builds the window; the picture is taken from the per-screen asset manager.
    GDPRWindow();
    ~GDPRWindow() override;
    // Listeners need the shared object: call once after make_shared.
    void attach();

    void show();
    void hide();
    // A later build brings a fresh picture; the one on screen is kept while the window shows.
    void refreshPicture();
    bool isOpen() const { return open_; }

    cSpritePtr widgetBG;
    ExtendTextFieldPtr titleText;
    ExtendTextFieldPtr descText;
    ExtendTextFieldPtr tosText;
    ExtendTextFieldPtr ppText;
    ExtendTextFieldPtr acceptText;

    void dispose() override;

private:
    void onTouch(platform::TouchEvent& e);
    void layout();
    bool open_ = false;
};
