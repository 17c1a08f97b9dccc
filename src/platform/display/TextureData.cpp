/*
 * Keeps the GPU copies of pictures as tiles, makes them from the pixels when they are first needed
 * and updates them when the pixels change. One registry behind a mutex knows every live holder of
 * textures, so releaseAll can drop all GPU copies when the renderer goes, and textures let go on
 * another thread wait there for collectGarbage on the main thread. setRenderer comes first, as it
 * names both the renderer and the main thread. Two further holders reuse textures that are drawn
 * into: TargetTexture with one shared spare, PictureTiles with a pool of equal tiles.
 */
#include "platform/display/TextureData.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace platform {
namespace {

// The mutex guards every field and is not recursive: code that holds it must not call renderer(),
// opaqueFormat(), onMainThread() or anything else that locks it.
struct Registry {
    std::mutex mutex;
    std::unordered_set<TextureData*> live;
    std::unordered_set<TargetTexture*> targets;
    std::unordered_set<PictureTiles*> tiled;
    std::vector<SDL_Texture*> freeTiles;  // made ahead or given back, on the renderer below
    int mostReserved = 0;  // the largest room one holder asked for
    bool tilesFailed = false;  // the renderer would not make a tile: none is made ahead on it
    std::vector<SDL_Texture*> orphans;  // GPU copies freed later on the main thread
    SDL_Renderer* renderer = nullptr;
    Uint32 opaqueFormat = 0;
    std::thread::id mainThread = std::this_thread::get_id();
};
// Never destroyed: textures held by other statics may die after it at exit.
Registry& reg() {
    // Made on first use, so statics elsewhere can register before this file's own are set up.
    static Registry* r = new Registry;
    return *r;
}

// Whether every pixel of a block is opaque; stops at the first that is not.
bool opaqueBlock(const uint32_t* first, int w, int h, int stride) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = first + static_cast<std::size_t>(y) * stride;
        // The AND over a row keeps 0xFF on top only when each alpha is 0xFF; a single 0xFE leaves
        // 0xFE. That costs one test per row instead of one per pixel.
        uint32_t all = 0xFF000000u;
        for (int x = 0; x < w; ++x) all &= row[x];
        if (all != 0xFF000000u) return false;
    }
    return true;
}

}  // namespace

// Only plans the tiles and makes no texture, so a picture can be created on any thread. An empty
// picture gets no tiles.
TextureData::TextureData(BitmapDataPtr pixels, bool keepPixels)
    : pixels_(std::move(pixels)), keep_(keepPixels), w_(pixels_ ? pixels_->width() : 0), h_(pixels_ ? pixels_->height() : 0) {
    if (w_ > 0 && h_ > 0) {
        if (w_ <= MAX_SINGLE && h_ <= MAX_SINGLE) {
            tiles_.push_back(Tile{nullptr, SDL_Rect{0, 0, w_, h_}});
        } else {
            // Row by row from the left, an order regionTile relies on to compute an index. The
            // last column and row are cut to the picture: a width of TILE_SIZE + 10 gives columns
            // of TILE_SIZE and 10.
            for (int y = 0; y < h_; y += TILE_SIZE)
                for (int x = 0; x < w_; x += TILE_SIZE)
                    tiles_.push_back(Tile{nullptr, SDL_Rect{x, y, std::min(TILE_SIZE, w_ - x), std::min(TILE_SIZE, h_ - y)}});
        }
    }
    // Registered last, so releaseAll never meets an object whose tiles are still being planned.
    std::lock_guard lock(reg().mutex);
    reg().live.insert(this);
}

TextureData::~TextureData() {
    std::lock_guard lock(reg().mutex);
    reg().live.erase(this);
    // SDL textures belong to the renderer's thread, so on any other thread they are queued instead
    // of destroyed.
    const bool main = std::this_thread::get_id() == reg().mainThread;
    for (auto* list : {&tiles_, &regions_})
        for (Tile& t : *list) {
            if (!t.texture) continue;
            if (main) SDL_DestroyTexture(t.texture);
            else reg().orphans.push_back(t.texture);
        }
}

