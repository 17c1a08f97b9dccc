// Frame costs of the real game, booted headless on the software renderer: update + draw of one
// frame in each state the player spends time in, and the worst frame of each level load. Beside
// every figure stands its floor: the same picture drawn the same way by a plain SDL loop (the
// SDL calls of one game frame, recorded and replayed with nothing else around them), and the
// ratio of the two.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameStates.h"

// ---- the SDL calls of one frame, recorded through the linker's --wrap -------------------------

extern "C" {
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetTextureScaleMode(SDL_Texture*, SDL_ScaleMode);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
int __real_SDL_RenderFillRects(SDL_Renderer*, const SDL_Rect*, int);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
void __real_SDL_RenderPresent(SDL_Renderer*);
}

namespace {

enum class Op {
    TARGET, DRAW_COLOR, DRAW_BLEND, CLEAR, CLIP, TEX_BLEND, TEX_COLOR, TEX_ALPHA, TEX_SCALE, COPY, COPY_F, FILL, FILL_F, FILLS,
    GEOMETRY, PRESENT
};

struct Command {
    Op op;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int a = 0, b = 0, c = 0, d = 0;  // colour, blend mode, counts
    bool hasSrc = false, hasDst = false;
    SDL_Rect src{}, dst{};
    SDL_FRect dstF{};
    std::size_t first = 0, count = 0, firstIndex = 0, indexCount = 0;  // into the pools
};

struct Recording {
    bool on = false;
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<SDL_Rect> rects;
    void clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
        rects.clear();
    }
};
Recording recording;

Command& record(Op op, SDL_Renderer* r = nullptr, SDL_Texture* t = nullptr) {
    recording.commands.push_back(Command{op, r, t});
    return recording.commands.back();
}

// Replays the recorded calls [from, to), all of them by default.
void replay(std::size_t from = 0, std::size_t to = SIZE_MAX) {
    const Recording& rec = recording;
    to = std::min(to, rec.commands.size());
    for (std::size_t i = from; i < to; ++i) {
        const Command& c = rec.commands[i];
        switch (c.op) {
            case Op::TARGET: __real_SDL_SetRenderTarget(c.renderer, c.texture); break;
            case Op::DRAW_COLOR: __real_SDL_SetRenderDrawColor(c.renderer, c.a, c.b, c.c, c.d); break;
            case Op::DRAW_BLEND: __real_SDL_SetRenderDrawBlendMode(c.renderer, static_cast<SDL_BlendMode>(c.a)); break;
            case Op::CLEAR: __real_SDL_RenderClear(c.renderer); break;
            case Op::CLIP: __real_SDL_RenderSetClipRect(c.renderer, c.hasDst ? &c.dst : nullptr); break;
            case Op::TEX_BLEND: __real_SDL_SetTextureBlendMode(c.texture, static_cast<SDL_BlendMode>(c.a)); break;
            case Op::TEX_COLOR: __real_SDL_SetTextureColorMod(c.texture, c.a, c.b, c.c); break;
            case Op::TEX_ALPHA: __real_SDL_SetTextureAlphaMod(c.texture, c.a); break;
            case Op::TEX_SCALE: __real_SDL_SetTextureScaleMode(c.texture, static_cast<SDL_ScaleMode>(c.a)); break;
            case Op::COPY:
                __real_SDL_RenderCopy(c.renderer, c.texture, c.hasSrc ? &c.src : nullptr, c.hasDst ? &c.dst : nullptr);
                break;
            case Op::COPY_F:
                __real_SDL_RenderCopyF(c.renderer, c.texture, c.hasSrc ? &c.src : nullptr, c.hasDst ? &c.dstF : nullptr);
                break;
            case Op::FILL: __real_SDL_RenderFillRect(c.renderer, c.hasDst ? &c.dst : nullptr); break;
            case Op::FILL_F: __real_SDL_RenderFillRectF(c.renderer, c.hasDst ? &c.dstF : nullptr); break;
            case Op::FILLS:
                __real_SDL_RenderFillRects(c.renderer, rec.rects.data() + c.first, static_cast<int>(c.count));
                break;
            case Op::GEOMETRY:
                __real_SDL_RenderGeometry(c.renderer, c.texture, rec.vertices.data() + c.first, static_cast<int>(c.count),
                                          rec.indices.data() + c.firstIndex, static_cast<int>(c.indexCount));
                break;
            case Op::PRESENT: __real_SDL_RenderPresent(c.renderer); break;
        }
    }
}

}  // namespace

