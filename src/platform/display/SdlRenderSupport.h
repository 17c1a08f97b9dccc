#pragma once
#include <SDL.h>

#include <vector>

#include "platform/display/RenderSupport.h"

namespace platform {

// Draws the display list with an SDL renderer: plain copies where the quad stays axis-aligned,
// SDL_RenderGeometry for rotated, skewed, mirrored or re-mapped quads. Clip rectangles and
// rectangular masks become the renderer's clip rectangle.
class SdlRenderSupport : public RenderSupport {
public:
    explicit SdlRenderSupport(SDL_Renderer* renderer) : r_(renderer) {}

    // Starts a pass over a target of the given pixel size with `base` as the stage transform.
    void begin(const Matrix& base, int targetWidth, int targetHeight);
    void end();

    void drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                     float alpha, BlendMode blend) override;
    void drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) override;
    void pushClipRect(const Rect& local) override;
    void popClipRect() override;
    void pushMask(const Rect& maskLocal) override { pushClipRect(maskLocal); }
    void popMask() override { popClipRect(); }

    // The support of the overlay pass, for drawing in native pixels (null outside it).
    static SdlRenderSupport* overlay();
    static void setOverlay(SdlRenderSupport* s);

private:
    // The draw itself, with inversion already resolved.
    void drawResolved(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                      float alpha, BlendMode blend);
    void applyClip();
    void quadCorners(float w, float h, SDL_Vertex* v) const;
    SDL_Renderer* r_;
    std::vector<SDL_Rect> clips_;
    bool clipEmpty_ = false;
    int tw_ = 0, th_ = 0;
};

}  // namespace platform
