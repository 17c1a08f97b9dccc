#pragma once
#include <SDL.h>

#include <vector>

#include "platform/display/RenderSupport.h"
#include "platform/display/TextureData.h"

namespace platform {

// Draws the display list with an SDL renderer: plain copies where the quad stays axis-aligned,
// SDL_RenderGeometry for rotated, skewed, mirrored or re-mapped quads. Clip rectangles and
// rectangular masks become the renderer's clip rectangle. A picture kept as several GPU tiles is
// drawn piece by piece: each tile draws the part of the quad that maps into it.
class SdlRenderSupport : public RenderSupport {
public:
    explicit SdlRenderSupport(SDL_Renderer* renderer);
    ~SdlRenderSupport() override;
    SdlRenderSupport(const SdlRenderSupport&) = delete;
    SdlRenderSupport& operator=(const SdlRenderSupport&) = delete;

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
    // An axis-aligned copy of `src` (root pixels) to `dst`, split over the tiles it covers.
    void copyTiled(const std::vector<TextureData::Tile>& tiles, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color c,
                   SDL_BlendMode blend);
    // A quad with corner positions `v` and texture coordinates `texel` (root pixels), split over
    // the tiles it covers.
    void geometryTiled(const std::vector<TextureData::Tile>& tiles, const SDL_Vertex* v, const SDL_FPoint* texel,
                       SDL_BlendMode blend);
    void applyClip();
    void quadCorners(float w, float h, SDL_Vertex* v) const;
    // A translucent rectangle as a copy of a picture of its colour (false: fill it). The software
    // renderer blends one colour at one alpha over a whole copy several times faster than it
    // blends a filled rectangle, to the same pixels but for rounding.
    bool drawSolid(const SDL_FRect& rect, SDL_Color c);
    SDL_Renderer* r_;
    bool software_ = false;
    struct Solid {
        uint32_t rgb = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    std::vector<Solid> solids_;  // the colours in use, the one made last at the back
    std::vector<SDL_Rect> clips_;
    bool clipEmpty_ = false;
    int tw_ = 0, th_ = 0;
    // Reused between draws so that splitting a quad over tiles allocates nothing per frame.
    std::vector<SDL_Vertex> pieceVerts_;
    std::vector<int> pieceIndices_;
};

}  // namespace platform