// The textures stay and are refilled at the next use. Clearing ready_ is what makes tiles() and
// uploadSome look at them again.
void TextureData::markDirty() {
    changes_ = true;
    for (Tile& t : tiles_) t.dirty = true;
    for (Tile& t : regions_) t.dirty = true;
    ready_ = false;
}

// The tile plan depends on the picture's size alone and survives; the extra regions are dropped
// and made again on demand. Clearing failed gives each tile another try on the next renderer.
// Textures are destroyed directly, so this belongs on the main thread.
void TextureData::releaseGpu() {
    for (Tile& t : tiles_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
        t.dirty = true;
        t.failed = false;
    }
    for (Tile& t : regions_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    regions_.clear();
    owner_ = nullptr;
    ready_ = false;
}

// A texture can only be drawn by the renderer that made it, so a change of renderer throws the old
// ones away first.
void TextureData::adopt(SDL_Renderer* renderer) {
    if (owner_ == renderer) return;
    releaseGpu();
    owner_ = renderer;
}

// Makes and fills one tile as far as needed. False means there is no texture to draw; a failed
// tile answers at once, so a renderer that refused it is not asked again each frame. The renderer
// has to be adopted before, as owner_ makes the texture.
bool TextureData::uploadTile(Tile& t) {
    if (t.failed) return false;
    const Uint32 opaqueFmt = opaqueFormat();
    if (pixels_ && (t.dirty || !t.texture)) {
        const bool opaque =
            opaqueBlock(pixels_->pixels().data() + static_cast<std::size_t>(t.rect.y) * w_ + t.rect.x, t.rect.w, t.rect.h, w_);
        // A picture that gained or lost transparency needs a texture of the other format.
        if (t.texture && opaque != t.opaque && opaqueFmt) {
            SDL_DestroyTexture(t.texture);
            t.texture = nullptr;
        }
        t.opaque = opaque;
    }
    if (!t.texture) {
        if (!pixels_) return false;  // the pixels were let go: nothing to make it from
        // The opaque format is used only where setRenderer was given one; 0 means there is none
        // and everything is ARGB.
        const Uint32 format = t.opaque && opaqueFmt ? opaqueFmt : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        t.texture = makeTexture(owner_, format, SDL_TEXTUREACCESS_STATIC, t.rect.w, t.rect.h);
        if (!t.texture) {
            t.failed = true;
            return false;
        }
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        // A new texture has no content yet, so it is sent through the fill step below.
        t.dirty = true;
        t.version = nextVersion();
    }
    // Without pixels there is nothing newer to put, so an existing texture just loses its mark and
    // stays as it is.
    if (t.dirty) {
        if (pixels_) {
            const uint32_t* first = pixels_->pixels().data() + static_cast<std::size_t>(t.rect.y) * w_ + t.rect.x;
            putPixels(t.texture, SDL_Rect{0, 0, t.rect.w, t.rect.h}, first, w_ * 4);
            t.version = nextVersion();
        }
        t.dirty = false;
    }
    return true;
}

bool TextureData::crossesTiles(const SDL_Rect& region) const {
    if (!tiled()) return false;
    // The - 1 gives the last pixel inside the region: from 0 with width TILE_SIZE it is still in
    // tile 0. Integer division rounds toward zero, so callers check for negative positions
    // separately.
    return region.x / TILE_SIZE != (region.x + region.w - 1) / TILE_SIZE ||
           region.y / TILE_SIZE != (region.y + region.h - 1) / TILE_SIZE;
}

// The result points into regions_ and is no longer valid once a region is added or the list is
// cleared.
TextureData::Tile* TextureData::findRegion(const SDL_Rect& region) {
    for (Tile& t : regions_)
        if (t.rect.x == region.x && t.rect.y == region.y && t.rect.w == region.w && t.rect.h == region.h) return &t;
    return nullptr;
}

// Gives one texture that holds the whole region: the only tile, the grid tile it lies in, or a
// separate one made for a region that crosses tiles. The caller must take the tile's rect.x and
// rect.y off its coordinates. When the pixels are not kept, a crossing region has to be prepared
// before the last tile goes up, because tiles() then drops the pixels it would be made from.
const TextureData::Tile* TextureData::regionTile(SDL_Renderer* renderer, const SDL_Rect& region) {
    const std::vector<Tile>& all = tiles(renderer);
    if (all.empty()) return nullptr;
    if (!tiled()) return &all.front();
    if (region.w <= 0 || region.h <= 0 || region.x < 0 || region.y < 0 || region.x + region.w > w_ ||
        region.y + region.h > h_)
        return nullptr;
    if (!crossesTiles(region)) {
        // Rounded up so a partly filled last column counts. With 2.5 tiles across there are 3
        // columns, and a region in row 1, column 1 is tile 4.
        const int cols = (w_ + TILE_SIZE - 1) / TILE_SIZE;
        return &all[static_cast<std::size_t>((region.y / TILE_SIZE) * cols + region.x / TILE_SIZE)];
    }
    Tile* t = findRegion(region);
    if (!t && !prepareRegion(renderer, region)) return nullptr;
    // Looked up again because prepareRegion may have moved the list while adding to it.
    t = findRegion(region);
    if (!t || t->failed || !t->texture) return nullptr;
    if (t->dirty && !uploadTile(*t)) return nullptr;
    return t;
}

// True only when this call uploaded something. A region that is already up to date gives false as
// well, so false does not mean that it is missing.
bool TextureData::prepareRegion(SDL_Renderer* renderer, const SDL_Rect& region) {
    if (owner_ != renderer) adopt(renderer);
    if (!crossesTiles(region) || region.w > TILE_SIZE || region.h > TILE_SIZE || region.x < 0 || region.y < 0 ||
        region.x + region.w > w_ || region.y + region.h > h_)
        return false;
    if (Tile* t = findRegion(region)) return t->dirty && !t->failed && uploadTile(*t);
    // New regions need the pixels, and the cap bounds both the memory used and the linear search
    // in findRegion.
    if (!pixels_ || regions_.size() >= MAX_REGIONS) return false;
    // The entry stays even if its upload fails; its failed mark then keeps later calls from trying
    // again.
    regions_.push_back(Tile{nullptr, region});
    return uploadTile(regions_.back());
}

// Counts only tiles that an upload can still help: those that failed, or have neither texture nor
// pixels, would keep the count above 0 for good.
int TextureData::missing() const {
    int n = 0;
    for (const Tile& t : tiles_)
        if (!t.failed && (t.dirty || !t.texture) && (t.texture || pixels_)) ++n;
    return n;
}

// A single tile without an up-to-date texture, a failed one included, keeps the pixels of the
// whole picture.
void TextureData::dropPixelsIfDone() {
    if (keep_ || !pixels_) return;
    for (const Tile& t : tiles_)
        if (!t.texture || t.dirty) return;
    pixels_.reset();
}

// Uploads all that is outstanding at once; uploadSome spreads the same work over several calls.
// With ready_ set it costs nothing more.
const std::vector<TextureData::Tile>& TextureData::tiles(SDL_Renderer* renderer) {
    if (owner_ != renderer) adopt(renderer);
    if (!ready_) {
        for (Tile& t : tiles_)
            if (t.dirty || !t.texture) uploadTile(t);
        dropPixelsIfDone();
        ready_ = true;  // what could not be made now is not tried again until the pixels change
    }
    return tiles_;
}

// Only a picture of one tile has a single texture to give. For a larger one the tiles are uploaded
// all the same and null tells the caller to draw them one by one.
SDL_Texture* TextureData::sdlTexture(SDL_Renderer* renderer) {
    if (tiles_.size() != 1) {
        if (tiled()) tiles(renderer);
        return nullptr;
    }
    return tiles(renderer).front().texture;
}

// Gives the number of tiles still to do. Five tiles at two per call return 3, 1 and 0. Only at 0
// are the pixels let go.
int TextureData::uploadSome(SDL_Renderer* renderer, int maxTiles) {
    if (owner_ != renderer) adopt(renderer);
    if (ready_) return 0;
    for (Tile& t : tiles_) {
        if (maxTiles <= 0) break;
        // A tile with nothing to do does not use up the allowance; a failed attempt does.
        if (t.failed || !(t.dirty || !t.texture) || !(t.texture || pixels_)) continue;
        uploadTile(t);
        --maxTiles;
    }
    const int left = missing();
    if (left == 0) {
        dropPixelsIfDone();
        ready_ = true;
    }
    return left;
}

// The size of the tile uploadSome would send next, at 4 bytes a pixel: 100 by 50 is 20000. Under
// another renderer each tile counts as missing, because adopting it would release them all.
std::size_t TextureData::nextUploadBytes(SDL_Renderer* renderer) const {
    if (owner_ == renderer && ready_) return 0;
    for (const Tile& t : tiles_) {
        if (owner_ == renderer && (t.failed || !(t.dirty || !t.texture) || !(t.texture || pixels_))) continue;
        return static_cast<std::size_t>(t.rect.w) * static_cast<std::size_t>(t.rect.h) * 4;
    }
    return 0;
}

// Takes new content of the same size. It goes straight to the textures when this is the main
// thread and the present renderer owns them, otherwise it waits for the next upload.
bool TextureData::replacePixels(const BitmapData& src) {
    changes_ = true;
    // The tiles are planned for one size, so another size is refused and the caller needs a new
    // object.
    if (src.width() != w_ || src.height() != h_) return false;
    if (w_ == 0 || h_ == 0) return true;
    const bool onGpu = owner_ && owner_ == renderer() && onMainThread();
    // Pixels still in memory are kept in step with the GPU, so a later upload doesn't bring back
    // the old picture.
    if (pixels_) {
        std::copy(src.pixels().begin(), src.pixels().end(), pixels_->pixels().begin());
    } else if (!onGpu) {
        pixels_ = std::make_shared<BitmapData>(src);  // kept until the next upload
    }
    // Uploads a tile's part now, or marks it for the next upload; true when it went up.
    const Uint32 opaqueFmt = opaqueFormat();
    auto update = [&](Tile& t) {
        const uint32_t* block = src.pixels().data() + static_cast<std::size_t>(t.rect.y) * w_ + t.rect.x;
        const bool opaque = opaqueBlock(block, t.rect.w, t.rect.h, w_);
        if (t.texture && opaque != t.opaque && opaqueFmt && onGpu) {
            SDL_DestroyTexture(t.texture);  // made again in the other format at the next upload
            t.texture = nullptr;
        }
        t.opaque = opaque;
        // Done only if there is a texture that can be written now; otherwise the tile waits for
        // the next upload.
        t.dirty = !(onGpu && t.texture);
        if (t.dirty) return false;
        putPixels(t.texture, SDL_Rect{0, 0, t.rect.w, t.rect.h}, block, w_ * 4);
        t.version = nextVersion();
        return true;
    };
    bool allUpdated = onGpu;
    // update stands first so that && can't skip it: every tile is updated even after one has
    // failed to go up.
    for (Tile& t : tiles_) allUpdated = update(t) && allUpdated;
    // Their results don't touch ready_, because regionTile checks each region's dirty mark itself.
    for (Tile& t : regions_) update(t);
    if (!allUpdated) ready_ = false;
    return true;
}

// Call it on the thread that draws, since that thread becomes the main one. A null renderer also
// clears the opaque format, which stops PictureTiles from laying out. Existing textures are not
// released here.
void TextureData::setRenderer(SDL_Renderer* renderer, Uint32 opaqueFormat) {
    std::lock_guard lock(reg().mutex);
    reg().renderer = renderer;
    reg().opaqueFormat = renderer ? opaqueFormat : 0;
    reg().mainThread = std::this_thread::get_id();
}

Uint32 TextureData::opaqueFormat() {
    std::lock_guard lock(reg().mutex);
    return reg().opaqueFormat;
}

SDL_Renderer* TextureData::renderer() {
    std::lock_guard lock(reg().mutex);
    return reg().renderer;
}

bool TextureData::onMainThread() {
    std::lock_guard lock(reg().mutex);
    return std::this_thread::get_id() == reg().mainThread;
}

// Has to run while the old renderer still exists, because SDL destroys a renderer's textures along
// with it. Holders stay registered and make their textures again at the next use.
void TextureData::releaseAll() {
    // Comes before the lock because it takes the same mutex.
    collectGarbage();
    std::lock_guard lock(reg().mutex);
    for (TextureData* d : reg().live) d->releaseGpu();
    for (TargetTexture* t : reg().targets) {
        if (t->texture_) SDL_DestroyTexture(t->texture_);
        t->texture_ = nullptr;
        t->owner_ = nullptr;
    }
    for (PictureTiles* p : reg().tiled) {
        // PictureTiles::release() would lock again and hand the tiles to the pool, so they are
        // destroyed here directly. What each holder reserved is left as it is.
        for (SDL_Texture* t : p->held_) SDL_DestroyTexture(t);
        p->held_.clear();
        p->laidOut_.clear();
    }
    for (SDL_Texture* t : reg().freeTiles) SDL_DestroyTexture(t);
    reg().freeTiles.clear();
    reg().mostReserved = 0;
    // A failure counts only for the renderer that caused it.
    reg().tilesFailed = false;
}

// Numbers are unique across all textures and threads, so equal versions mean the same content even
// after a texture was replaced. 0 is never given out.
uint64_t TextureData::nextVersion() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

namespace {
// Running totals that only grow; the difference between two calls of made() measures the work in
// between.
std::atomic<uint64_t> texturesMade{0}, pixelsMade{0}, pixelsPut{0};
}  // namespace

SDL_Texture* TextureData::makeTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, format, access, w, h);
    if (t) {
        ++texturesMade;
        pixelsMade += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    }
    return t;
}

