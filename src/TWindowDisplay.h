#pragma once
#include <memory>

#include "ExtendTextField.h"
#include "TWindow.h"
#include "vorn/cSprite.h"

class TNonStateButton;

// The one dialog object: opens every dialog by its window-state code over the backdrop.
class TWindowDisplay : public TWindow {
public:
    TWindowDisplay();
    ~TWindowDisplay() override;

    // Loads the level list, the language file and the dialog atlas; builds the backdrop.
    void loadAssets();
    void showWindow(unsigned int state);
    void hideAllWindow(int sceneId);
    void initializeWindow(int sceneId);
    void Kill(int sceneId);
    void reloadText();

    unsigned int activeState = 0;
    ExtendTextFieldPtr soundText;
    cSpritePtr widgetBG;
    std::shared_ptr<TNonStateButton> uniButton;
    ExtendTextFieldPtr widgetNotifMenu;
    ExtendTextFieldPtr widgetNotifInfo;
    ExtendTextFieldPtr starEarnedInfo;
    cSpritePtr achievementNotif;
    ExtendTextFieldPtr achievementNotifTitle;
    ExtendTextFieldPtr achievementNotifInfo;
    int helpPage = 0;
    int curExtrasPage = 0;
    int lastTrivia = 0;
    int lastFunFact = 0;
};
