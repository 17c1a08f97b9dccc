#pragma once
#include <SDL.h>

#include <deque>
#include <vector>

#include "platform/display/DrawList.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/TextureData.h"

namespace platform {

// Draws the display list with an SDL renderer: plain copies where the quad stays axis-aligned,
// SDL_RenderGeometry for rotated, skewed, mirrored or re-mapped quads. Clip rectangles and
// rectangular masks become the renderer's clip rectangle. A picture kept as several GPU tiles is
// drawn piece by piece: each tile draws the part of the quad that maps into it.
//
// A pass clears its target to black only where its first draw leaves it showing (the opaque
// picture under a scene covers most of it). Opaque pictures drawn whole are copied without
// blending. Containers that cache their picture are drawn into a target texture of their own,
// kept while nothing in them changes and they stay where they are on the target.
class SdlRenderSupport : public RenderSupport {
public:
    explicit SdlRenderSupport(SDL_Renderer* renderer);
    ~SdlRenderSupport() override;
    SdlRenderSupport(const SdlRenderSupport&) = delete;
    SdlRenderSupport& operator=(const SdlRenderSupport&) = delete;

    // A frame's draws are about to be recorded: every list recorded before has run, or never
    // will. Until then every picture they draw from is kept.
    void beginFrame();
    // Starts a pass that records its draws into `list`, for a target of the given pixel size with
    // `base` as the stage transform; `clear` clears the target to black first (the overlay pass
    // draws over what is there). Cached pictures made on the way are drawn at once.
    void begin(DrawList& list, const Matrix& base, int targetWidth, int targetHeight, bool clear = true);
    void end();

    void drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                     float alpha, BlendMode blend) override;
    void drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) override;
    void pushClipRect(const Rect& local) override;
    void popClipRect() override;
    void pushMask(const Rect& maskLocal) override { pushClipRect(maskLocal); }
    void popMask() override { popClipRect(); }
    bool drawCached(DisplayObjectContainer& container, int count, float alpha) override;

    // How many cached pictures were drawn anew since the support was made (tests).
    int cacheRenders() const { return cacheRenders_; }

    // The support of the overlay pass, for drawing in native pixels (null outside it).
    static SdlRenderSupport* overlay();
    static void setOverlay(SdlRenderSupport* s);

private:
    // What the first draw of a pass still has to settle.
    enum class FirstDraw { NONE, CLEAR, CACHE };
    // The state of a pass, kept aside while a cached picture is drawn in between.
    struct Pass {
        std::vector<Matrix> matrices;
        std::vector<SDL_Rect> clips;
        int tw = 0, th = 0;
        bool clipEmpty = false;
        FirstDraw first = FirstDraw::NONE;
        bool abandoned = false;
        DrawList* list = nullptr;
        DrawList own;  // the draws of the picture made while this pass waits
    };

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
    // Called before every draw with the target pixels the draw paints opaquely (null: none).
    // The first draw of a pass clears what it leaves showing; the first draw into a cached
    // picture that does not cover it all gives the picture up. False: skip the draw.
    bool beforeDraw(const SDL_Rect* opaque);
    void clearAround(const SDL_Rect& covered);
    // Draws the children into the picture, over black when `onBlack`; lastCacheOpaque_ tells
    // whether the picture came out opaque.
    void renderIntoCache(DisplayObjectContainer& container, int count, TargetTexture& picture, const SDL_Rect& area,
                         const Matrix& m, bool onBlack);
    void quadCorners(float w, float h, SDL_Vertex* v) const;
    // A translucent rectangle as a copy of a picture of its colour (false: fill it). The software
    // renderer blends one colour at one alpha over a whole copy several times faster than it
    // blends a filled rectangle, to the same pixels but for rounding.
    bool drawSolid(const SDL_FRect& rect, SDL_Color c);
    SDL_Rect currentClip() const;
    const SDL_Rect* clip() const;  // null: the whole target
    SDL_Renderer* r_;
    DrawList* list_ = nullptr;
    bool software_ = false;
    struct Solid {
        uint32_t rgb = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t version = 0;  // for the draw lists: a colour made anew is a new picture
        uint64_t usedIn = 0;   // the frame that last drew from it
    };
    std::vector<Solid> solids_;         // the colours kept
    std::vector<SDL_Texture*> retired_;  // replaced while a frame that draws from them is recorded
    uint64_t frame_ = 0;
    std::vector<SDL_Rect> clips_;
    bool clipEmpty_ = false;
    int tw_ = 0, th_ = 0;
    FirstDraw first_ = FirstDraw::NONE;
    bool abandoned_ = false;  // a cached picture that turned out not opaque: its draws are skipped
    // Passes put aside, reused so that nesting allocates nothing; a deque, so that a pass keeps
    // its place (the list under way points into it) while a picture nested in it is drawn.
    std::deque<Pass> saved_;
    int savedDepth_ = 0;
    bool lastCacheOpaque_ = false;
    int cacheRenders_ = 0;
    // Reused between draws so that splitting a quad over tiles allocates nothing per frame.
    std::vector<SDL_Vertex> pieceVerts_;
    std::vector<int> pieceIndices_;
};

}  // namespace platform