// rect is a place in the texture, while pitch is the byte length of a source row. Passing the
// picture's w_ * 4 lets a tile be read out of a wider picture.
bool TextureData::putPixels(SDL_Texture* texture, const SDL_Rect& rect, const void* pixels, int pitch) {
    pixelsPut += static_cast<uint64_t>(rect.w) * static_cast<uint64_t>(rect.h);
    return SDL_UpdateTexture(texture, &rect, pixels, pitch) == 0;
}

TextureData::Made TextureData::made() { return Made{texturesMade.load(), pixelsMade.load(), pixelsPut.load()}; }

void TextureData::collectGarbage() {
    std::vector<SDL_Texture*> dead;
    {
        std::lock_guard lock(reg().mutex);
        if (reg().orphans.empty()) return;
        // The list is swapped out under the lock and destroyed after it, so other threads don't
        // wait for SDL.
        dead.swap(reg().orphans);
    }
    for (SDL_Texture* t : dead) SDL_DestroyTexture(t);
}

// ---- TargetTexture -----------------------------------------------------------------------------

TargetTexture::TargetTexture() {
    std::lock_guard lock(reg().mutex);
    reg().targets.insert(this);
}

TargetTexture::~TargetTexture() {
    std::lock_guard lock(reg().mutex);
    reg().targets.erase(this);
    if (!texture_) return;
    if (std::this_thread::get_id() == reg().mainThread) SDL_DestroyTexture(texture_);
    else reg().orphans.push_back(texture_);
}

