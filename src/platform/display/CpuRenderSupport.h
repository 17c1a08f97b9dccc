#pragma once
#include <vector>

#include "platform/display/RenderSupport.h"

namespace platform {

// Draws into a bitmap on the CPU: render textures use it, so every blend (erase included) works
// the same on every renderer and gives the same pixels in tests. Pictures are sampled nearest.
class CpuRenderSupport : public RenderSupport {
public:
    explicit CpuRenderSupport(BitmapData& target);

    void drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                     float alpha, BlendMode blend) override;
    void drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) override;
    void pushClipRect(const Rect& local) override;
    void popClipRect() override;
    void pushMask(const Rect& maskLocal) override { pushClipRect(maskLocal); }
    void popMask() override { popClipRect(); }

private:
    // The draw itself, with inversion already resolved.
    void drawResolved(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                      float alpha, BlendMode blend);
    struct Box {
        int x0, y0, x1, y1;
    };
    // Calls shade(s, t) for each covered pixel centre (s, t in 0..1 of the quad) and blends the
    // straight ARGB it returns.
    template <class Shade>
    void fill(float w, float h, BlendMode blend, Shade shade);
    BitmapData& dst_;
    std::vector<Box> clips_;
};

}  // namespace platform
