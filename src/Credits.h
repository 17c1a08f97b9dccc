#pragma once
#include <memory>

#include "ExtendTextField.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/input/TouchEvent.h"

namespace vorn { class Global; }

// The credits panel of the title screen (not a screen of its own): a full-stage overlay that any
// tap closes. The title screen builds it at every build and tears it down with itself.
class Credits {
public:
    Credits();
    ~Credits();

    void init();
    void Kill();
    void onTouch(platform::TouchEvent& e);

    vorn::Global* _global = nullptr;
    std::shared_ptr<platform::Sprite> creditsContainer;
    platform::QuadPtr blackQuad;
    ExtendTextFieldPtr creditsTitle, versionText;
};
