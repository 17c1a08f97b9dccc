#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/display/DrawList.h"
#include "platform/display/Texture.h"

namespace platform {

// A kept picture drawn on the processor by a thread of its own, with the very blits SDL's
// software renderer runs for the same draws: the picture comes out as that renderer draws it.
// A zoomed scene is a few million pixels stretched with filtering, more than a frame may spend.
//
// Only what the renderer does on surfaces is taken: copies, scaled or not, and opaque fills.
// A copy reads pixels that never change once made (a picture as loaded, not a render texture),
// held by the job until it is done.
class PictureJob {
public:
    // One draw of the picture's list, with the pixels a copy reads: `from` in `pixels`, laid out
    // as the renderer's texture holds them (`format`).
    struct Piece {
        DrawList::Command command;
        BitmapDataPtr pixels;
        SDL_Rect from{0, 0, 0, 0};
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    };

    // Whether the renderer's draw of `command` onto a target of w x h can be done here: a stretched
    // copy cut short by a clip is sampled by rules of the renderer's own.
    static bool drawable(const DrawList::Command& command, int w, int h);

    // Starts drawing the pieces, in order, onto a w x h picture of `format`.
    PictureJob(std::vector<Piece> pieces, int w, int h, Uint32 format);
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    bool done() const { return done_.load(std::memory_order_acquire); }
    // Waits for the picture; false when it could not be drawn.
    bool finish();
    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<uint32_t>& pixels() const { return out_; }

    // Jobs still running are waited for here before the renderer goes (and at exit); those
    // done are let go once a frame.
    static void keepRunning(std::shared_ptr<PictureJob> job);
    static void letGoOfFinished();
    static void finishAll();

private:
    void run();
    std::vector<Piece> pieces_;
    int w_, h_;
    Uint32 format_;
    std::vector<uint32_t> out_;
    bool ok_ = false;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace platform
