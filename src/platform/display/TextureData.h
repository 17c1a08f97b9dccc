#pragma once
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/display/Texture.h"

namespace platform {

// The GPU side of a root texture. Uploads lazily on first use by the renderer, re-uploads when
// the pixels changed, and lets go of the GPU copy when the renderer goes away (the kept pixels
// bring it back on the next renderer).
//
// A picture wider or taller than MAX_SINGLE lives on the GPU as a grid of tiles of TILE_SIZE:
// creating one huge texture costs more than a frame, tiles can be made a few per frame.
class TextureData {
public:
    static constexpr int MAX_SINGLE = 1024;
    static constexpr int TILE_SIZE = 512;

    // One GPU texture of the grid; `rect` is where it sits in the root's pixels.
    struct Tile {
        SDL_Texture* texture = nullptr;
        SDL_Rect rect{0, 0, 0, 0};
        bool dirty = true;
        bool failed = false;  // the renderer would not make it: not tried again on this renderer
        bool opaque = false;  // every pixel of the tile is opaque (as last uploaded)
        uint64_t version = 0;  // changes whenever its pixels do (draw lists compare it)
    };

    TextureData(BitmapDataPtr pixels, bool keepPixels);
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    const BitmapDataPtr& pixels() const { return pixels_; }
    void markDirty();
    // Its pixels are changed in place after it was made (a render texture): nothing may read them
    // off the main thread.
    void willChangeInPlace() { changes_ = true; }
    bool changesInPlace() const { return changes_; }
    bool tiled() const { return tiles_.size() > 1; }
    int tileCount() const { return static_cast<int>(tiles_.size()); }

    // The texture on `renderer` of an untiled picture, uploaded if needed; null without pixels,
    // on failure, or for a tiled picture (use tiles()).
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);
    // Every tile on `renderer`, the missing ones uploaded now. A tile that could not be made keeps
    // a null texture (draws skip it).
    const std::vector<Tile>& tiles(SDL_Renderer* renderer);
    // Uploads at most `maxTiles` of the tiles still missing on `renderer`; returns how many are
    // still to do (0: all on the GPU, or nothing more can be done).
    int uploadSome(SDL_Renderer* renderer, int maxTiles);
    // Bytes the next tile upload moves (0 when nothing is left).
    std::size_t nextUploadBytes(SDL_Renderer* renderer) const;
    // Where to draw `region` (root pixels) from as one piece: the only texture of an untiled
    // picture, the tile holding the region, or else a texture made for that region alone (when
    // it is at most a tile big and the pixels are kept). Null: draw it tile by tile.
    const Tile* regionTile(SDL_Renderer* renderer, const SDL_Rect& region);
    // Makes the texture for a region across tiles ahead of its first draw (the asset manager
    // does this while loading); false when there is nothing to make.
    bool prepareRegion(SDL_Renderer* renderer, const SDL_Rect& region);
    // Replaces the whole picture with `src` (same size), updating the GPU copy in place.
    // False when the size differs.
    bool replacePixels(const BitmapData& src);

    // The renderer textures are made on (null: none yet); set by the app. Opaque pictures are
    // kept in `opaqueFormat` when it is not 0 (the window's own format, which a software
    // renderer copies without converting each pixel).
    static void setRenderer(SDL_Renderer* renderer, Uint32 opaqueFormat = 0);
    static SDL_Renderer* renderer();
    static Uint32 opaqueFormat();
    // GPU work happens on the thread that made the renderer only.
    static bool onMainThread();
    // Frees every GPU copy; called before the renderer is destroyed.
    static void releaseAll();
    // Frees GPU copies whose owners died on another thread (main thread, once a frame).
    static void collectGarbage();
    // A number never handed out before, for a new content of a GPU texture.
    static uint64_t nextVersion();
    // Every texture the platform makes is made here, and every picture put on one is put here,
    // so that what a frame did can be told: a texture costs the software renderer its pixels'
    // worth of new memory at once, and putting pixels on it a copy of each.
    static SDL_Texture* makeTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
    // Puts pixels laid out `pitch` bytes a row on `rect` of the texture; false when it failed.
    static bool putPixels(SDL_Texture* texture, const SDL_Rect& rect, const void* pixels, int pitch);
    struct Made {
        uint64_t textures = 0, pixels = 0;  // made
        uint64_t pixelsPut = 0;
    };
    // Done so far by this process.
    static Made made();

private:
    void releaseGpu();
    void adopt(SDL_Renderer* renderer);
    bool uploadTile(Tile& t);
    bool crossesTiles(const SDL_Rect& region) const;
    Tile* findRegion(const SDL_Rect& region);
    int missing() const;
    void dropPixelsIfDone();
    BitmapDataPtr pixels_;
    bool keep_;
    int w_, h_;
    std::vector<Tile> tiles_;
    // Textures of single regions that cross tile borders, so they draw exactly as from one
    // texture (a scaled or turned draw of pieces would sample differently at the seams).
    std::vector<Tile> regions_;
    static constexpr std::size_t MAX_REGIONS = 128;
    SDL_Renderer* owner_ = nullptr;
    bool ready_ = false;  // every tile on owner_ and clean (a cached scan)
    bool changes_ = false;
};

