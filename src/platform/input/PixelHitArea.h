#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/display/Texture.h"

namespace platform {

// An opacity map of a picture at a reduced resolution: a point hits where the picture's alpha
// reaches the threshold. Built once per atlas from its decoded bitmap.
class PixelHitArea {
public:
    PixelHitArea(const BitmapData& bitmap, float factor = 0.5f, uint8_t threshold = 255);
    // `region` is a sub-texture's rectangle in the bitmap's pixels; (u, v) a point inside it in the
    // same pixels, relative to the region's top-left.
    bool hitTest(const Rect& region, float u, float v) const;
    // True when any pixel of the region is opaque enough.
    bool hasOpaquePixels(const Rect& region) const;
    int width() const { return w_; }
    int height() const { return h_; }
    float factor() const { return factor_; }

private:
    int w_ = 0, h_ = 0;
    float factor_;
    std::vector<uint8_t> bits_;
};
using PixelHitAreaPtr = std::shared_ptr<PixelHitArea>;

}  // namespace platform
