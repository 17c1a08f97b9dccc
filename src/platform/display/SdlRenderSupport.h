#pragma once
#include <SDL.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "platform/display/DrawList.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/TextureData.h"

namespace platform {

class SdlRenderCache;
class PictureJob;
struct DrawnFor;

// Draws the display list with an SDL renderer: plain copies where the quad stays axis-aligned,
// SDL_RenderGeometry for rotated, skewed, mirrored or re-mapped quads. Clip rectangles and
// rectangular masks become the renderer's clip rectangle. A picture kept as several GPU tiles is
// drawn piece by piece: each tile draws the part of the quad that maps into it.
//
// A pass clears its target to black only where its first draw leaves it showing (the opaque
// picture under a scene covers most of it). Opaque pictures drawn whole are copied without
// blending. Containers that cache their picture are drawn into a target texture of their own,
// kept while nothing in them changes and they stay where they are on the target; a container
// kept whole (a zoomed scene) is kept at its scale wherever it moves by whole pixels, and on the
// software renderer the picture of a new scale is drawn off the main thread and laid on tiles
// made ahead.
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
    // draws over what is there). Cached pictures made on the way are drawn at once; with
    // `finishPictures`, also those drawn off the main thread (a read-back of the stage).
    void begin(DrawList& list, const Matrix& base, int targetWidth, int targetHeight, bool clear = true,
               bool finishPictures = false);
    void end();

    void drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                     float alpha, BlendMode blend) override;
    void drawZoomedTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                           float alpha, BlendMode blend, bool resized) override;
    void drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) override;
    void pushClipRect(const Rect& local) override;
    void popClipRect() override;
    void pushMask(const Rect& maskLocal) override { pushClipRect(maskLocal); }
    void popMask() override { popClipRect(); }
    bool drawCached(DisplayObjectContainer& container, int count, float alpha) override;
    bool waitsForPictures() const override { return finishHere_ || savedDepth_ > 0; }

    // How many cached pictures were drawn anew since the support was made (tests).
    int cacheRenders() const { return cacheRenders_; }
    // How many scaled copies that show were drawn filtered since the support was made (tests): the
    // software renderer stretches each one anew.
    int filteredStretches() const { return filteredStretches_; }
    // A zoomed scene's picture is drawn off the main thread; meanwhile the frames draw the scene
    // as they can. With `finish` every frame that starts one waits for it (tests: frames then come
    // out the same however busy the machine is). Pictures for reading the stage back are always
    // waited for.
    static void finishPicturesInFrame(bool finish);

    // The support of the overlay pass, for drawing in native pixels (null outside it).
    static SdlRenderSupport* overlay();
    static void setOverlay(SdlRenderSupport* s);