// For a caller that drew into the texture, so that whoever compares versions sees the change.
void TargetTexture::touch() { version_ = TextureData::nextVersion(); }

// Gives a texture of exactly this size and format. When made is true its content is undefined and
// has to be drawn in full.
SDL_Texture* TargetTexture::get(SDL_Renderer* renderer, int w, int h, Uint32 format, bool& made) {
    made = false;
    if (texture_ && owner_ == renderer && w_ == w && h_ == h && format_ == format) return texture_;
    // The old texture goes first, so the two are never in memory together. If the new one can't be
    // made, the holder is left empty.
    release();
    texture_ = TextureData::makeTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture_) return nullptr;
    owner_ = renderer;
    w_ = w;
    h_ = h;
    format_ = format;
    version_ = TextureData::nextVersion();
    made = true;
    return texture_;
}

namespace {
// The texture of a kept picture whose owner went, for the next one.
TargetTexture& spareTarget() {
    static TargetTexture* spare = new TargetTexture;  // never destroyed: released with the renderer
    return *spare;
}
}  // namespace

// Tries its own texture, then the spare, then a new one. The result can be larger than asked, so
// the caller may use only the w by h part of it.
SDL_Texture* TargetTexture::getAtLeast(SDL_Renderer* renderer, int w, int h, Uint32 format, bool& made) {
    made = false;
    auto fits = [&](const TargetTexture& t) {
        return t.texture_ && t.owner_ == renderer && t.w_ >= w && t.h_ >= h && t.format_ == format;
    };
    if (fits(*this)) return texture_;
    TargetTexture& spare = spareTarget();
    if (this != &spare && fits(spare)) {
        // With its own texture released, the swaps below leave the spare empty, so no texture has
        // two owners.
        release();
        std::swap(texture_, spare.texture_);
        std::swap(owner_, spare.owner_);
        std::swap(w_, spare.w_);
        std::swap(h_, spare.h_);
        std::swap(format_, spare.format_);
        version_ = TextureData::nextVersion();
        // The texture still shows its former owner's picture, so it is reported as new and must be
        // redrawn.
        made = true;
        return texture_;
    }
    return get(renderer, w, h, format, made);
}