extern "C" {
int __wrap_SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    if (recording.on) record(Op::TARGET, r, t);
    return __real_SDL_SetRenderTarget(r, t);
}
int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca) {
    if (recording.on) {
        Command& c = record(Op::DRAW_COLOR, r);
        c.a = cr, c.b = cg, c.c = cb, c.d = ca;
    }
    return __real_SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
}
int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode m) {
    if (recording.on) record(Op::DRAW_BLEND, r).a = m;
    return __real_SDL_SetRenderDrawBlendMode(r, m);
}
int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    if (recording.on) record(Op::CLEAR, r);
    return __real_SDL_RenderClear(r);
}
int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
    if (recording.on) {
        Command& c = record(Op::CLIP, r);
        if ((c.hasDst = rect != nullptr)) c.dst = *rect;
    }
    return __real_SDL_RenderSetClipRect(r, rect);
}
int __wrap_SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode m) {
    if (recording.on) record(Op::TEX_BLEND, nullptr, t).a = m;
    return __real_SDL_SetTextureBlendMode(t, m);
}
int __wrap_SDL_SetTextureColorMod(SDL_Texture* t, Uint8 r, Uint8 g, Uint8 b) {
    if (recording.on) {
        Command& c = record(Op::TEX_COLOR, nullptr, t);
        c.a = r, c.b = g, c.c = b;
    }
    return __real_SDL_SetTextureColorMod(t, r, g, b);
}
int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 a) {
    if (recording.on) record(Op::TEX_ALPHA, nullptr, t).a = a;
    return __real_SDL_SetTextureAlphaMod(t, a);
}
int __wrap_SDL_SetTextureScaleMode(SDL_Texture* t, SDL_ScaleMode m) {
    if (recording.on) record(Op::TEX_SCALE, nullptr, t).a = m;
    return __real_SDL_SetTextureScaleMode(t, m);
}
int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
    if (recording.on) {
        Command& c = record(Op::COPY, r, t);
        if ((c.hasSrc = src != nullptr)) c.src = *src;
        if ((c.hasDst = dst != nullptr)) c.dst = *dst;
    }
    return __real_SDL_RenderCopy(r, t, src, dst);
}
int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
    if (recording.on) {
        Command& c = record(Op::COPY_F, r, t);
        if ((c.hasSrc = src != nullptr)) c.src = *src;
        if ((c.hasDst = dst != nullptr)) c.dstF = *dst;
    }
    return __real_SDL_RenderCopyF(r, t, src, dst);
}
int __wrap_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect) {
    if (recording.on) {
        Command& c = record(Op::FILL, r);
        if ((c.hasDst = rect != nullptr)) c.dst = *rect;
    }
    return __real_SDL_RenderFillRect(r, rect);
}
int __wrap_SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
    if (recording.on) {
        Command& c = record(Op::FILL_F, r);
        if ((c.hasDst = rect != nullptr)) c.dstF = *rect;
    }
    return __real_SDL_RenderFillRectF(r, rect);
}
int __wrap_SDL_RenderFillRects(SDL_Renderer* r, const SDL_Rect* rects, int n) {
    if (recording.on) {
        Command& c = record(Op::FILLS, r);
        c.first = recording.rects.size();
        c.count = static_cast<std::size_t>(std::max(0, n));
        recording.rects.insert(recording.rects.end(), rects, rects + c.count);
    }
    return __real_SDL_RenderFillRects(r, rects, n);
}
int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    if (recording.on) {
        Command& c = record(Op::GEOMETRY, r, t);
        c.first = recording.vertices.size();
        c.count = static_cast<std::size_t>(std::max(0, nv));
        recording.vertices.insert(recording.vertices.end(), v, v + c.count);
        c.firstIndex = recording.indices.size();
        c.indexCount = idx ? static_cast<std::size_t>(std::max(0, ni)) : 0;
        if (idx) recording.indices.insert(recording.indices.end(), idx, idx + c.indexCount);
    }
    return __real_SDL_RenderGeometry(r, t, v, nv, idx, ni);
}
void __wrap_SDL_RenderPresent(SDL_Renderer* r) {
    if (recording.on) record(Op::PRESENT, r);
    __real_SDL_RenderPresent(r);
}
}

