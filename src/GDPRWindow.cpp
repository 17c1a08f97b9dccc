/*
 * Builds a consent dialog from a picture and text fields, and opens or closes it by tweening its
 * vertical scale between 0 and 1. Touches on the two links open web pages; a touch on the accept
 * text records the consent and starts the closing. show and hide first remove the window's running
 * tweens, so the latest call wins. The dark backdrop belongs to the window display and is shared
 * with other dialogs, so closing this window does not simply switch it off.
 */
#include "GDPRWindow.h"

#include "Settings.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "WrapperClass.h"
#include "platform/app/App.h"
#include "platform/tween/Juggler.h"
#include "vorn/Global.h"

const std::string GDPRWindow::TERMS_URL = "https://gloamstead.invalid/terms";
const std::string GDPRWindow::PRIVACY_URL = "https://gloamstead.invalid/privacy";

std::string GDPRWindow::termsUrl() { return Settings::termsPage.empty() ? TERMS_URL : Settings::termsPage; }
std::string GDPRWindow::privacyUrl() { return Settings::privacyPage.empty() ? PRIVACY_URL : Settings::privacyPage; }

namespace {
constexpr float STAGE_CX = 512, STAGE_CY = 300;
constexpr const char* PICTURE = "Tessaloop GDPR BG";

// Without an asset manager, or without the picture in it, a plain 560 by 420 bitmap takes its
// place, so layout still has a size to centre by.
platform::TexturePtr pictureOrPlaceholder() {
    auto* g = vorn::Global::getInstance();
    platform::TexturePtr t = g->assetManager ? g->assetManager->getTexture(PICTURE) : nullptr;
    if (!t) t = platform::Texture::fromBitmap(std::make_shared<platform::BitmapData>(560, 420, 0xFF1D2A3A));
    return t;
}

// Null while there is no window display, so callers test the result before use.
platform::DisplayObject* backdrop() {
    auto wd = TGlobalClass::_windowDisplay;
    return wd ? wd->_blackScreen.get() : nullptr;
}
}  // namespace

GDPRWindow::GDPRWindow() {
    widgetBG = std::make_shared<cSprite>(pictureOrPlaceholder());
    widgetBG->setTouchable(false);

    titleText = std::make_shared<ExtendTextField>(500, 50, "UPDATED TERMS", "chelsea", 30, 0xFFFFFF);
    titleText->setTouchable(false);
    descText = std::make_shared<ExtendTextField>(
        500, 150,
        "To continue playing, you need to confirm that you agree to our Terms of Service and have read our Privacy "
        "Policy.",
        "chelsea", 26, 0xFFFFFF);
    descText->setTouchable(false);
    tosText = std::make_shared<ExtendTextField>(400, 40, "TERMS OF SERVICE", "bradyttf", 28, LINK_BLUE);
    tosText->setUnderline(true);
    // The name is the role onTouch reads: "0" opens the terms, "1" the privacy page, and another
    // name means accept.
    tosText->setName("0");
    ppText = std::make_shared<ExtendTextField>(400, 40, "PRIVACY POLICY", "bradyttf", 28, LINK_BLUE);
    ppText->setUnderline(true);
    ppText->setName("1");
    acceptText = std::make_shared<ExtendTextField>(300, 50, "ACCEPT", "bradyttf", 36, 0xFFFFFF);
    acceptText->setName("2");

    addChild(widgetBG);
    addChild(titleText);
    addChild(descText);
    addChild(tosText);
    addChild(ppText);
    addChild(acceptText);
    layout();
    // Opens and closes about the stage's horizontal mid-line.
    setPivotX(STAGE_CX);
    setPivotY(STAGE_CY);
    // Pivot and position are the same point, so children keep their stage coordinates at full
    // scale: y 350 maps to 300 + (350 - 300) * 1 = 350. At scale 0 everything falls onto y 300.
    setPosition(STAGE_CX, STAGE_CY);
    setScaleY(0);
}

GDPRWindow::~GDPRWindow() { platform::EventDispatcher::removeAllListenersOf(this); }

void GDPRWindow::attach() { addEventListener(platform::TouchEvent::TOUCH, this, &GDPRWindow::onTouch); }

// Everything is centred on the stage's vertical axis, in stage coordinates, over the picture.
void GDPRWindow::layout() {
    // The 560 by 420 placeholder goes to (512 - 280, 300 - 210) = (232, 90).
    widgetBG->setPosition(STAGE_CX - widgetBG->width() / 2, STAGE_CY - widgetBG->height() / 2);
    auto centre = [](const ExtendTextFieldPtr& t, float cy) {
        t->setPosition(STAGE_CX - t->boxWidth() / 2, cy - t->boxHeight() / 2);
    };
    centre(titleText, STAGE_CY - 150);
    centre(descText, STAGE_CY - 50);
    centre(tosText, STAGE_CY + 50);
    centre(ppText, STAGE_CY + 95);
    centre(acceptText, STAGE_CY + 155);
}

void GDPRWindow::refreshPicture() {
    if (open_) return;
    widgetBG->setTexture(pictureOrPlaceholder());
    // The new picture may differ in size, so it has to be centred again.
    layout();
}

void GDPRWindow::show() {
    if (isDisposed()) return;
    auto* g = vorn::Global::getInstance();
    if (auto* bs = backdrop()) bs->setVisible(true);
    if (g->_gameS) g->_gameS->addChild(sharedFromThis());
    open_ = true;
    auto& juggler = platform::Juggler::main();
    // A closing tween still running would pull the scale back to 0 and then change the backdrop.
    juggler.removeTweens(this);
    setScaleY(0);
    juggler.tween(weak_from_this(), 0.4, platform::Transitions::EASE_OUT_BACK)
        ->animate(platform::TweenProperty::SCALE_Y, 1);
}

void GDPRWindow::hide() {
    if (isDisposed()) return;
    // Cleared when closing starts, not when it ends, so refreshPicture may already swap the
    // picture during the closing tween.
    open_ = false;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(this);
    // The completion callback holds the window weakly, so it does not keep it alive; if the window
    // is gone by then, the backdrop is left as it is.
    std::weak_ptr<platform::DisplayObject> self = weak_from_this();
    juggler.tween(self, 0.4, platform::Transitions::EASE_OUT_EXPO)
        ->animate(platform::TweenProperty::SCALE_Y, 0)
        .onComplete([self] {
            if (!self.lock()) return;
            // A dialog still open beneath keeps its backdrop; one that closed meanwhile took
            // its need for it along.
            auto wd = TGlobalClass::_windowDisplay;
            if (auto* bs = backdrop()) bs->setVisible(wd && wd->dialogOpen());
        });
}

void GDPRWindow::onTouch(platform::TouchEvent& e) {
    // The list holds its own shared pointers, so the texts stay valid while their touch is
    // handled.
    for (const auto& target : {tosText, ppText, acceptText}) {
        if (!target || !e.getTouch(target.get(), platform::TouchPhase::BEGAN)) continue;
        const std::string& role = target->name();
        if (role == "0") {
            platform::App::instance().openURL(termsUrl());
        } else if (role == "1") {
            platform::App::instance().openURL(privacyUrl());
        } else {
            WrapperClass::AcceptGDPROptIn();
            hide();
        }
        // One touch event triggers at most one of the three actions.
        return;
    }
}

void GDPRWindow::dispose() {
    // Tweens and listeners go before the base class takes the display object down.
    platform::Juggler::main().removeTweens(this);
    platform::EventDispatcher::removeAllListenersOf(this);
    platform::Sprite::dispose();
}
