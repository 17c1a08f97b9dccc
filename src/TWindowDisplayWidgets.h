#pragma once

// Helpers shared by the files of TWindowDisplay. Its dialogs show, hide and label many widgets of
// different display types together; a field may be empty when its screen never built it.

#include <array>
#include <string>

#include "ExtendTextField.h"
#include "TNonStateButton.h"
#include "platform/display/DisplayObject.h"

namespace WindowWidgets {

template <class P>
void show(const P& obj, bool on = true) {
    if (obj) obj->setVisible(on);
}

template <class P>
void hide(const P& obj) {
    show(obj, false);
}

// The widgets as one list, whatever display type each field holds.
template <class... Ps>
std::array<platform::DisplayObjectPtr, sizeof...(Ps)> widgets(const Ps&... objs) {
    return {objs...};
}

template <class... Ps>
void hideAll(const Ps&... objs) {
    (hide(objs), ...);
}

// A dialog text drawn smaller, when it must, so its lines take no more than `room` in height:
// its box may reach under the frame's title or buttons.
inline void fitHeight(const ExtendTextFieldPtr& field, float room) {
    if (!field) return;
    float size = field->fontSize();
    while (size > field->minimumFontSize() && field->textBounds().height > room) field->setFontSize(--size);
}

// A button shown with its label and role.
inline void giveRole(const TNonStateButtonPtr& button, const std::string& label, unsigned int role) {
    if (!button) return;
    if (button->_text) button->_text->setText(label);
    button->idx = role;
    button->setVisible(true);
}

// The same, standing at (x, y).
inline void placeButton(const TNonStateButtonPtr& button, const std::string& label, unsigned int role, float x,
                        float y) {
    giveRole(button, label, role);
    if (button) button->setPosition(x, y);
}

}  // namespace WindowWidgets