namespace {

using namespace gamestates;
using Clock = std::chrono::steady_clock;
constexpr double STEP = 1.0 / 60.0;

double millisSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The processor time of this thread, in milliseconds: what a frame itself costs, which a busy
// machine does not stretch (the wall time also holds the waits for a core).
double threadMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One frame as the real loop runs it. Frames in which nothing changed are not drawn by the
// game, so the draw is asked for: these figures are what a frame costs when it is drawn.
void frame() {
    platform::App::instance().requestRedraw();
    platform::App::instance().step(STEP);
}

// The frame as it comes: not drawn when nothing changed.
void frameAsItComes() { platform::App::instance().step(STEP); }

// ---- the states measured ----------------------------------------------------------------------

// The booted game of the benchmark running now; kept over its repetitions, made anew for the next.
std::unique_ptr<GameHarness> harness;
std::string harnessFor;

const char* const STATES[] = {"Title",     "ClassicAtRest",   "ClassicZoomed", "MirroredZoomed",
                              "Night",     "MagicLens",       "StartDialogOpen", "Match3"};

// A finger dragging the zoomed scene round a circle: every frame is a pan.
Drag drag;
struct PanCase {
    const char* name;
    int mode;
};
// In Magic Lens the finger moves the lens over the zoomed scene, not the scene.
const PanCase PANS[] = {{"ClassicPan", ConstClass::CLASSIC_MODE},
                        {"MirroredPan", ConstClass::MIRROR_MODE},
                        {"MagicLensPan", ConstClass::MAGICLENS_MODE}};

bool prepare(benchmark::State& state, const std::string& name, const std::function<bool()>& enter) {
    if (harnessFor == name && harness) return true;
    harness.reset();
    harnessFor.clear();
    // GLOAM_BENCH_WINDOW=1: a real window (DISPLAY) with the renderer the game would choose there,
    // or the one GLOAMSTEAD_RENDERER names, to weigh an OpenGL on the processor against SDL's own.
    GameHarness::Options options;
    options.window = std::getenv("GLOAM_BENCH_WINDOW") != nullptr;
    harness = std::make_unique<GameHarness>(options);
    if (!bootWithProfile(*harness) || !enter()) {
        state.SkipWithError(("could not reach " + name).c_str());
        harness.reset();
        return false;
    }
    harnessFor = name;
    state.SetLabel(app().rendererName());
    // A look at what is being measured: GLOAM_BENCH_SHOTS names a folder for one picture each.
    if (const char* shots = std::getenv("GLOAM_BENCH_SHOTS")) app().saveScreenshot(std::string(shots) + "/" + name + ".png");
    return true;
}

// Times one recorded frame's SDL calls on their own; `beforeFrame` is what the state does to
// each of its frames.
double floorMs(int frames, const std::function<void()>& beforeFrame) {
    if (beforeFrame) beforeFrame();
    recording.clear();
    recording.on = true;
    frame();
    recording.on = false;
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) replay();
    return millisSince(t0) / frames;
}

