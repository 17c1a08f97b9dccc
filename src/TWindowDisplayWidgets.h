#pragma once

// Helpers shared by the files of TWindowDisplay. Its dialogs show, hide and label many widgets of
// different display types together; a field may be empty when its screen never built it.

#include <array>
#include <string>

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
