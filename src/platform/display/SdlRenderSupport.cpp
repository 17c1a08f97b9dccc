#include "platform/display/SdlRenderSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/display/PictureJob.h"
#include "platform/display/TextureData.h"

namespace platform {
namespace {

SdlRenderSupport* overlaySupport = nullptr;
// Tiles of a kept picture put up in a frame beside those it shows.
constexpr int TILES_RAISED = 4;
const int QUAD_INDICES[6] = {0, 1, 2, 1, 3, 2};

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Straight-alpha colour for a draw; erase falls back to darkening, which over the opaque stage
// looks the same as taking the colour away.
SDL_Color drawColor(uint32_t rgb, float alpha, BlendMode blend) {
    float r = ((rgb >> 16) & 0xFF) / 255.0f, g = ((rgb >> 8) & 0xFF) / 255.0f, b = (rgb & 0xFF) / 255.0f;
    if (blend == BlendMode::ERASE) r = g = b = 0;
    if (blend == BlendMode::NONE) return {byte(r * alpha), byte(g * alpha), byte(b * alpha), 255};
    return {byte(r), byte(g), byte(b), byte(alpha)};
}

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::NONE: return SDL_BLENDMODE_NONE;
        case BlendMode::ADD: return SDL_BLENDMODE_ADD;
        default: return SDL_BLENDMODE_BLEND;
    }
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The pixels an axis-aligned rectangle surely fills: the software renderer cuts its corners to
// whole pixels, the accelerated ones fill the pixels whose centres lie inside; both agree here.
SDL_Rect filledPixels(const SDL_FRect& f) {
    auto lo = [](float v) { return std::max(static_cast<int>(v), static_cast<int>(std::ceil(v - 0.5f))); };
    const int x0 = lo(f.x), y0 = lo(f.y);
    const int x1 = std::min(static_cast<int>(f.x) + static_cast<int>(f.w), static_cast<int>(std::ceil(f.x + f.w - 0.5f)));
    const int y1 = std::min(static_cast<int>(f.y) + static_cast<int>(f.h), static_cast<int>(std::ceil(f.y + f.h - 0.5f)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Whether every tile a copy of `src` reads from is on the GPU and opaque.
bool opaqueTiles(const std::vector<TextureData::Tile>& tiles, const SDL_Rect& src) {
    for (const TextureData::Tile& t : tiles) {
        SDL_Rect piece;
        if (!SDL_IntersectRect(&t.rect, &src, &piece)) continue;
        if (!t.texture || !t.opaque) return false;
    }
    return true;
}

}  // namespace

// What a picture is drawn for: its children as they were at a change stamp, at a place on the
// target, and the frame's look then.
struct DrawnFor {
    uint64_t stamp = 0, generation = 0;
    int count = 0;
    Matrix matrix;
    SDL_Rect area{0, 0, 0, 0};
    bool onBlack = false, inverted = false;
};

// The kept picture of a cached container and what it was drawn for.
class SdlRenderCache : public RenderCache {
public:
    ~SdlRenderCache() override {
        if (whole) picture.handBack();
    }
    TargetTexture picture;
    // A picture kept whole from a job is laid on tiles instead (`tiled`). Its pixels go up a
    // few tiles a frame, those drawn first: moving millions of them would cost a frame its
    // budget. Until then `rising` holds them.
    PictureTiles tiles;
    bool tiled = false;
    std::shared_ptr<PictureJob> rising;
    bool drawn = false;
    int count = 0;        // children from the bottom it shows
    uint64_t stamp = 0;   // the change clock when they were drawn
    Rect bounds;          // theirs, in the container's space
    Matrix matrix;
    SDL_Rect area{0, 0, 0, 0};
    int tw = 0, th = 0;
    bool inverted = false;
    bool onBlack = false;  // drawn as the first thing on a cleared target
    bool opaque = false;
    bool whole = false;    // holds the children whole at the matrix's scale, placed by its translation
    bool changing = false;  // the children changed the frame before
    uint64_t generation = 0;
    // The picture being drawn off the main thread, and what for.
    std::shared_ptr<PictureJob> job;
    DrawnFor jobFor;

    bool hasPicture() const { return tiled ? !tiles.tiles().empty() : picture.texture() != nullptr; }
    // The picture as the pieces it is kept in, each placed where it lies in the picture.
    const std::vector<TextureData::Tile>& pieces() {
        if (tiled) return tiles.tiles();
        single.assign(1, TextureData::Tile{picture.texture(), SDL_Rect{0, 0, area.w, area.h}, false, false, true, picture.version()});
        return single;
    }
    void untile() {
        tiles.release();
        tiled = false;
        rising.reset();
    }

    void adopt(const DrawnFor& d) {
        stamp = d.stamp;
        count = d.count;
        matrix = d.matrix;
        area = d.area;
        onBlack = d.onBlack;
        inverted = d.inverted;
        generation = d.generation;
        drawn = true;
    }
    // What the last frame asked for, kept or not: a picture is made only of what stood still.
    bool seen = false;
    int seenCount = 0;
    uint64_t seenStamp = 0;
    Matrix seenMatrix;
    SDL_Rect seenArea{0, 0, 0, 0};

private:
    std::vector<TextureData::Tile> single;
};

SdlRenderSupport::SdlRenderSupport(SDL_Renderer* renderer) : r_(renderer) {
    SDL_RendererInfo info{};
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (renderer && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide_ = std::min(info.max_texture_width, info.max_texture_height);
}

SdlRenderSupport::~SdlRenderSupport() {
    PictureJob::finishAll();
    for (Solid& s : solids_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
}

void SdlRenderSupport::beginFrame() {
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
    retired_.clear();
    ++frame_;
}

bool SdlRenderSupport::finishInFrame_ = false;

void SdlRenderSupport::finishPicturesInFrame(bool finish) { finishInFrame_ = finish; }

void SdlRenderSupport::noteSource(const TextureData& data, const TextureData::Tile& tile) {
    if (!sources_) return;
    const Uint32 opaqueFormat = TextureData::opaqueFormat();
    sources_->push_back(Source{tile.texture, data.changesInPlace() ? nullptr : data.pixels(), tile.rect,
                               tile.opaque && opaqueFormat ? opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888)});
}

SdlRenderSupport* SdlRenderSupport::overlay() { return overlaySupport; }
void SdlRenderSupport::setOverlay(SdlRenderSupport* s) { overlaySupport = s; }

void SdlRenderSupport::begin(DrawList& list, const Matrix& base, int targetWidth, int targetHeight, bool clear,
                             bool finishPictures) {
    PictureJob::letGoOfFinished();
    finishHere_ = finishPictures || finishInFrame_;
    list_ = &list;
    resetMatrix(base);
    invertDepth_ = 0;
    tw_ = targetWidth;
    th_ = targetHeight;
    originX_ = originY_ = 0;
    clips_.clear();
    clipEmpty_ = false;
    first_ = clear ? FirstDraw::CLEAR : FirstDraw::NONE;
    abandoned_ = false;
    savedDepth_ = 0;
    quickFrame_ = false;
}

void SdlRenderSupport::end() {
    if (first_ == FirstDraw::CLEAR) clearAround(SDL_Rect{0, 0, 0, 0});
    first_ = FirstDraw::NONE;
    clips_.clear();
    clipEmpty_ = false;
    list_ = nullptr;
}

SDL_Rect SdlRenderSupport::currentClip() const { return clips_.empty() ? SDL_Rect{0, 0, tw_, th_} : clips_.back(); }
const SDL_Rect* SdlRenderSupport::clip() const { return clips_.empty() ? nullptr : &clips_.back(); }

bool SdlRenderSupport::beforeDraw(const SDL_Rect* opaque) {
    if (abandoned_) return false;
    if (first_ == FirstDraw::NONE) return true;
    SDL_Rect covered{0, 0, 0, 0};
    if (opaque) {
        const SDL_Rect clip = currentClip();
        if (!SDL_IntersectRect(opaque, &clip, &covered)) covered = SDL_Rect{0, 0, 0, 0};
    }
    const FirstDraw was = first_;
    first_ = FirstDraw::NONE;
    if (was == FirstDraw::CACHE) {
        abandoned_ = !sameRect(covered, SDL_Rect{0, 0, tw_, th_});
        return !abandoned_;
    }
    clearAround(covered);
    return true;
}

void SdlRenderSupport::clearAround(const SDL_Rect& c) {
    const SDL_Color black{0, 0, 0, 255};
    auto band = [&](int x, int y, int w, int h) {
        const SDL_FRect r{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
        list_->fill(r, black, SDL_BLENDMODE_NONE, nullptr);
    };
    if (c.w <= 0 || c.h <= 0) return band(0, 0, tw_, th_);
    if (c.y > 0) band(0, 0, tw_, c.y);
    if (c.y + c.h < th_) band(0, c.y + c.h, tw_, th_ - (c.y + c.h));
    if (c.x > 0) band(0, c.y, c.x, c.h);
    if (c.x + c.w < tw_) band(c.x + c.w, c.y, tw_ - (c.x + c.w), c.h);
}

bool SdlRenderSupport::drawCached(DisplayObjectContainer& container, int count, float alpha) {
    if (alpha < 1 || abandoned_ || count <= 0) return false;
    auto* cache = dynamic_cast<SdlRenderCache*>(container.renderCache());
    if (!cache) {
        auto made = std::make_unique<SdlRenderCache>();
        cache = made.get();
        container.setRenderCache(std::move(made));
    }
    // The children's bounds are worked out again only after they changed.
    const bool unchanged = cache->drawn && cache->count == count && container.childrenUnchangedSince(cache->stamp, count);
    if (!unchanged) cache->bounds = container.childrenBounds(count);
    const Rect& local = cache->bounds;
    if (local.isEmpty()) return false;
    const Matrix m = matrix();
    Point p[4] = {m.transform({local.x, local.y}), m.transform({local.right(), local.y}),
                  m.transform({local.x, local.bottom()}), m.transform({local.right(), local.bottom()})};
    float fx0 = p[0].x, fx1 = p[0].x, fy0 = p[0].y, fy1 = p[0].y;
    for (auto& q : p) {
        fx0 = std::min(fx0, q.x); fx1 = std::max(fx1, q.x);
        fy0 = std::min(fy0, q.y); fy1 = std::max(fy1, q.y);
    }
    // Kept whole, the picture is as large as a copy of it is drawn: at whole pixels, its size cut
    // to whole pixels too.
    const SDL_Rect whole{static_cast<int>(snap(fx0)), static_cast<int>(snap(fy0)), std::max(1, static_cast<int>(fx1 - fx0)),
                         std::max(1, static_cast<int>(fy1 - fy0))};
    if (container.cachesAsPicture() && m.b == 0 && m.c == 0 && keepsWhole(whole))
        return drawWhole(container, *cache, count, m, whole, unchanged);
    cache->whole = false;
    const int x0 = std::max(originX_, static_cast<int>(std::floor(fx0))), y0 = std::max(originY_, static_cast<int>(std::floor(fy0)));
    const int x1 = std::min(originX_ + tw_, static_cast<int>(std::ceil(fx1)));
    const int y1 = std::min(originY_ + th_, static_cast<int>(std::ceil(fy1)));
    if (x1 <= x0 || y1 <= y0) return true;  // nothing of them on the target
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};

    // Nothing drawn yet on a target to be cleared: what the children leave uncovered is black.
    const bool onBlack = first_ == FirstDraw::CLEAR;
    bool current = unchanged && cache->picture.texture() && cache->matrix == m && sameRect(cache->area, area) && cache->tw == tw_ &&
                   cache->th == th_ && cache->inverted == inverted() && cache->onBlack == onBlack &&
                   cache->generation == DisplayObject::redrawGeneration();
    // The picture is made anew only once what it shows stood still since the last frame: while
    // it changes every frame (a pulse beneath a dialog, a pan, a zoom) the children draw as usual,
    // and then only where the frame changed.
    const bool stoodStill = cache->seen && cache->seenCount == count && cache->seenMatrix == m &&
                            sameRect(cache->seenArea, area) && container.childrenUnchangedSince(cache->seenStamp, count);
    noteSeen(*cache, count, m, area);
    if (!current && !stoodStill) return false;
    if (!current && !makePicture(container, *cache, count, m, area, onBlack)) return false;
    return showPicture(*cache, area);
}

bool SdlRenderSupport::keepsWhole(const SDL_Rect& whole) const {
    // Kept whole up to a few screens of pixels; beyond that only the part on the target is kept.
    const long long pixels = static_cast<long long>(whole.w) * whole.h;
    return whole.w > 0 && whole.h > 0 && pixels <= 4LL * tw_ * th_ && whole.w <= maxSide_ && whole.h <= maxSide_;
}

void SdlRenderSupport::noteSeen(SdlRenderCache& cache, int count, const Matrix& m, const SDL_Rect& area) {
    cache.seen = true;
    cache.seenCount = count;
    cache.seenStamp = DisplayObject::changeClock();
    cache.seenMatrix = m;
    cache.seenArea = area;
}

bool SdlRenderSupport::drawWhole(DisplayObjectContainer& container, SdlRenderCache& cache, int count, const Matrix& m,
                                 const SDL_Rect& whole, bool unchanged) {
    reserveTiles(container, cache, whole);
    if (cache.rising) container.setNeedsRedraw();  // the frames to come put up the rest
    const bool onBlack = first_ == FirstDraw::CLEAR;
    const bool current = unchanged && cache.drawn && cache.whole && cache.hasPicture() && cache.matrix.a == m.a &&
                         cache.matrix.d == m.d &&
                         cache.inverted == inverted() && cache.onBlack == onBlack &&
                         cache.generation == DisplayObject::redrawGeneration();
    // Moved since the picture was made: by whole pixels it is the same picture, a copy of which
    // is what the children would draw there.
    const float dx = m.tx - cache.matrix.tx, dy = m.ty - cache.matrix.ty;
    const float rx = std::round(dx), ry = std::round(dy);
    const bool onPixels = std::fabs(dx - rx) < 1e-3f && std::fabs(dy - ry) < 1e-3f;
    const bool moving = !(cache.seenMatrix == m);
    const bool zooming = cache.seen && (cache.seenMatrix.a != m.a || cache.seenMatrix.d != m.d);
    const bool childrenStill = cache.seen && cache.seenCount == count && container.childrenUnchangedSince(cache.seenStamp, count);
    noteSeen(cache, count, m, whole);
    // Off whole pixels the copy is the nearest one while it moves, and drawn exactly once it
    // stops; that next frame is asked for, since nothing else may change then.
    if (current && (onPixels || moving)) {
        if (!onPixels) container.setNeedsRedraw();
        return showPicture(cache, {cache.area.x + static_cast<int>(rx), cache.area.y + static_cast<int>(ry), cache.area.w, cache.area.h});
    }
    if (cache.job) {
        const DrawnFor& f = cache.jobFor;
        const bool fits = f.count == count && container.childrenUnchangedSince(f.stamp, count) && f.matrix.a == m.a &&
                          f.matrix.d == m.d && f.onBlack == onBlack && f.inverted == inverted() &&
                          f.generation == DisplayObject::redrawGeneration();
        const bool waits = finishHere_ || savedDepth_ > 0;
        if (fits && (cache.job->done() || waits)) {
            // Without the tiles for it yet, the frames go on as while it was drawn.
            const Taken taken = takeJob(cache, waits);
            if (taken == Taken::YES) return showPicture(cache, placedNow(cache, m));
            if (taken == Taken::LATER) return drawQuickly(container, cache, count, m);
        } else if (fits) {
            return drawQuickly(container, cache, count, m);
        }
        cache.job.reset();  // what it draws is no longer what shows; it runs out on its own
    }
    if (zooming) return drawQuickly(container, cache, count, m);
    if (!childrenStill) {
        // Changed at once (a find) the scene draws quickly for the frame or two until its new
        // picture; changing every frame (a wiggle) it draws as usual.
        const bool once = !cache.changing && cache.whole && cache.drawn && software_;
        cache.changing = true;
        return once ? drawQuickly(container, cache, count, m) : false;
    }
    cache.changing = false;
    if (auto job = pictureJob(container, count, whole, m, onBlack)) {
        cache.job = std::move(job);
        cache.jobFor = drawnFor(count, m, whole, onBlack);
        if (finishHere_ && takeJob(cache, true) == Taken::YES) return showPicture(cache, whole);
        return drawQuickly(container, cache, count, m);
    }
    cache.whole = true;
    if (!makePicture(container, cache, count, m, whole, onBlack)) return false;
    return showPicture(cache, whole);
}

SDL_Rect SdlRenderSupport::placedNow(const SdlRenderCache& cache, const Matrix& m) {
    const int dx = static_cast<int>(std::round(m.tx - cache.matrix.tx)), dy = static_cast<int>(std::round(m.ty - cache.matrix.ty));
    return {cache.area.x + dx, cache.area.y + dy, cache.area.w, cache.area.h};
}

bool SdlRenderSupport::drawQuickly(DisplayObjectContainer& container, SdlRenderCache& cache, int count, const Matrix& m) {
    // The zoom moves, or its picture is still being drawn: the scene draws quickly, unfiltered
    // and cut to what shows, from the picture of its last zoom while that still shows it, and the
    // next frame is asked for, when the new picture may be ready.
    container.setNeedsRedraw();
    quick_ = quickFrame_ = true;
    const bool onBlack = first_ == FirstDraw::CLEAR;
    const bool fromPicture = cache.whole && cache.drawn && cache.opaque && cache.hasPicture() && cache.count == count &&
                             container.childrenUnchangedSince(cache.stamp, count) && cache.inverted == inverted() &&
                             cache.onBlack == onBlack && cache.generation == DisplayObject::redrawGeneration();
    SDL_Rect src{0, 0, cache.area.w, cache.area.h};
    SDL_FRect dst{0, 0, 0, 0};
    if (fromPicture) {
        const float kx = m.a / cache.matrix.a, ky = m.d / cache.matrix.d;
        dst = {placeX(m.tx + kx * (static_cast<float>(cache.area.x) - cache.matrix.tx)),
               placeY(m.ty + ky * (static_cast<float>(cache.area.y) - cache.matrix.ty)), kx * static_cast<float>(cache.area.w),
               ky * static_cast<float>(cache.area.h)};
    }
    // What shows of the picture goes up first, if it has not yet.
    const bool shows = fromPicture && cutToShown(src, dst);
    if (!fromPicture || (shows && !raise(cache, src, 0))) {
        container.renderChildren(*this, 1.0f, 0, count);
    } else if (shows) {
        const SDL_Rect covered{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
        if (!clipEmpty_ && beforeDraw(&covered))
            copyTiled(nullptr, cache.pieces(), src, dst, SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_NONE, true);
    }
    quick_ = false;
    return true;
}

bool SdlRenderSupport::makePicture(DisplayObjectContainer& container, SdlRenderCache& cache, int count, const Matrix& m,
                                   const SDL_Rect& area, bool onBlack) {
    const Uint32 opaqueFormat = TextureData::opaqueFormat();
    const Uint32 format = opaqueFormat ? opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    bool made = false;
    if (!(cache.whole ? cache.picture.getAtLeast(r_, area.w, area.h, format, made)
                      : cache.picture.get(r_, area.w, area.h, format, made)))
        return false;
    cache.untile();
    const DrawnFor d = drawnFor(count, m, area, onBlack);
    renderIntoCache(container, count, cache.picture, area, m, onBlack);
    cache.adopt(d);
    cache.tw = tw_;
    cache.th = th_;
    cache.opaque = lastCacheOpaque_;
    return true;
}

DrawnFor SdlRenderSupport::drawnFor(int count, const Matrix& m, const SDL_Rect& area, bool onBlack) const {
    // Stamped before drawing: a change made while it draws is taken up by the next picture.
    return DrawnFor{DisplayObject::changeClock(), DisplayObject::redrawGeneration(), count, m, area, onBlack, inverted()};
}

bool SdlRenderSupport::showPicture(SdlRenderCache& cache, const SDL_Rect& placed) {
    if (!cache.opaque) return false;
    const SDL_Rect at{placed.x - originX_, placed.y - originY_, placed.w, placed.h};
    SDL_Rect shown;
    const SDL_Rect target{0, 0, tw_, th_};
    if (!SDL_IntersectRect(&at, &target, &shown)) return true;  // nothing of it on the target
    const SDL_Rect src{shown.x - at.x, shown.y - at.y, shown.w, shown.h};
    if (!raise(cache, src, TILES_RAISED)) return false;
    if (clipEmpty_ || !beforeDraw(&shown)) return true;
    const SDL_FRect dst{static_cast<float>(shown.x), static_cast<float>(shown.y), static_cast<float>(shown.w),
                        static_cast<float>(shown.h)};
    copyTiled(nullptr, cache.pieces(), src, dst, SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_NONE);
    return true;
}

void SdlRenderSupport::renderIntoCache(DisplayObjectContainer& container, int count, TargetTexture& picture,
                                       const SDL_Rect& area, const Matrix& m, bool onBlack) {
    // Recorded into the list of the pass set aside, which waits while the picture is drawn.
    if (savedDepth_ >= static_cast<int>(saved_.size())) saved_.emplace_back();
    DrawList& into = saved_[savedDepth_].own;
    lastCacheOpaque_ = recordPicture(container, count, area, m, onBlack, into, nullptr);
    if (!lastCacheOpaque_) return;
    // Drawn at once: the frame's own list is only run once it is complete.
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    if (SDL_Texture* target = picture.texture(); target && SDL_SetRenderTarget(r_, target) == 0) {
        into.execute(r_);
        picture.touch();
        ++cacheRenders_;
    } else {
        lastCacheOpaque_ = false;
    }
    SDL_SetRenderTarget(r_, previous);
}

bool SdlRenderSupport::recordPicture(DisplayObjectContainer& container, int count, const SDL_Rect& area, const Matrix& m,
                                     bool onBlack, DrawList& into, std::vector<Source>* sources) {
    // The pass under way waits aside while the picture's draws are recorded.
    if (savedDepth_ >= static_cast<int>(saved_.size())) saved_.emplace_back();
    Pass& aside = saved_[savedDepth_++];
    aside.matrices.swap(matrices_);
    aside.clips.swap(clips_);
    aside.tw = tw_;
    aside.th = th_;
    aside.originX = originX_;
    aside.originY = originY_;
    aside.clipEmpty = clipEmpty_;
    aside.first = first_;
    aside.abandoned = abandoned_;
    aside.list = list_;
    aside.sources = sources_;
    into.reset(area.w, area.h);
    list_ = &into;
    sources_ = sources;
    if (sources) sources->clear();

    // The transforms stay those of the stage's target; where the draws land is moved by whole
    // pixels only, so that the picture holds what the children draw on the target.
    matrices_.assign(1, m);
    clips_.clear();
    tw_ = area.w;
    th_ = area.h;
    originX_ = area.x;
    originY_ = area.y;
    clipEmpty_ = false;
    first_ = onBlack ? FirstDraw::CLEAR : FirstDraw::CACHE;
    abandoned_ = false;
    container.renderChildren(*this, 1.0f, 0, count);
    if (first_ == FirstDraw::CLEAR) clearAround(SDL_Rect{0, 0, 0, 0});
    const bool opaque = !abandoned_ && first_ != FirstDraw::CACHE;

    Pass& back = saved_[--savedDepth_];
    list_ = back.list;
    sources_ = back.sources;
    matrices_.swap(back.matrices);
    clips_.swap(back.clips);
    tw_ = back.tw;
    th_ = back.th;
    originX_ = back.originX;
    originY_ = back.originY;
    clipEmpty_ = back.clipEmpty;
    first_ = back.first;
    abandoned_ = back.abandoned;
    return opaque;
}

std::shared_ptr<PictureJob> SdlRenderSupport::pictureJob(DisplayObjectContainer& container, int count, const SDL_Rect& area,
                                                         const Matrix& m, bool onBlack) {
    const Uint32 format = TextureData::opaqueFormat();
    if (!software_ || !format || savedDepth_ > 0) return nullptr;
    if (!recordPicture(container, count, area, m, onBlack, jobList_, &jobSources_)) return nullptr;
    // Every draw must be one the job can do, and every copy must read pixels kept in memory.
    std::vector<PictureJob::Piece> pieces;
    pieces.reserve(jobList_.size());
    std::size_t next = 0;
    for (const DrawList::Command& c : jobList_.commands()) {
        if (!PictureJob::drawable(c, area.w, area.h)) return nullptr;
        PictureJob::Piece piece;
        piece.command = c;
        if (c.kind == DrawList::Kind::COPY) {
            if (next >= jobSources_.size() || jobSources_[next].texture != c.texture || !jobSources_[next].pixels) return nullptr;
            const Source& from = jobSources_[next++];
            piece.from = {from.at.x + c.src.x, from.at.y + c.src.y, c.src.w, c.src.h};
            if (piece.from.x < 0 || piece.from.y < 0 || piece.from.x + piece.from.w > from.pixels->width() ||
                piece.from.y + piece.from.h > from.pixels->height())
                return nullptr;
            piece.pixels = from.pixels;
            piece.format = from.format;
        }
        pieces.push_back(std::move(piece));
    }
    auto job = std::make_shared<PictureJob>(std::move(pieces), area.w, area.h, format);
    PictureJob::keepRunning(job);
    return job;
}

SdlRenderSupport::Taken SdlRenderSupport::takeJob(SdlRenderCache& cache, bool makeTiles) {
    PictureJob& job = *cache.job;
    const int w = job.width(), h = job.height();
    if (!job.finish()) return Taken::FAILED;
    // The tiles hold the last picture until they are laid out for this one.
    if (!cache.tiles.layOut(w, h, makeTiles)) return makeTiles ? Taken::FAILED : Taken::LATER;
    cache.rising = std::move(cache.job);
    // A pass that waits for pictures has the whole of it at once; others what shows first.
    if (makeTiles && !raise(cache, SDL_Rect{0, 0, w, h}, 0)) return Taken::FAILED;
    if (!cache.tiled) {
        // A picture made by the renderer before (see makePicture) is not shown again.
        cache.picture.handBack();
        cache.picture.release();
        cache.tiled = true;
    }
    ++cacheRenders_;
    cache.adopt(cache.jobFor);
    cache.tw = tw_;
    cache.th = th_;
    cache.opaque = cache.whole = true;
    return Taken::YES;
}

bool SdlRenderSupport::raise(SdlRenderCache& cache, const SDL_Rect& within, int more) {
    if (!cache.rising) return true;
    const uint32_t* pixels = cache.rising->pixels().data();
    const int w = cache.rising->width();
    bool left = false;
    for (TextureData::Tile& t : cache.tiles.tiles()) {
        if (!t.dirty) continue;
        if (!SDL_HasIntersection(&t.rect, &within) && more-- <= 0) {
            left = true;
            continue;
        }
        const SDL_Rect part{0, 0, t.rect.w, t.rect.h};
        if (!TextureData::putPixels(t.texture, part, pixels + static_cast<std::size_t>(t.rect.y) * w + t.rect.x, w * 4)) {
            cache.untile();  // the children draw as usual until a new picture
            return false;
        }
        t.dirty = false;
    }
    if (!left) cache.rising.reset();
    return true;
}

void SdlRenderSupport::reserveTiles(const DisplayObjectContainer& container, SdlRenderCache& cache, const SDL_Rect& whole) {
    const float largest = container.largestZoom(), sx = container.scaleX(), sy = container.scaleY();
    if (!software_ || !TextureData::opaqueFormat() || largest <= 0 || sx <= 0 || sy <= 0) return;
    const SDL_Rect most{0, 0, static_cast<int>(std::ceil(static_cast<float>(whole.w) * largest / sx)),
                        static_cast<int>(std::ceil(static_cast<float>(whole.h) * largest / sy))};
    if (keepsWhole(most)) cache.tiles.reserve(most.w, most.h);
}

void SdlRenderSupport::quadCorners(float w, float h, SDL_Vertex* v) const {
    const Matrix& m = matrix();
    Point p[4] = {m.transform({0, 0}), m.transform({w, 0}), m.transform({0, h}), m.transform({w, h})};
    for (int i = 0; i < 4; ++i) v[i].position = {placeX(p[i].x), placeY(p[i].y)};
}

bool SdlRenderSupport::cutToShown(SDL_Rect& src, SDL_FRect& dst) const {
    const SDL_Rect shown = currentClip();
    const float x0 = std::max(dst.x, static_cast<float>(shown.x)), x1 = std::min(dst.x + dst.w, static_cast<float>(shown.x + shown.w));
    const float y0 = std::max(dst.y, static_cast<float>(shown.y)), y1 = std::min(dst.y + dst.h, static_cast<float>(shown.y + shown.h));
    if (x1 <= x0 || y1 <= y0) return false;
    // Whole source pixels covering what shows.
    const float sx = dst.w / static_cast<float>(src.w), sy = dst.h / static_cast<float>(src.h);
    const int u0 = std::max(src.x, src.x + static_cast<int>(std::floor((x0 - dst.x) / sx)));
    const int u1 = std::min(src.x + src.w, src.x + static_cast<int>(std::ceil((x1 - dst.x) / sx)));
    const int v0 = std::max(src.y, src.y + static_cast<int>(std::floor((y0 - dst.y) / sy)));
    const int v1 = std::min(src.y + src.h, src.y + static_cast<int>(std::ceil((y1 - dst.y) / sy)));
    if (u1 <= u0 || v1 <= v0) return false;
    float l = snap(dst.x + static_cast<float>(u0 - src.x) * sx), t = snap(dst.y + static_cast<float>(v0 - src.y) * sy);
    float r = l + static_cast<float>(u1 - u0) * sx, b = t + static_cast<float>(v1 - v0) * sy;
    if (software_) {
        // A scaled copy reaching beyond the target is stretched into a picture of its own first,
        // then copied: the edge pixels, partly shown, are squeezed into the target instead.
        l = std::max(l, 0.0f);
        t = std::max(t, 0.0f);
        r = std::min(r, static_cast<float>(tw_));
        b = std::min(b, static_cast<float>(th_));
        if (r - l < 1 || b - t < 1) return false;
    }
    dst = {l, t, r - l, b - t};
    src = {u0, v0, u1 - u0, v1 - v0};
    return true;
}

void SdlRenderSupport::drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv,
                                   uint32_t tint, float alpha, BlendMode blend) {
    TexturePtr inv;
    drawResolved(drawnTexture(texture, inv), w, h, uv, tint, alpha, blend);
}

void SdlRenderSupport::drawResolved(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                                   float alpha, BlendMode blend) {
    if (clipEmpty_ || w <= 0 || h <= 0 || alpha <= 0) return;
    if (software_ && blend == BlendMode::NONE) {
        // The software renderer modulates every pixel of every copy; a picture drawn darkened
        // (the dim scene under the Magic Lens) draws from a copy darkened once instead.
        const SDL_Color mod = drawColor(tint, alpha, blend);
        if ((mod.r & mod.g & mod.b) != 255) {
            const TexturePtr dark = const_cast<Texture&>(texture).tintedCopy((static_cast<uint32_t>(mod.r) << 16) |
                                                                             (static_cast<uint32_t>(mod.g) << 8) | mod.b);
            if (dark) return drawResolved(*dark, w, h, uv, 0xFFFFFF, 1.0f, blend);
        }
    }
    TextureData* data = texture.data();
    if (!data) return;
    const Rect& reg = texture.region();
    const int rx = static_cast<int>(std::floor(reg.x)), ry = static_cast<int>(std::floor(reg.y));
    const SDL_Rect regionPx{rx, ry, static_cast<int>(std::ceil(reg.right())) - rx, static_cast<int>(std::ceil(reg.bottom())) - ry};
    // The one texture to draw from; null when the region has to be drawn tile by tile.
    const TextureData::Tile* home = data->regionTile(r_, regionPx);
    const std::vector<TextureData::Tile>& tiles = data->tiles(r_);
    if (tiles.empty()) return;
    const bool whole = !data->tiled();
    SDL_Color c = drawColor(tint, alpha, blend);
    const SDL_BlendMode mode = sdlBlend(blend);
    const Matrix& m = matrix();
    bool rectUv = uv[0].x == uv[2].x && uv[1].x == uv[3].x && uv[0].y == uv[1].y && uv[2].y == uv[3].y;
    const bool upright = m.b == 0 && m.c == 0 && rectUv && m.d > 0 && uv[1].x > uv[0].x && uv[2].y > uv[0].y;
    if (software_ && upright && m.a < 0 && !dynamic_cast<const RenderTexture*>(texture.root().get())) {
        // The software renderer draws a mirrored quad triangle by triangle, unfiltered and many
        // times slower than a copy: a picture drawn mirrored draws from a copy mirrored once.
        if (const TexturePtr mirrored = const_cast<Texture&>(texture).mirroredCopy()) {
            const Matrix drawn = m;
            Matrix plain = m;
            plain.a = -m.a;
            plain.tx = m.tx + m.a * w;
            matrices_.back() = plain;
            drawResolved(*mirrored, w, h, {Point{1 - uv[1].x, uv[1].y}, {1 - uv[0].x, uv[0].y}, {1 - uv[3].x, uv[3].y},
                                           {1 - uv[2].x, uv[2].y}},
                         tint, alpha, blend);
            matrices_.back() = drawn;
            return;
        }
    }
    if (upright && m.a > 0) {
        SDL_Rect src{static_cast<int>(std::lround(reg.x + uv[0].x * reg.width)),
                     static_cast<int>(std::lround(reg.y + uv[0].y * reg.height)), 0, 0};
        src.w = static_cast<int>(std::lround(reg.x + uv[1].x * reg.width)) - src.x;
        src.h = static_cast<int>(std::lround(reg.y + uv[2].y * reg.height)) - src.y;
        if (src.w <= 0 || src.h <= 0) return;
        SDL_FRect dst{placeX(m.tx), placeY(m.ty), w * m.a, h * m.d};
        const bool nearest = quick_ && (static_cast<float>(src.w) != dst.w || static_cast<float>(src.h) != dst.h);
        if (nearest && !cutToShown(src, dst)) return;
        // An opaque picture drawn whole replaces what is under it: a copy without blending
        // gives the same pixels for less.
        const bool inHome = home && (whole || contains(home->rect, src));
        const bool opaque = blend == BlendMode::NONE ||
                            (blend == BlendMode::NORMAL && c.a == 255 &&
                             (inHome ? home->texture && home->opaque : opaqueTiles(tiles, src)));
        const SDL_BlendMode copyMode = opaque ? SDL_BLENDMODE_NONE : mode;
        const bool filtered = !nearest && (static_cast<float>(src.w) != dst.w || static_cast<float>(src.h) != dst.h);
        const bool all = uv[0].x == 0 && uv[0].y == 0 && uv[1].x == 1 && uv[2].y == 1;
        if (filtered && atSize_ && software_ && inHome && all &&
            drawStretched(const_cast<Texture&>(texture), dst, c, copyMode, opaque))
            return;
        if (filtered) {
            const SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
            const SDL_Rect shown = currentClip();
            SDL_Rect on;
            if (SDL_IntersectRect(&d, &shown, &on)) ++filteredStretches_;
        }
        if (inHome) {
            if (!home->texture) return;
            // The software renderer puts a copy at its corner and size cut to whole pixels.
            const SDL_Rect filled = software_ ? SDL_Rect{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                                                         static_cast<int>(dst.h)}
                                              : filledPixels(dst);
            if (!beforeDraw(opaque ? &filled : nullptr)) return;
            SDL_Rect local{src.x - home->rect.x, src.y - home->rect.y, src.w, src.h};
            if (!(zoomed_ && all && !nearest && copyAroundHole(const_cast<Texture&>(texture), *home, local, dst, c, copyMode)))
                list_->copy(home->texture, home->version, local, dst, copyMode, c, clip(), nearest);
            noteSource(*data, *home);
            return;
        }
        // The pieces land on whole pixels (see copyTiled).
        const SDL_Rect filled{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
        if (!beforeDraw(opaque ? &filled : nullptr)) return;
        copyTiled(data, tiles, src, dst, c, copyMode);
        return;
    }
    if (!beforeDraw(nullptr)) return;
    SDL_Vertex v[4];
    SDL_FPoint texel[4];
    quadCorners(w, h, v);
    for (int i = 0; i < 4; ++i) {
        v[i].color = c;
        texel[i] = {reg.x + uv[i].x * reg.width, reg.y + uv[i].y * reg.height};
    }
    bool inHome = home != nullptr;
    if (home && !whole)
        for (const SDL_FPoint& t : texel)
            inHome = inHome && t.x >= home->rect.x && t.y >= home->rect.y && t.x <= home->rect.x + home->rect.w &&
                     t.y <= home->rect.y + home->rect.h;
    if (!inHome) return geometryTiled(tiles, v, texel, mode);
    if (!home->texture) return;
    const float ox = static_cast<float>(home->rect.x), oy = static_cast<float>(home->rect.y);
    const float iw = 1.0f / home->rect.w, ih = 1.0f / home->rect.h;
    for (int i = 0; i < 4; ++i) v[i].tex_coord = {(texel[i].x - ox) * iw, (texel[i].y - oy) * ih};
    list_->geometry(home->texture, home->version, v, 4, QUAD_INDICES, 6, mode, clip());
}

void SdlRenderSupport::copyTiled(const TextureData* data, const std::vector<TextureData::Tile>& tiles, const SDL_Rect& src,
                                 const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode, bool nearest) {
    // Across tiles: the renderer places a copy at whole pixels (it truncates the float rectangle),
    // so work out the whole rectangle once and give each piece its share of it. Unscaled, every
    // piece lands exactly where its pixels would have gone; scaled, the pieces still meet.
    const int dx = static_cast<int>(std::floor(dst.x)), dy = static_cast<int>(std::floor(dst.y));
    const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
    if (dw <= 0 || dh <= 0) return;
    auto edgeX = [&](int s) { return dx + static_cast<int>(std::floor(static_cast<double>(s - src.x) * dw / src.w + 0.5)); };
    auto edgeY = [&](int s) { return dy + static_cast<int>(std::floor(static_cast<double>(s - src.y) * dh / src.h + 0.5)); };
    for (const TextureData::Tile& t : tiles) {
        if (!t.texture) continue;
        SDL_Rect piece;
        if (!SDL_IntersectRect(&t.rect, &src, &piece)) continue;
        const int x0 = edgeX(piece.x), x1 = edgeX(piece.x + piece.w);
        const int y0 = edgeY(piece.y), y1 = edgeY(piece.y + piece.h);
        if (x1 <= x0 || y1 <= y0) continue;
        SDL_Rect local{piece.x - t.rect.x, piece.y - t.rect.y, piece.w, piece.h};
        SDL_FRect to{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                     static_cast<float>(y1 - y0)};
        list_->copy(t.texture, t.version, local, to, mode, c, clip(), nearest);
        if (data) noteSource(*data, t);
    }
}

namespace {

// A corner of a piece: target position and texture position (root pixels).
struct ClipVertex {
    float x, y, u, v;
};
constexpr int MAX_CLIP = 10;  // a triangle cut by four lines has at most 7 corners

// Keeps the part of `in` with (axis u or v) >= limit (keepAbove) or <= limit.
int clipAgainst(const ClipVertex* in, int n, ClipVertex* out, bool axisU, float limit, bool keepAbove) {
    auto value = [&](const ClipVertex& p) { return axisU ? p.u : p.v; };
    auto inside = [&](const ClipVertex& p) { return keepAbove ? value(p) >= limit : value(p) <= limit; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const bool ina = inside(a), inb = inside(b);
        if (ina) out[m++] = a;
        if (ina != inb) {
            // Interpolate from the lower end so both sides of a tile border find the same point.
            const ClipVertex& lo = value(a) < value(b) ? a : b;
            const ClipVertex& hi = value(a) < value(b) ? b : a;
            const float t = (limit - value(lo)) / (value(hi) - value(lo));
            ClipVertex p{lo.x + t * (hi.x - lo.x), lo.y + t * (hi.y - lo.y), lo.u + t * (hi.u - lo.u),
                         lo.v + t * (hi.v - lo.v)};
            if (axisU) p.u = limit;
            else p.v = limit;
            out[m++] = p;
        }
        if (m >= MAX_CLIP - 1) break;
    }
    return m;
}

}  // namespace

void SdlRenderSupport::geometryTiled(const std::vector<TextureData::Tile>& tiles, const SDL_Vertex* v,
                                     const SDL_FPoint* texel, SDL_BlendMode mode) {
    float u0 = texel[0].x, u1 = texel[0].x, v0 = texel[0].y, v1 = texel[0].y;
    for (int i = 1; i < 4; ++i) {
        u0 = std::min(u0, texel[i].x); u1 = std::max(u1, texel[i].x);
        v0 = std::min(v0, texel[i].y); v1 = std::max(v1, texel[i].y);
    }
    const SDL_Color color = v[0].color;
    static const int TRIANGLES[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (const TextureData::Tile& t : tiles) {
        if (!t.texture) continue;
        const float tx0 = static_cast<float>(t.rect.x), tx1 = static_cast<float>(t.rect.x + t.rect.w);
        const float ty0 = static_cast<float>(t.rect.y), ty1 = static_cast<float>(t.rect.y + t.rect.h);
        if (u1 < tx0 || u0 > tx1 || v1 < ty0 || v0 > ty1) continue;
        const float iw = 1.0f / t.rect.w, ih = 1.0f / t.rect.h;
        pieceVerts_.clear();
        pieceIndices_.clear();
        for (const auto& tri : TRIANGLES) {
            ClipVertex a[MAX_CLIP], b[MAX_CLIP];
            for (int k = 0; k < 3; ++k) {
                const SDL_Vertex& s = v[tri[k]];
                a[k] = {s.position.x, s.position.y, texel[tri[k]].x, texel[tri[k]].y};
            }
            int n = clipAgainst(a, 3, b, true, tx0, true);
            n = clipAgainst(b, n, a, true, tx1, false);
            n = clipAgainst(a, n, b, false, ty0, true);
            n = clipAgainst(b, n, a, false, ty1, false);
            if (n < 3) continue;
            const int base = static_cast<int>(pieceVerts_.size());
            for (int k = 0; k < n; ++k) {
                SDL_Vertex out;
                out.position = {a[k].x, a[k].y};
                out.color = color;
                out.tex_coord = {(a[k].u - tx0) * iw, (a[k].v - ty0) * ih};
                pieceVerts_.push_back(out);
            }
            for (int k = 1; k + 1 < n; ++k) {
                pieceIndices_.push_back(base);
                pieceIndices_.push_back(base + k);
                pieceIndices_.push_back(base + k + 1);
            }
        }
        if (pieceIndices_.empty()) continue;
        list_->geometry(t.texture, t.version, pieceVerts_.data(), static_cast<int>(pieceVerts_.size()), pieceIndices_.data(),
                        static_cast<int>(pieceIndices_.size()), mode, clip());
    }
}

void SdlRenderSupport::drawZoomedTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv,
                                         uint32_t tint, float alpha, BlendMode blend, bool resized) {
    // Over a scene drawn quickly its copy at size waits for the frame the scene is drawn exactly:
    // the frames of a new zoom have work enough.
    zoomed_ = true;
    atSize_ = !resized && !quickFrame_;
    drawTexture(texture, w, h, uv, tint, alpha, blend);
    zoomed_ = atSize_ = false;
}

bool SdlRenderSupport::drawStretched(Texture& texture, const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode, bool opaque) {
    // Where the renderer puts the copy: its corner and size cut to whole pixels.
    const SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
    if (d.w <= 0 || d.h <= 0) return false;
    // Reaching beyond the target the renderer stretches the whole copy first, then cuts it as a
    // plain copy; within it, only a copy the clip leaves whole is stretched whole.
    const SDL_Rect target{0, 0, tw_, th_};
    if (const SDL_Rect* cut = clip(); cut && contains(target, d) && !contains(*cut, d)) return false;
    const TexturePtr stretched = texture.stretchedCopy(d.w, d.h);
    TextureData* data = stretched ? stretched->data() : nullptr;
    const TextureData::Tile* home = data ? data->regionTile(r_, SDL_Rect{0, 0, d.w, d.h}) : nullptr;
    if (!home || !home->texture) return false;
    if (!beforeDraw(opaque ? &d : nullptr)) return true;
    const SDL_FRect to{static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.w), static_cast<float>(d.h)};
    const SDL_Rect local{-home->rect.x, -home->rect.y, d.w, d.h};
    if (!copyAroundHole(*stretched, *home, local, to, c, mode)) list_->copy(home->texture, home->version, local, to, mode, c, clip());
    noteSource(*data, *home);
    return true;
}

bool SdlRenderSupport::copyAroundHole(Texture& texture, const TextureData::Tile& home, const SDL_Rect& local,
                                      const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode) {
    // Blended, a transparent pixel leaves the target as it is; the software renderer blends it all
    // the same, so a hole worth the seams is left out.
    if (!software_ || mode != SDL_BLENDMODE_BLEND) return false;
    const Rect& hole = texture.hole();
    if (hole.width * hole.height * 4 < static_cast<float>(local.w) * static_cast<float>(local.h)) return false;
    const int hx = static_cast<int>(hole.x), hy = static_cast<int>(hole.y), hw = static_cast<int>(hole.width),
              hh = static_cast<int>(hole.height);
    // The pieces meet at whole pixels of the copy as the renderer places it.
    const int dx = static_cast<int>(dst.x), dy = static_cast<int>(dst.y), dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
    if (dw <= 0 || dh <= 0) return true;
    auto edgeX = [&](int s) { return dx + static_cast<int>(std::floor(static_cast<double>(s) * dw / local.w + 0.5)); };
    auto edgeY = [&](int s) { return dy + static_cast<int>(std::floor(static_cast<double>(s) * dh / local.h + 0.5)); };
    const SDL_Rect bands[4] = {{0, 0, local.w, hy},
                               {0, hy + hh, local.w, local.h - hy - hh},
                               {0, hy, hx, hh},
                               {hx + hw, hy, local.w - hx - hw, hh}};
    for (const SDL_Rect& b : bands) {
        if (b.w <= 0 || b.h <= 0) continue;
        const int x0 = edgeX(b.x), x1 = edgeX(b.x + b.w), y0 = edgeY(b.y), y1 = edgeY(b.y + b.h);
        if (x1 <= x0 || y1 <= y0) continue;
        list_->copy(home.texture, home.version, SDL_Rect{local.x + b.x, local.y + b.y, b.w, b.h},
                    SDL_FRect{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)},
                    mode, c, clip());
    }
    return true;
}

void SdlRenderSupport::drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) {
    if (inverted()) rgb = ~rgb & 0xFFFFFF;
    if (clipEmpty_ || w <= 0 || h <= 0 || (alpha <= 0 && blend != BlendMode::NONE)) return;
    SDL_Color c = drawColor(rgb, alpha, blend);
    const Matrix& m = matrix();
    if (m.b == 0 && m.c == 0) {
        float x0 = m.tx, x1 = m.tx + w * m.a, y0 = m.ty, y1 = m.ty + h * m.d;
        SDL_FRect rect{placeX(std::min(x0, x1)), placeY(std::min(y0, y1)), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        const bool opaque = blend == BlendMode::NONE || (blend == BlendMode::NORMAL && c.a == 255);
        const SDL_Rect filled = filledPixels(rect);
        if (!beforeDraw(opaque ? &filled : nullptr)) return;
        if (blend == BlendMode::NORMAL && c.a > 0 && c.a < 255 && drawSolid(rect, c)) return;
        list_->fill(rect, c, opaque ? SDL_BLENDMODE_NONE : sdlBlend(blend), clip());
        return;
    }
    if (!beforeDraw(nullptr)) return;
    SDL_Vertex v[4];
    quadCorners(w, h, v);
    for (auto& vx : v) {
        vx.color = c;
        vx.tex_coord = {0, 0};
    }
    list_->geometry(nullptr, 0, v, 4, QUAD_INDICES, 6, sdlBlend(blend), clip());
}

bool SdlRenderSupport::drawSolid(const SDL_FRect& f, SDL_Color c) {
    constexpr std::size_t KEPT = 4;
    constexpr int SMALL = 64 * 64;  // below this a fill costs next to nothing anyway
    if (!software_) return false;
    // The pixels the renderer would fill: it cuts the corners to whole pixels.
    SDL_Rect rect{static_cast<int>(f.x), static_cast<int>(f.y), std::max(static_cast<int>(f.w), 1),
                  std::max(static_cast<int>(f.h), 1)};
    const SDL_Rect target{0, 0, tw_, th_};
    if (!SDL_IntersectRect(&rect, &target, &rect)) return true;
    if (rect.w * rect.h < SMALL) return false;
    const uint32_t rgb = (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
    auto it = std::find_if(solids_.begin(), solids_.end(), [rgb](const Solid& s) { return s.rgb == rgb; });
    int w = tw_, h = th_;
    if (it != solids_.end() && (it->w < rect.w || it->h < rect.h)) {
        // A larger picture takes its place; what this frame recorded still draws from this one.
        w = std::max(w, it->w);
        h = std::max(h, it->h);
        retired_.push_back(it->texture);
        solids_.erase(it);
        it = solids_.end();
    }
    if (it == solids_.end()) {
        if (solids_.size() >= KEPT) {
            // The colour drawn longest ago makes room, but never one this frame draws from.
            auto oldest = std::min_element(solids_.begin(), solids_.end(),
                                           [](const Solid& a, const Solid& b) { return a.usedIn < b.usedIn; });
            if (oldest->usedIn == frame_) return false;
            SDL_DestroyTexture(oldest->texture);
            solids_.erase(oldest);
        }
        SDL_Texture* t = TextureData::makeTexture(r_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return false;
        std::vector<uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xFF000000u | rgb);
        TextureData::putPixels(t, SDL_Rect{0, 0, w, h}, px.data(), w * 4);
        solids_.push_back(Solid{rgb, t, w, h, TextureData::nextVersion()});
        it = solids_.end() - 1;
    }
    it->usedIn = frame_;
    const SDL_Rect src{0, 0, rect.w, rect.h};
    const SDL_FRect dst{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
                        static_cast<float>(rect.h)};
    list_->copy(it->texture, it->version, src, dst, SDL_BLENDMODE_BLEND, SDL_Color{255, 255, 255, c.a}, clip());
    return true;
}

void SdlRenderSupport::pushClipRect(const Rect& local) {
    const Matrix& m = matrix();
    Point p[4] = {m.transform({local.x, local.y}), m.transform({local.right(), local.y}),
                  m.transform({local.x, local.bottom()}), m.transform({local.right(), local.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    int ix0 = static_cast<int>(std::lround(x0)) - originX_, iy0 = static_cast<int>(std::lround(y0)) - originY_;
    int ix1 = static_cast<int>(std::lround(x1)) - originX_, iy1 = static_cast<int>(std::lround(y1)) - originY_;
    SDL_Rect outer = clips_.empty() ? SDL_Rect{0, 0, tw_, th_} : clips_.back();
    ix0 = std::max(ix0, outer.x);
    iy0 = std::max(iy0, outer.y);
    ix1 = std::min(ix1, outer.x + outer.w);
    iy1 = std::min(iy1, outer.y + outer.h);
    clips_.push_back({ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)});
    clipEmpty_ = clips_.back().w <= 0 || clips_.back().h <= 0;
}

void SdlRenderSupport::popClipRect() {
    if (!clips_.empty()) clips_.pop_back();
    clipEmpty_ = !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0);
}

namespace detail {
void drawNativeTexture(const TexturePtr& texture, const Rect& nativeDst, float alpha) {
    SdlRenderSupport* s = SdlRenderSupport::overlay();
    if (!s || !texture) return;
    Matrix place;
    place.tx = nativeDst.x;
    place.ty = nativeDst.y;
    s->pushMatrix(place);
    s->drawTexture(*texture, nativeDst.width, nativeDst.height, {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}},
                   0xFFFFFF, alpha, BlendMode::NORMAL);
    s->popMatrix();
}
}  // namespace detail

}  // namespace platform