double measureFrames(benchmark::State& state, const std::function<void()>& beforeFrame) {
    double spent = 0, cpu = 0;
    for (auto _ : state) {
        if (beforeFrame) beforeFrame();
        const auto t0 = Clock::now();
        const double c0 = threadMillis();
        frame();
        cpu += threadMillis() - c0;
        spent += millisSince(t0);
    }
    const double perFrame = spent / std::max<benchmark::IterationCount>(1, state.iterations());
    // The frame's own processor time, which a busy machine does not stretch.
    state.counters["cpu_ms"] = cpu / std::max<benchmark::IterationCount>(1, state.iterations());
    // Beside it, the same state's frames left to draw only when something changed.
    const uint64_t shown = app().framesPresented();
    const auto t0 = Clock::now();
    for (int i = 0; i < 120; ++i) {
        if (beforeFrame) beforeFrame();
        frameAsItComes();
    }
    state.counters["as_it_comes_ms"] = millisSince(t0) / 120;
    state.counters["drawn_share"] = static_cast<double>(app().framesPresented() - shown) / 120;
    const double floor = floorMs(60, beforeFrame);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? perFrame / floor : 0;
    state.counters["draws"] = static_cast<double>(recording.commands.size());
    return perFrame;
}

void BM_Frame(benchmark::State& state, const std::string& name) {
    if (!prepare(state, name, [&] { return enter(*harness, name); })) return;
    measureFrames(state, nullptr);
}

void BM_Pan(benchmark::State& state, const PanCase& pan) {
    if (!prepare(state, pan.name, [&] { return rest(*harness, zoomedIn(*harness, pan.mode)) && drag.begin(*harness); }))
        return;
    const double panning = measureFrames(state, [] { drag.move(); });
    // The same scene where the finger stopped, drawn whole without moving.
    harness->step(2);
    const auto t0 = Clock::now();
    for (int i = 0; i < 120; ++i) frame();
    const double still = millisSince(t0) / 120;
    state.counters["at_rest_ms"] = still;
    state.counters["pan_vs_rest"] = still > 0 ? panning / still : 0;
}

// The zoom moving, as the player sees it: the wheel zooms in to the largest in two pinches, then
// two fingers pinch it back to 1 over a third of a second; each ends with the scene left to
// settle. Every frame from the first notch to the settled scene is timed, and the floor is each
// frame's own SDL calls replayed.
struct ZoomCase {
    const char* name;
    int mode;
};
const ZoomCase ZOOMS[] = {
    {"Classic", ConstClass::CLASSIC_MODE},
    {"Mirrored", ConstClass::MIRROR_MODE},
    {"Night", ConstClass::NIGHT_MODE},
    {"MagicLens", ConstClass::MAGICLENS_MODE}};

// Frames timed one by one (a zoom, a burst), with their SDL calls: each frame's calls end at its present.
struct TimedFrames {
    std::vector<double> ms, cpuMs;
    std::vector<std::size_t> ends;  // recording.commands index after each frame
};

void timeFrames(TimedFrames& out, int frames) {
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        const double c0 = threadMillis();
        frame();
        out.cpuMs.push_back(threadMillis() - c0);
        out.ms.push_back(millisSince(t0));
        out.ends.push_back(recording.commands.size());
    }
}

// The worst, the 95th percentile and the median of frame times.
void frameFigures(benchmark::State& state, std::vector<double> ms, const std::string& prefix) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["worst_" + prefix + "ms"] = ms.back();
    state.counters["p95_" + prefix + "ms"] = ms[ms.size() * 95 / 100];
    state.counters["median_" + prefix + "ms"] = ms[ms.size() / 2];
}