// Gives the texture to the shared spare if it covers more area than the one there. If not, or off
// the main thread, the holder simply keeps it.
void TargetTexture::handBack() {
    TargetTexture& spare = spareTarget();
    if (!texture_ || this == &spare || !TextureData::onMainThread()) return;
    // The areas are multiplied as long long, so large sizes don't overflow int.
    if (spare.texture_ && static_cast<long long>(spare.w_) * spare.h_ >= static_cast<long long>(w_) * h_) return;
    spare.release();
    std::swap(texture_, spare.texture_);
    std::swap(owner_, spare.owner_);
    spare.w_ = w_;
    spare.h_ = h_;
    spare.format_ = format_;
}

// Destroys directly and so needs the main thread; the destructor deals with the others. The old
// size stays in the fields, which is harmless because each lookup checks texture_ first.
void TargetTexture::release() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    owner_ = nullptr;
}

// ---- PictureTiles ------------------------------------------------------------------------------

PictureTiles::PictureTiles() {
    std::lock_guard lock(reg().mutex);
    reg().tiled.insert(this);
}

PictureTiles::~PictureTiles() {
    // Runs before the lock, since it takes the mutex itself.
    release();
    std::lock_guard lock(reg().mutex);
    reg().tiled.erase(this);
}

// On the main thread the tiles go back to the pool for the next holder; elsewhere they are queued
// to be destroyed. laidOut_ goes too, because its entries point at those textures.
void PictureTiles::release() {
    laidOut_.clear();
    if (held_.empty()) return;
    std::lock_guard lock(reg().mutex);
    const bool main = std::this_thread::get_id() == reg().mainThread;
    auto& to = main ? reg().freeTiles : reg().orphans;
    to.insert(to.end(), held_.begin(), held_.end());
    held_.clear();
}

