/*
 * Decides whether a touch lands on a picture, either by its pixels or by a widened rectangle. The
 * pixel test needs both a hit area and a texture; lacking one of them, the rectangle is used.
 */
#include "PixelPerfectObject.h"

PixelPerfectObject::PixelPerfectObject(platform::TexturePtr texture, platform::PixelHitAreaPtr hitArea,
                                       uint8_t threshold)
    : platform::Image(std::move(texture)), hitArea_(std::move(hitArea)), threshold_(threshold) {}

platform::DisplayObject* PixelPerfectObject::hitTest(platform::Point local) {
    if (!visible() || !touchable()) return nullptr;
    const platform::Rect b = localBounds();
    if (hitArea_ && texture()) {
        // Also keeps the divisions below away from a zero width or height.
        if (!b.contains(local.x, local.y) || b.width <= 0 || b.height <= 0) return nullptr;
        // The hit area covers the whole atlas picture; map the point into this picture's region.
        const platform::Rect& region = texture()->region();
        // With bounds 100 wide and a region 50 wide, a touch at 40 maps to 20.
        const float u = local.x / b.width * region.width;
        const float v = local.y / b.height * region.height;
        return hitArea_->hitTest(region, u, v) ? this : nullptr;
    }
    const platform::Rect widened{b.x - marginX, b.y - marginY, b.width + 2 * marginX, b.height + 2 * marginY};
    return widened.contains(local.x, local.y) ? this : nullptr;
}