void BM_ZoomAnimation(benchmark::State& state, const ZoomCase& zoom) {
    const std::string name = std::string("Zoom") + zoom.name;
    if (!prepare(state, name, [&] { return rest(*harness, zoomedIn(*harness, zoom.mode)); })) return;
    GameScreen& gs = play();
    TimedFrames all;
    recording.clear();
    for (auto _ : state) {
        state.PauseTiming();
        harness->step(30);
        auto at = scenePoint();
        if (!at || !gs.zoomContainer) {
            state.SkipWithError("no scene to zoom");
            return;
        }
        const float zoomed = gs.zoomContainer->scaleX();
        recording.on = true;
        state.ResumeTiming();
        // In: two pinches of four notches, from 1 to 2.
        if (zoomed < 1.99f) {
            app().injectWheel(at->x, at->y, 8);
            timeFrames(all, 30);
        }
        // Out: two fingers closing from 300 to 100 pixels apart over 20 frames, about the
        // play area's middle (in Magic Lens, the lens's).
        using platform::TouchPhase;
        const platform::Point mid = TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE ? *scenePoint() : platform::Point{612, 300};
        app().injectTouch(1, TouchPhase::BEGAN, mid.x - 150, mid.y);
        app().injectTouch(2, TouchPhase::BEGAN, mid.x + 150, mid.y);
        timeFrames(all, 1);
        for (int i = 1; i <= 20; ++i) {
            const float half = 150 - 5.0f * static_cast<float>(i);
            app().injectTouch(1, TouchPhase::MOVED, mid.x - half, mid.y);
            app().injectTouch(2, TouchPhase::MOVED, mid.x + half, mid.y);
            timeFrames(all, 1);
        }
        app().injectTouch(1, TouchPhase::ENDED, mid.x - 50, mid.y);
        app().injectTouch(2, TouchPhase::ENDED, mid.x + 50, mid.y);
        timeFrames(all, 30);
        recording.on = false;
    }
    double sum = 0;
    for (double v : all.ms) sum += v;
    frameFigures(state, all.ms, "frame_");
    frameFigures(state, all.cpuMs, "frame_cpu_");
    state.counters["mean_frame_ms"] = all.ms.empty() ? 0 : sum / static_cast<double>(all.ms.size());
    // Each frame's SDL calls on their own.
    double floorWorst = 0, floorSum = 0;
    std::size_t from = 0;
    for (std::size_t end : all.ends) {
        const auto t0 = Clock::now();
        replay(from, end);
        const double ms = millisSince(t0);
        floorWorst = std::max(floorWorst, ms);
        floorSum += ms;
        from = end;
    }
    const double floorMean = all.ends.empty() ? 0 : floorSum / static_cast<double>(all.ends.size());
    state.counters["floor_worst_ms"] = floorWorst;
    state.counters["floor_mean_ms"] = floorMean;
    state.counters["ratio"] = floorMean > 0 && !all.ms.empty() ? (sum / static_cast<double>(all.ms.size())) / floorMean : 0;
    recording.clear();
}

// The particle bursts of a find and of the hint, in a Classic level at rest: every frame from the
// tap until the burst has faded is timed.
struct BurstCase {
    const char* name;
    bool hint;
};
const BurstCase BURSTS[] = {{"Find", false}, {"Hint", true}};

void BM_Burst(benchmark::State& state, const BurstCase& burst) {
    if (!prepare(state, std::string("Burst") + burst.name, [] { return classicAtRest(*harness); })) return;
    TimedFrames all;
    for (auto _ : state) {
        state.PauseTiming();
        harness->step(120);
        platform::Point at{101.5f, 531};  // the hint button
        if (burst.hint) {
            play().hasHint = true;
        } else if (!itemPoint(at)) {
            state.SkipWithError("no item to find");
            return;
        }
        state.ResumeTiming();
        app().injectTap(at.x, at.y);
        timeFrames(all, 90);
    }
    frameFigures(state, all.ms, "frame_");
    frameFigures(state, all.cpuMs, "frame_cpu_");
}

// Loads: from the level running now through the fade into a fresh one of the same kind; the
// longest frame on the way is what the player sees stutter.
struct LoadCase {
    const char* name;
    std::function<bool()> begin;  // sets the game up for the next load and starts its fade
    vorn::Screen* (*target)();
};

bool startLoad(int mode, int style) {
    extrasMode(mode, style);
    harness->game().fadeToScreen(global().gameScreen);
    return true;
}

bool fromClassic() { return classicAtRest(*harness); }

const LoadCase LOADS[] = {
    {"LoadClassic", [] { return startLoad(ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE); },
     [] { return static_cast<vorn::Screen*>(global().gameScreen.get()); }},
    {"LoadNight", [] { return startLoad(ConstClass::NIGHT_MODE, ConstClass::NIGHT_MODE); },
     [] { return static_cast<vorn::Screen*>(global().gameScreen.get()); }},
    {"LoadMagicLens", [] { return startLoad(ConstClass::MAGICLENS_MODE, ConstClass::PICTURE_MODE); },
     [] { return static_cast<vorn::Screen*>(global().gameScreen.get()); }},
    {"LoadMatch3", [] {
         match3Level();
         harness->game().fadeToScreen(global()._match3Screen);
         return true;
     },
     [] { return static_cast<vorn::Screen*>(global()._match3Screen.get()); }},
    {"LoadTitle", [] {
         harness->game().fadeToScreen(global()._mainMenuScreen);
         return true;
     },
     [] { return static_cast<vorn::Screen*>(global()._mainMenuScreen.get()); }},
};

