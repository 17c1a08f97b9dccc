#pragma once
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/tween/Juggler.h"

// A one-line notice that slides down over the top of whatever screen is showing, stays a few
// seconds and slides back up. It never takes a touch: play goes on under it.
class NoticeBanner : public platform::Sprite {
public:
    static constexpr float WIDTH = 660, HEIGHT = 54;
    static constexpr float SHOWN_Y = 10;
    static constexpr double STAY_SECONDS = 6;

    static std::shared_ptr<NoticeBanner> create();

    // A newer text takes the banner over at once, from wherever the older one left it.
    void show(const std::string& text);
    const std::string& text() const;
    // Down, or on its way down or up.
    bool showing() const;
    void dispose() override;

private:
    void build();
    void stop();

    std::shared_ptr<platform::TextField> text_;
    std::weak_ptr<platform::Animatable> slide_;
};
using NoticeBannerPtr = std::shared_ptr<NoticeBanner>;
