/*
 * Reduces a bitmap's alpha channel to a coarse grid of yes/no cells, once, in the constructor.
 * Both queries take rectangles in the bitmap's own pixels, scale them by the same factor and look
 * only at the grid, so the bitmap is not needed afterwards.
 */
#include "platform/input/PixelHitArea.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Each cell of the map covers 1/factor source pixels a side and takes the strongest alpha among
// them, so thin opaque strokes survive the reduction.
PixelHitArea::PixelHitArea(const BitmapData& bitmap, float factor, uint8_t threshold)
    : factor_(factor > 0 && factor <= 1 ? factor : 1.0f) {
    // Rounded up so a partial last cell is kept: 5 pixels at factor 0.5 give 3 cells, and pixel 4
    // falls in cell 2.
    w_ = static_cast<int>(std::ceil(bitmap.width() * factor_));
    h_ = static_cast<int>(std::ceil(bitmap.height() * factor_));
    std::vector<uint8_t> maxAlpha(static_cast<std::size_t>(w_) * h_, 0);
    for (int y = 0; y < bitmap.height(); ++y) {
        int cy = std::min(h_ - 1, static_cast<int>(y * factor_));
        for (int x = 0; x < bitmap.width(); ++x) {
            int cx = std::min(w_ - 1, static_cast<int>(x * factor_));
            uint8_t a = static_cast<uint8_t>(bitmap.getPixel32(x, y) >> 24);
            uint8_t& m = maxAlpha[static_cast<std::size_t>(cy) * w_ + cx];
            m = std::max(m, a);
        }
    }
    bits_.resize(maxAlpha.size());
    // The second test matters for a threshold of 0, where fully transparent cells would otherwise
    // count as hits.
    for (std::size_t i = 0; i < maxAlpha.size(); ++i) bits_[i] = maxAlpha[i] >= threshold && maxAlpha[i] > 0;
}

bool PixelHitArea::hitTest(const Rect& region, float u, float v) const {
    if (u < 0 || v < 0 || u >= region.width || v >= region.height) return false;
    int cx = static_cast<int>((region.x + u) * factor_), cy = static_cast<int>((region.y + v) * factor_);
    if (cx < 0 || cy < 0 || cx >= w_ || cy >= h_) return false;
    return bits_[static_cast<std::size_t>(cy) * w_ + cx] != 0;
}

bool PixelHitArea::hasOpaquePixels(const Rect& region) const {
    int x0 = std::max(0, static_cast<int>(region.x * factor_)), y0 = std::max(0, static_cast<int>(region.y * factor_));
    // The start rounds down and the end up, so partly covered cells are searched: x 3 to 5 at
    // factor 0.5 searches cells 1 and 2.
    int x1 = std::min(w_, static_cast<int>(std::ceil(region.right() * factor_)));
    int y1 = std::min(h_, static_cast<int>(std::ceil(region.bottom() * factor_)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (bits_[static_cast<std::size_t>(y) * w_ + x]) return true;
    return false;
}

}  // namespace platform
