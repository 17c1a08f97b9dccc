#pragma once
#include <memory>
#include <string>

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
    Credits(const Credits&) = delete;
    Credits& operator=(const Credits&) = delete;

    // Builds a new, closed panel on top of the game layer.
    void init();
    void Kill();
    void onTouch(platform::TouchEvent& e);

    vorn::Global* _global = nullptr;
    std::shared_ptr<platform::Sprite> creditsContainer;
    platform::QuadPtr blackQuad;
    ExtendTextFieldPtr creditsTitle;
    ExtendTextFieldPtr producerTitle, producerText;
    platform::ImagePtr logo;
    ExtendTextFieldPtr rightsText;
    ExtendTextFieldPtr gameConceptTitle, gameConceptText;
    ExtendTextFieldPtr leadArtistTitle, leadArtistText;
    ExtendTextFieldPtr programmersTitle, programmersText;
    ExtendTextFieldPtr graphicArtistTitle, graphicArtisText;
    ExtendTextFieldPtr BGM_SFXTitle, BGM_SFXText, BGM_SFXInfo;
    ExtendTextFieldPtr versionText;
    // The licence texts' folder, beside the version line.
    ExtendTextFieldPtr licencesText;
    // The folder of the licence texts in the data folder the game found, as shown.
    static std::string licencesFolder();

    static constexpr uint32_t WHITE = 0xFFFFFF;
    static constexpr uint32_t RED = 0xFF0000;
};
