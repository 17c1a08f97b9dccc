#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/Image.h"
#include "platform/input/PixelHitArea.h"

// A scene item's picture. With a pixel hit area a touch hits only where the picture is opaque;
// without one it hits anywhere in the bounds, widened by the two margins.
class PixelPerfectObject : public platform::Image {
public:
    explicit PixelPerfectObject(platform::TexturePtr texture, platform::PixelHitAreaPtr hitArea = nullptr,
                                uint8_t threshold = 255);

    void setHitArea(platform::PixelHitAreaPtr hitArea) { hitArea_ = std::move(hitArea); }
    const platform::PixelHitAreaPtr& hitArea() const { return hitArea_; }
    uint8_t threshold() const { return threshold_; }

    platform::DisplayObject* hitTest(platform::Point local) override;

    float marginX = 0;
    float marginY = 0;

private:
    platform::PixelHitAreaPtr hitArea_;
    uint8_t threshold_;
};
using PixelPerfectObjectPtr = std::shared_ptr<PixelPerfectObject>;