void BM_Load(benchmark::State& state, const LoadCase& load) {
    // Each load starts from a level of Classic at rest.
    if (!prepare(state, std::string(load.name), fromClassic)) return;
    double worst = 0, worstCpu = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to a Classic level at rest, untimed.
        if (harness->currentScreen() != global().gameScreen.get() || !global().gameScreen->_HOClass) {
            if (!fromClassic()) {
                state.SkipWithError("could not go back to a Classic level");
                return;
            }
        }
        closeDialog();
        harness->step(30);
        state.ResumeTiming();
        load.begin();
        bool done = false;
        for (int i = 0; i < 900 && !done; ++i) {
            const auto t0 = Clock::now();
            const double c0 = threadMillis();
            frame();
            worstCpu = std::max(worstCpu, threadMillis() - c0);
            const double ms = millisSince(t0);
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
            vorn::Screen* s = harness->currentScreen();
            done = s == load.target() && s->ready && !global()._onFade;
        }
        if (!done) {
            state.SkipWithError("the load did not finish");
            return;
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["mean_frame_ms"] = total / std::max(1L, frames);
    state.counters["frames_per_load"] = static_cast<double>(frames) / std::max<benchmark::IterationCount>(1, state.iterations());
}

// ---- the floor on its own: a plain SDL loop drawing one full-window picture ---------------------

void BM_PlainSdlFullWindowCopy(benchmark::State& state) {
    if (!prepare(state, "Title", [] { return rest(*harness, true); })) return;
    recording.clear();
    recording.on = true;
    frame();
    recording.on = false;
    SDL_Renderer* r = recording.commands.empty() ? nullptr : recording.commands.front().renderer;
    const auto format = static_cast<Uint32>(state.range(0));
    SDL_Texture* t = r ? SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, 1024, 600) : nullptr;
    if (!t) {
        state.SkipWithError("no renderer");
        return;
    }
    std::vector<uint32_t> px(1024 * 600, 0xFF336699u);
    SDL_UpdateTexture(t, nullptr, px.data(), 1024 * 4);
    __real_SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(state.range(1)));
    for (auto _ : state) {
        __real_SDL_RenderClear(r);
        __real_SDL_RenderCopy(r, t, nullptr, nullptr);
        __real_SDL_RenderPresent(r);
    }
    SDL_DestroyTexture(t);
}
BENCHMARK(BM_PlainSdlFullWindowCopy)
    ->ArgNames({"format", "blend"})
    ->Args({SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE})
    ->Args({SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND})
    ->Args({SDL_PIXELFORMAT_RGB888, SDL_BLENDMODE_NONE})
    ->Unit(benchmark::kMillisecond);

struct Registration {
    template <class Fn, class Arg>
    static void add(const char* kind, const char* name, Fn fn, const Arg& arg, int iterations) {
        benchmark::RegisterBenchmark((kind + std::string(name)).c_str(), fn, arg)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    Registration() {
        // Under CTest or by hand: the headless drivers and the data folder this tree generated.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        useBuildData();
        for (const char* s : STATES) add("BM_Frame/", s, BM_Frame, std::string(s), 240);
        for (const PanCase& p : PANS) add("BM_Frame/", p.name, BM_Pan, p, 240);
        for (const ZoomCase& z : ZOOMS) add("BM_ZoomAnimation/", z.name, BM_ZoomAnimation, z, 3);
        for (const BurstCase& b : BURSTS) add("BM_Burst/", b.name, BM_Burst, b, 3);
        for (const LoadCase& l : LOADS) add("BM_Load/", l.name, BM_Load, l, 3);
    }
};
const Registration registration;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    harness.reset();
    return 0;
}