// A reservation never shrinks for a smaller picture. The registry remembers the largest one, which
// makeAhead falls back on.
void PictureTiles::reserve(int w, int h) {
    reserved_ = std::max(reserved_, tilesFor(w, h));
    std::lock_guard lock(reg().mutex);
    reg().mostReserved = std::max(reg().mostReserved, reserved_);
}

// Covers w by h pixels with tiles of equal size from the pool, making new ones only with
// makeMissing. On false the tiles taken so far stay held, so a later call carries on from there.
bool PictureTiles::layOut(int w, int h, bool makeMissing) {
    SDL_Renderer* r = TextureData::renderer();
    const Uint32 format = TextureData::opaqueFormat();
    if (!r || !format || w <= 0 || h <= 0) return false;
    const int need = tilesFor(w, h);
    reserve(w, h);
    while (static_cast<int>(held_.size()) < need) {
        SDL_Texture* t = nullptr;
        {
            // Locked only for taking one tile, so that no texture is made while other threads wait
            // for the mutex.
            std::lock_guard lock(reg().mutex);
            if (!reg().freeTiles.empty()) {
                t = reg().freeTiles.back();
                reg().freeTiles.pop_back();
            }
        }
        if (!t && makeMissing) t = TextureData::makeTexture(r, format, SDL_TEXTUREACCESS_TARGET, TILE_WIDTH, TILE_HEIGHT);
        if (!t) return false;
        held_.push_back(t);
    }
    laidOut_.clear();
    const uint64_t version = TextureData::nextVersion();
    std::size_t next = 0;
    for (int y = 0; y < h; y += TILE_HEIGHT)
        for (int x = 0; x < w; x += TILE_WIDTH) {
            TextureData::Tile t;
            t.texture = held_[next++];
            // A tile at the right or bottom edge uses only part of its full-size texture: a width
            // of 2 * TILE_WIDTH + 10 gives a third column 10 wide.
            t.rect = {x, y, std::min(TILE_WIDTH, w - x), std::min(TILE_HEIGHT, h - y)};
            // The textures may show what an earlier holder drew, so each is marked to be drawn
            // again.
            t.dirty = true;
            t.opaque = true;
            t.version = version;
            laidOut_.push_back(t);
        }
    return true;
}