// A texture the renderer draws into: the kept picture of a cached container. Like every GPU copy
// it goes when its renderer goes, and its owner draws the picture again.
class TargetTexture {
public:
    TargetTexture();
    ~TargetTexture();
    TargetTexture(const TargetTexture&) = delete;
    TargetTexture& operator=(const TargetTexture&) = delete;

    // The texture of size w x h in `format` on `renderer`, made when missing or different; null
    // when the renderer cannot make one. `made` tells that its content is gone.
    SDL_Texture* get(SDL_Renderer* renderer, int w, int h, Uint32 format, bool& made);
    // As get, but any texture at least w x h does (the picture lies at its top left), the one
    // handed back last among them: a zoom's every new size would otherwise make a texture of
    // millions of pixels, which costs more than a frame.
    SDL_Texture* getAtLeast(SDL_Renderer* renderer, int w, int h, Uint32 format, bool& made);
    // Keeps the texture for the next getAtLeast of another picture (the owner goes).
    void handBack();
    SDL_Texture* texture() const { return texture_; }
    // Its content changes with every drawing into it.
    uint64_t version() const { return version_; }
    void touch();
    void release();

private:
    friend class TextureData;  // lets go of it with the renderer
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    int w_ = 0, h_ = 0;
    Uint32 format_ = 0;
    uint64_t version_ = 0;
};

// A picture kept whole at a zoom's scale on the software renderer, as a grid of tiles of one size
// in the opaque format. A texture of millions of pixels costs that renderer more than a frame to
// make (all of its memory is new), so the tiles come from a pool that makes them ahead, a few in
// each frame, for the largest picture each holder said it will keep.
class PictureTiles {
public:
    static constexpr int TILE_WIDTH = 1024, TILE_HEIGHT = 64;
    static constexpr int tilesFor(int w, int h) {
        return ((w + TILE_WIDTH - 1) / TILE_WIDTH) * ((h + TILE_HEIGHT - 1) / TILE_HEIGHT);
    }

    PictureTiles();
    ~PictureTiles();  // its tiles go back to the pool
    PictureTiles(const PictureTiles&) = delete;
    PictureTiles& operator=(const PictureTiles&) = delete;

    // Lays tiles out for a w x h picture on the renderer, taking those it lacks from the pool, and
    // with `makeMissing` making those the pool lacks. False, with the last layout kept, when there
    // are too few yet: the pool makes more in the frames to come.
    bool layOut(int w, int h, bool makeMissing);
    // Where each tile of the picture laid out lies in it; empty before the first layout. A tile
    // laid out is dirty until its pixels of the new picture are put on it.
    const std::vector<TextureData::Tile>& tiles() const { return laidOut_; }
    std::vector<TextureData::Tile>& tiles() { return laidOut_; }
    // The largest picture it is to hold: the pool makes room for it ahead.
    void reserve(int w, int h);
    // Tiles it will still take for that.
    int lacking() const { return std::max(0, reserved_ - static_cast<int>(held_.size())); }
    // Gives every tile back to the pool.
    void release();

    // Makes at most `maxTiles` of the tiles the holders are still to take, and lets go of those in
    // the pool that none of them will (once one says what it needs).
    static void makeAhead(int maxTiles);
    // How many tiles the holders still want that the pool does not have.
    static int wanted();

private:
    friend class TextureData;  // lets go of them with the renderer
    std::vector<SDL_Texture*> held_;  // those laid out first
    std::vector<TextureData::Tile> laidOut_;
    int reserved_ = 0;  // tiles
};

}  // namespace platform