private:
    // What the first draw of a pass still has to settle.
    enum class FirstDraw { NONE, CLEAR, CACHE };
    // The pixels a recorded copy reads: its texture's tile, at `at` in the root's pixels.
    struct Source {
        SDL_Texture* texture = nullptr;
        BitmapDataPtr pixels;
        SDL_Rect at{0, 0, 0, 0};
        Uint32 format = 0;
    };
    // The state of a pass, kept aside while a cached picture is drawn in between.
    struct Pass {
        std::vector<Matrix> matrices;
        std::vector<SDL_Rect> clips;
        int tw = 0, th = 0;
        int originX = 0, originY = 0;
        bool clipEmpty = false;
        FirstDraw first = FirstDraw::NONE;
        bool abandoned = false;
        DrawList* list = nullptr;
        std::vector<Source>* sources = nullptr;
        DrawList own;  // the draws of the picture made while this pass waits
    };

    // The draw itself, with inversion already resolved.
    void drawResolved(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                      float alpha, BlendMode blend);
    // An axis-aligned copy of `src` (root pixels) to `dst`, split over the tiles it covers; the
    // copies read from `data` (null: a kept picture, which a job never reads).
    void copyTiled(const TextureData* data, const std::vector<TextureData::Tile>& tiles, const SDL_Rect& src,
                   const SDL_FRect& dst, SDL_Color c, SDL_BlendMode blend, bool nearest = false);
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
    // Records the draws of the children's picture for `area` (the stage's target pixels) into
    // `into`, and what each copy reads into `sources` when given; false when the picture would
    // not come out opaque.
    bool recordPicture(DisplayObjectContainer& container, int count, const SDL_Rect& area, const Matrix& m, bool onBlack,
                       DrawList& into, std::vector<Source>* sources);
    void noteSource(const TextureData& data, const TextureData::Tile& tile);
    // Starts drawing the children's picture for `area` off the main thread; null when the
    // renderer is not the software one or the picture holds draws the job cannot do.
    std::shared_ptr<PictureJob> pictureJob(DisplayObjectContainer& container, int count, const SDL_Rect& area,
                                           const Matrix& m, bool onBlack);
    // Puts the job's picture on the cache's tiles, waiting for it. With too few tiles it is put
    // off (LATER), unless `makeTiles` has the missing ones made now.
    enum class Taken { YES, LATER, FAILED };
    Taken takeJob(SdlRenderCache& cache, bool makeTiles);
    // Puts up the cache's tiles still to go up that meet `within` (picture pixels), then `more` of
    // the others; false, with the picture dropped, when one could not be put up.
    static bool raise(SdlRenderCache& cache, const SDL_Rect& within, int more);
    // Has the pool make ahead the tiles of the largest picture the container says it zooms to.
    void reserveTiles(const DisplayObjectContainer& container, SdlRenderCache& cache, const SDL_Rect& whole);
    static SDL_Rect placedNow(const SdlRenderCache& cache, const Matrix& m);
    bool drawQuickly(DisplayObjectContainer& container, SdlRenderCache& cache, int count, const Matrix& m);
    // A container kept whole at its scale (a zoomed scene): moving it is a copy of another part
    // of its picture. `whole`: its bounds on the stage's target, in whole pixels.
    bool keepsWhole(const SDL_Rect& whole) const;
    bool drawWhole(DisplayObjectContainer& container, SdlRenderCache& cache, int count, const Matrix& m,
                   const SDL_Rect& whole, bool unchanged);
    void noteSeen(SdlRenderCache& cache, int count, const Matrix& m, const SDL_Rect& area);
    // Draws the children into the cache's picture for `area` of the target at `m`; false when
    // no picture can be made.
    bool makePicture(DisplayObjectContainer& container, SdlRenderCache& cache, int count, const Matrix& m,
                     const SDL_Rect& area, bool onBlack);
    DrawnFor drawnFor(int count, const Matrix& m, const SDL_Rect& area, bool onBlack) const;
    // Copies the picture placed at `at` (the stage's target pixels) to the target; false when it
    // is not opaque and the children must draw as usual.
    bool showPicture(SdlRenderCache& cache, const SDL_Rect& at);
    // While a zoom moves: a scaled copy is cut to the part that shows and sampled unfiltered.
    // False when nothing of it shows.
    bool cutToShown(SDL_Rect& src, SDL_FRect& dst) const;
    // Where a coordinate on the stage's target lands on the target drawn now (the stage's, or a
    // kept picture whose corner lies at origin). The software renderer puts a corner at whole
    // pixels, cutting toward zero, a pixel off left of and above the target: whole pixels are
    // taken here alike everywhere, so that a picture drawn anywhere holds the same pixels. A value
    // a hair short of a whole pixel (rounding left by the transforms) counts as that pixel.
    float snap(float v) const { return software_ ? std::floor(v + 1.0f / 512) : v; }
    float placeX(float v) const { return snap(v) - static_cast<float>(originX_); }
    float placeY(float v) const { return snap(v) - static_cast<float>(originY_); }
    void quadCorners(float w, float h, SDL_Vertex* v) const;
    // A translucent rectangle as a copy of a picture of its colour (false: fill it). The software
    // renderer blends one colour at one alpha over a whole copy several times faster than it
    // blends a filled rectangle, to the same pixels but for rounding.
    bool drawSolid(const SDL_FRect& rect, SDL_Color c);
    // A filtered scaled copy of all of `texture` to `dst` as an unscaled copy of its stretched
    // copy, blended as `mode` (false: draw it as it comes).
    bool drawStretched(Texture& texture, const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode, bool opaque);
    // The copy of `local` (in `home`) to `dst` as the pieces around the texture's transparent
    // middle; false when it has none worth leaving out.
    bool copyAroundHole(Texture& texture, const TextureData::Tile& home, const SDL_Rect& local, const SDL_FRect& dst,
                        SDL_Color c, SDL_BlendMode mode);
    SDL_Rect currentClip() const;
    const SDL_Rect* clip() const;  // null: the whole target
    SDL_Renderer* r_;
    DrawList* list_ = nullptr;
    bool software_ = false;
    int maxSide_ = 16384;  // the largest texture side the renderer makes
    bool quick_ = false;   // a zoom is moving: scaled copies are cut and unfiltered
    bool quickFrame_ = false;  // something of this pass was drawn quickly
    bool zoomed_ = false;  // a picture the zoom scales: drawn around its transparent middle
    bool atSize_ = false;  // and standing at its size: drawn from its stretched copy
    std::vector<Source>* sources_ = nullptr;  // while a picture for a job is recorded
    DrawList jobList_;
    std::vector<Source> jobSources_;
    static bool finishInFrame_;
    bool finishHere_ = false;  // this pass waits for pictures drawn off the main thread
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
    int originX_ = 0, originY_ = 0;  // where the target drawn now lies on the stage's target
    FirstDraw first_ = FirstDraw::NONE;
    bool abandoned_ = false;  // a cached picture that turned out not opaque: its draws are skipped
    // Passes put aside, reused so that nesting allocates nothing; a deque, so that a pass keeps
    // its place (the list under way points into it) while a picture nested in it is drawn.
    std::deque<Pass> saved_;
    int savedDepth_ = 0;
    bool lastCacheOpaque_ = false;
    int cacheRenders_ = 0;
    int filteredStretches_ = 0;
    // Reused between draws so that splitting a quad over tiles allocates nothing per frame.
    std::vector<SDL_Vertex> pieceVerts_;
    std::vector<int> pieceIndices_;
};

}  // namespace platform
