/*
 * Draws a list of copies and fills into a pixel buffer on a worker thread. Callers test each
 * command with drawable() first; the constructor then starts run(), which works through the pieces
 * in order, raises the done flag and wakes the main loop. The result is read after finish(), which
 * joins the thread and reports success. A shared list behind a mutex keeps jobs alive until they
 * are let go of or waited for.
 */
#include "platform/display/PictureJob.h"

#include <algorithm>
#include <mutex>

#include "platform/core/FrameWake.h"

namespace platform {
namespace {

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The target rectangle of a copy or fill, cut to whole pixels as the software renderer cuts it.
SDL_Rect placed(const SDL_FRect& f) {
    // The casts cut toward zero, so 10.7 becomes 10 and -0.5 becomes 0.
    return {static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
}

struct Running {
    std::mutex mutex;
    std::vector<std::shared_ptr<PictureJob>> jobs;
};
Running& running() {
    static Running* r = new Running;  // never destroyed: jobs may be let go of during exit
    return *r;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
SurfacePtr surface(SDL_Surface* s) { return SurfacePtr(s, &SDL_FreeSurface); }

void setLook(SDL_Surface* s, SDL_Color mod, SDL_BlendMode blend) {
    SDL_SetSurfaceColorMod(s, mod.r, mod.g, mod.b);
    SDL_SetSurfaceAlphaMod(s, mod.a);
    SDL_SetSurfaceBlendMode(s, blend);
}

}  // namespace

// Fills must be unblended because SDL_FillRect overwrites pixels. On a 100 x 100 target, a copy
// stretched to 50 x 50 at (10, 10) is refused under a 30 x 30 clip at the origin, but accepted if
// the clip covers it or if it reaches past the target's edge.
bool PictureJob::drawable(const DrawList::Command& c, int w, int h) {
    if (c.kind == DrawList::Kind::FILL) return c.blend == SDL_BLENDMODE_NONE;
    if (c.kind != DrawList::Kind::COPY || c.nearest) return false;
    const SDL_Rect d = placed(c.dst);
    if (d.w == c.src.w && d.h == c.src.h) return true;
    // Reaching beyond the target the renderer stretches the whole copy first; within it, only
    // a copy the clip leaves whole.
    const SDL_Rect target{0, 0, w, h};
    return !contains(target, d) || !c.clipped || contains(c.clip, d);
}

PictureJob::PictureJob(std::vector<Piece> pieces, int w, int h, Uint32 format)
    : pieces_(std::move(pieces)), w_(w), h_(h), format_(format) {
    thread_ = std::thread([this] { run(); });
}

// Destroying a std::thread that is still joinable ends the program, so the last owner waits here
// if finish() was not called.
PictureJob::~PictureJob() {
    if (thread_.joinable()) thread_.join();
}

bool PictureJob::finish() {
    if (thread_.joinable()) thread_.join();
    return ok_;
}

void PictureJob::run() {
    // The surface below draws straight into out_, so the buffer must not be resized while it
    // exists.
    out_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0);
    SurfacePtr out = surface(SDL_CreateRGBSurfaceWithFormatFrom(out_.data(), w_, h_, 32, w_ * 4, format_));
    ok_ = out != nullptr;
    for (std::size_t i = 0; ok_ && i < pieces_.size(); ++i) {
        const DrawList::Command& c = pieces_[i].command;
        SDL_SetClipRect(out.get(), c.clipped ? &c.clip : nullptr);
        SDL_Rect d = placed(c.dst);
        if (c.kind == DrawList::Kind::FILL) {
            SDL_FillRect(out.get(), &d, SDL_MapRGBA(out->format, c.color.r, c.color.g, c.color.b, c.color.a));
            continue;
        }
        Piece& p = pieces_[i];
        SDL_Rect whole{0, 0, c.src.w, c.src.h};
        // The copy's source rectangle as a picture of its own, as the renderer's texture is.
        uint32_t* first = p.pixels->pixels().data() + static_cast<std::size_t>(p.from.y) * p.pixels->width() + p.from.x;
        // The pitch is that of the full bitmap, so each row steps over the pixels outside the
        // piece. With a width of 64 and `from` at (5, 2), the first pixel is at index 2 * 64 + 5 =
        // 133.
        SurfacePtr src = surface(SDL_CreateRGBSurfaceWithFormatFrom(first, c.src.w, c.src.h, 32, p.pixels->width() * 4, p.format));
        if (!src) {
            ok_ = false;
            break;
        }
        setLook(src.get(), c.color, c.blend);
        if (d.w == c.src.w && d.h == c.src.h) {
            SDL_BlitSurface(src.get(), &whole, out.get(), &d);
            continue;
        }
        const SDL_Rect target{0, 0, w_, h_};
        // The bitwise AND is 255 only if all four channels are 255, that is, with no tint and no
        // fading. Only then can the stretch write directly into the target, and only in the same
        // pixel format.
        const bool plain = c.blend == SDL_BLENDMODE_NONE && (c.color.r & c.color.g & c.color.b & c.color.a) == 255;
        if (contains(target, d) && plain && p.format == format_) {
            SDL_SoftStretchLinear(src.get(), &whole, out.get(), &d);
            continue;
        }
        // Stretched on its own, then blended (or cut) as a plain copy.
        SurfacePtr stretched = surface(SDL_CreateRGBSurfaceWithFormat(0, d.w, d.h, 32, p.format));
        if (!stretched) {
            ok_ = false;
            break;
        }
        // Tint and blend move from the source to the stretched copy, so they are applied once, in
        // the final blit.
        setLook(src.get(), SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_NONE);
        SDL_SoftStretchLinear(src.get(), &whole, stretched.get(), nullptr);
        setLook(stretched.get(), c.color, c.blend);
        SDL_Rect all{0, 0, d.w, d.h};
        // SDL_LowerBlit does no clipping of its own. That holds here because drawable() lets a
        // stretched copy inside the target through only when the clip leaves it whole.
        if (contains(target, d)) SDL_LowerBlit(stretched.get(), &all, out.get(), &d);
        else SDL_BlitSurface(stretched.get(), nullptr, out.get(), &d);
    }
    pieces_.clear();
    // The release pairs with the acquire in done(), so whoever sees true also sees the finished
    // pixels. It is set after a failure too; only finish() tells the two apart.
    done_.store(true, std::memory_order_release);
    wakeMainLoop();  // a loop waiting for events draws the picture now
}

void PictureJob::keepRunning(std::shared_ptr<PictureJob> job) {
    Running& r = running();
    std::lock_guard lock(r.mutex);
    r.jobs.push_back(std::move(job));
}

void PictureJob::letGoOfFinished() {
    Running& r = running();
    // Declared outside the locked block so the jobs are destroyed after the mutex is released, as
    // dropping the last reference joins a thread.
    std::vector<std::shared_ptr<PictureJob>> finished;
    {
        std::lock_guard lock(r.mutex);
        auto it = std::stable_partition(r.jobs.begin(), r.jobs.end(), [](const auto& j) { return !j->done(); });
        finished.assign(std::make_move_iterator(it), std::make_move_iterator(r.jobs.end()));
        r.jobs.erase(it, r.jobs.end());
    }
}

void PictureJob::finishAll() {
    Running& r = running();
    std::vector<std::shared_ptr<PictureJob>> all;
    {
        std::lock_guard lock(r.mutex);
        // Taking the list out first means the waiting is done without holding the mutex.
        all.swap(r.jobs);
    }
    for (auto& j : all) j->finish();
}

}  // namespace platform