namespace {
// Tiles the holders will still take, beyond those they hold.
int stillToTake() {
    int n = 0;
    for (const PictureTiles* p : reg().tiled) n += p->lacking();
    return n;
}
}  // namespace

// How many tiles makeAhead still has to make. After a failure it is 0, so a caller that waits for
// it to reach 0 doesn't wait forever.
int PictureTiles::wanted() {
    std::lock_guard lock(reg().mutex);
    if (reg().tilesFailed) return 0;
    return std::max(0, stillToTake() - static_cast<int>(reg().freeTiles.size()));
}

// First cuts the pool down to what is needed, then adds at most maxTiles. With 6 free and 4
// needed, 2 are destroyed and none made; with 1 free, 4 needed and maxTiles 2, 2 are made.
void PictureTiles::makeAhead(int maxTiles) {
    SDL_Renderer* r = TextureData::renderer();
    const Uint32 format = TextureData::opaqueFormat();
    if (!r || !format || !TextureData::onMainThread()) return;
    std::vector<SDL_Texture*> unneeded;
    {
        std::lock_guard lock(reg().mutex);
        bool anyReserved = false;
        for (const PictureTiles* p : reg().tiled) anyReserved = anyReserved || p->reserved_ > 0;
        // Between levels no holder says what it needs: the pool keeps what one of them took.
        const int keep = anyReserved ? stillToTake() : reg().mostReserved;
        auto& pool = reg().freeTiles;
        if (static_cast<int>(pool.size()) > keep) {
            unneeded.assign(pool.begin() + keep, pool.end());
            pool.resize(static_cast<std::size_t>(keep));
        }
        // Worked out after the trimming, so the difference can't be negative.
        maxTiles = reg().tilesFailed ? 0 : std::min(maxTiles, keep - static_cast<int>(pool.size()));
    }
    for (SDL_Texture* t : unneeded) SDL_DestroyTexture(t);
    for (int i = 0; i < maxTiles; ++i) {
        SDL_Texture* t = TextureData::makeTexture(r, format, SDL_TEXTUREACCESS_TARGET, TILE_WIDTH, TILE_HEIGHT);
        std::lock_guard lock(reg().mutex);
        if (!t) {
            // Stays set until releaseAll, so a renderer that is out of room is not asked again on
            // each call.
            reg().tilesFailed = true;
            return;
        }
        reg().freeTiles.push_back(t);
    }
}

}  // namespace platform
