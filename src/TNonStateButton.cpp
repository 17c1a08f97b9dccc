/*
 * Stacks two children, the picture first and the label over it, and switches the enabled flag,
 * opacity and touch together.
 */
#include "TNonStateButton.h"

TNonStateButton::TNonStateButton(platform::TexturePtr texture, const std::string& text, const std::string& fontName,
                                 double fontSize, uint32_t color) {
    _image = std::make_shared<platform::Image>(std::move(texture));
    addChild(_image);
    // The label box takes the picture's size cut to whole units: a width of 120.7 gives 120.
    _text = std::make_shared<ExtendTextField>(static_cast<int>(_image->width()), static_cast<int>(_image->height()),
                                              text, fontName, fontSize, color);
    _text->setHAlign(platform::HAlign::CENTER);
    _text->setVAlign(platform::VAlign::CENTER);
    addChild(_text);
}

void TNonStateButton::setEnabled(bool on) {
    _enabled = on;
    setAlpha(on ? 1.0f : 0.3f);
    setTouchable(on);
}
