// Heap allocations of the frame loop. A stage that does not change (but has the usual moving
// parts: enter-frame listeners, a running tween, a big tiled atlas with items across its tiles,
// rotated and tinted images, text) must not allocate at all once it has settled; a text that
// changes every frame (a score counting up) reuses its texture. Allocations through SDL (its
// surfaces and textures) are counted apart.
//
// Then the real game, booted headless as the tests boot it, in the states a player rests in and
// while the score counts up: per frame the game's and the platform's own allocations ("ours"),
// SDL's, and every allocation of the process ("all": the C libraries too, and other threads).
// Last, a real-time run on the sound driver SDL picks without a sound card (ALSA), as the game
// runs on such a machine: the worst frame shows what SDL's threads allocate meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <SDL.h>

#include "GameStates.h"
#include "HeadlessApp.h"
#include "ScoreManager.h"
#include "platform/app/App.h"
#include "platform/core/Random.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/tween/Juggler.h"

extern "C" const unsigned char gloam_font_mulan[];
extern "C" const unsigned char gloam_font_mulan_end[];

namespace {

std::atomic<long> allocations{0};
std::atomic<long> sdlAllocations{0};  // SDL's own (surfaces, textures), through its allocator
std::atomic<long> everything{0};      // every allocation of the process, through the C allocator

SDL_malloc_func sdlMalloc;
SDL_calloc_func sdlCalloc;
SDL_realloc_func sdlRealloc;
SDL_free_func sdlFree;

void* SDLCALL countingMalloc(size_t n) { return ++sdlAllocations, sdlMalloc(n); }
void* SDLCALL countingCalloc(size_t n, size_t size) { return ++sdlAllocations, sdlCalloc(n, size); }
void* SDLCALL countingRealloc(void* p, size_t n) {
    if (!p) ++sdlAllocations;
    return sdlRealloc(p, n);
}

// Wraps SDL's allocator: what it allocated before still goes back to the same free.
void countSdlAllocations() {
    if (sdlMalloc) return;
    SDL_GetMemoryFunctions(&sdlMalloc, &sdlCalloc, &sdlRealloc, &sdlFree);
    SDL_SetMemoryFunctions(countingMalloc, countingCalloc, countingRealloc, sdlFree);
}

}  // namespace

// Every allocation of the process goes through these (glibc's own allocator underneath).
extern "C" void* __libc_malloc(std::size_t n);
extern "C" void* __libc_calloc(std::size_t n, std::size_t size);
extern "C" void* __libc_realloc(void* p, std::size_t n);
extern "C" void* malloc(std::size_t n) {
    ++everything;
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    ++everything;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
    if (!p) ++everything;
    return __libc_realloc(p, n);
}

// Counts every allocation of this program (the benchmark only, never the game).
// (GCC takes free() in a replaced operator delete for a mismatch once both are inlined.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace platform;

constexpr int ATLAS = 2048, CELL = 256;
constexpr int FRAMES = 100;

// Items sit off the 512-pixel grid by half a cell, so every other one spans two or four tiles.
TextureAtlasPtr makeBigAtlas() {
    auto bmp = std::make_shared<BitmapData>(ATLAS, ATLAS, 0);
    for (int y = 0; y < ATLAS; ++y)
        for (int x = 0; x < ATLAS; ++x) bmp->setPixel32(x, y, 0xFF000000u | static_cast<uint32_t>((x * 7) ^ (y * 13)));
    std::string xml = "<TextureAtlas imagePath=\"big.ean\">";
    for (int i = 0; i < 40; ++i)
        xml += "<SubTexture name=\"item " + std::to_string(i) + "\" x=\"" + std::to_string(CELL / 2 + (i % 7) * CELL) +
               "\" y=\"" + std::to_string(CELL / 2 + (i / 7) * CELL) + "\" width=\"200\" height=\"180\"/>";
    xml += "</TextureAtlas>";
    return std::make_shared<TextureAtlas>(Texture::fromBitmap(bmp), xml, "big");
}

class Ticker : public Sprite {
public:
    void onFrame(EnterFrameEvent& e) { elapsed += e.passedTime(); }
    double elapsed = 0;
};

struct Scene {
    std::shared_ptr<Ticker> ticker;
    TextFieldPtr score;
};

// `turned`: some images rotated, scaled and tinted as well (the software renderer draws rotated
// quads through a scratch surface of its own, so SDL allocates for those).
Scene buildStage(Stage& stage, const TextureAtlasPtr& atlas, bool turned = true) {
    Scene s;
    stage.addChild(std::make_shared<Quad>(1024, 600, 0x223344));
    s.ticker = std::make_shared<Ticker>();
    s.ticker->addEventListener(EventType::ENTER_FRAME, s.ticker.get(), &Ticker::onFrame);
    stage.addChild(s.ticker);
    for (int i = 0; i < 40; ++i) {
        auto img = std::make_shared<Image>(atlas->getTexture("item " + std::to_string(i)));
        img->setPosition(static_cast<float>((i % 8) * 120), static_cast<float>((i / 8) * 110));
        if (turned && i % 4 == 1) img->setRotation(static_cast<float>(i * 9));
        if (turned && i % 4 == 2) img->setScale(0.75f);
        if (turned && i % 4 == 3) img->setColor(0x88CCFF);
        s.ticker->addChild(img);
    }
    for (int i = 0; i < 10; ++i) {
        auto text = std::make_shared<TextField>(180, 40, "Found " + std::to_string(i), "mulan", 22, 0xFFFFFF);
        text->setPosition(static_cast<float>((i % 5) * 200), static_cast<float>(520 + (i / 5) * 40));
        stage.addChild(text);
    }
    s.score = std::make_shared<TextField>(160, 40, "0", "mulan", 26, 0xFFEE88);
    s.score->setPosition(860, 20);
    stage.addChild(s.score);
    // A slow tween keeps running through the whole measurement.
    Juggler::main().tween(s.ticker, 1000.0, Transitions::LINEAR)->moveTo(50, 0);
    return s;
}

bool startApp(benchmark::State& state) {
    // The dummy sound device: the sound events are pumped every frame too.
    if (!startHeadlessApp(state, true)) return false;
    countSdlAllocations();
    Random::seed(7);
    TextField::registerFont("mulan", gloam_font_mulan, static_cast<std::size_t>(gloam_font_mulan_end - gloam_font_mulan));
    TextField::setDefaultFont("mulan");
    return true;
}

void stopApp() {
    Juggler::main().purge();
    App::destroy();
    TextField::resetFonts();
}

void BM_SteadyStageAllocations(benchmark::State& state) {
    if (!startApp(state)) return;
    Scene scene = buildStage(App::instance().stage(), makeBigAtlas(), state.range(0) != 0);
    App::instance().stepFrames(10);  // uploads, text caches and scratch buffers settle
    long counted = 0, sdlCounted = 0, frames = 0;
    for (auto _ : state) {
        const long before = allocations.load(), sdlBefore = sdlAllocations.load();
        for (int i = 0; i < FRAMES; ++i) App::instance().step(1.0 / 60.0);
        counted += allocations.load() - before;
        sdlCounted += sdlAllocations.load() - sdlBefore;
        frames += FRAMES;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(counted) / std::max(1L, frames);
    state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdlCounted) / std::max(1L, frames);
    stopApp();
}
BENCHMARK(BM_SteadyStageAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A score counting up: a new text every frame, the same box.
void BM_CountingScoreAllocations(benchmark::State& state) {
    if (!startApp(state)) return;
    Scene scene = buildStage(App::instance().stage(), makeBigAtlas(), false);
    App::instance().stepFrames(10);
    long counted = 0, sdlCounted = 0, frames = 0, value = 10000;
    for (auto _ : state) {
        const long before = allocations.load(), sdlBefore = sdlAllocations.load();
        for (int i = 0; i < FRAMES; ++i) {
            scene.score->setText(std::to_string(++value));
            App::instance().step(1.0 / 60.0);
        }
        counted += allocations.load() - before;
        sdlCounted += sdlAllocations.load() - sdlBefore;
        frames += FRAMES;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(counted) / std::max(1L, frames);
    state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdlCounted) / std::max(1L, frames);
    stopApp();
}
BENCHMARK(BM_CountingScoreAllocations)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the real game ------------------------------------------------------------------------------

struct Counts {
    long ours = 0, sdl = 0, all = 0;
    static Counts now() { return {allocations.load(), sdlAllocations.load(), everything.load()}; }
    Counts operator-(const Counts& o) const { return {ours - o.ours, sdl - o.sdl, all - o.all}; }
};

// Frames counted one by one: the sum and the worst of each kind.
struct FrameTally {
    Counts sum, worst;
    long frames = 0, over1000 = 0;
    void add(const Counts& c) {
        sum = {sum.ours + c.ours, sum.sdl + c.sdl, sum.all + c.all};
        worst = {std::max(worst.ours, c.ours), std::max(worst.sdl, c.sdl), std::max(worst.all, c.all)};
        ++frames;
        if (c.all > 1000) ++over1000;
    }
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(std::max(1L, frames));
        state.counters["ours_per_frame"] = static_cast<double>(sum.ours) / n;
        state.counters["sdl_per_frame"] = static_cast<double>(sum.sdl) / n;
        state.counters["all_per_frame"] = static_cast<double>(sum.all) / n;
        state.counters["ours_worst"] = static_cast<double>(worst.ours);
        state.counters["all_worst"] = static_cast<double>(worst.all);
        state.counters["frames_over_1000"] = static_cast<double>(over1000);
    }
};

constexpr int GAME_FRAMES = 600;  // ten seconds of the frame clock

// GLOAM_BENCH_WINDOW=1 (with SDL_VIDEODRIVER=x11): a real window, so that showing each frame
// counts too.
GameHarness::Options harnessOptions() {
    GameHarness::Options options;
    options.window = std::getenv("GLOAM_BENCH_WINDOW") != nullptr;
    return options;
}

bool bootInto(benchmark::State& state, GameHarness& h, const std::string& name) {
    countSdlAllocations();
    if (gamestates::bootWithProfile(h) && gamestates::enter(h, name)) return true;
    state.SkipWithError(("could not reach " + name).c_str());
    return false;
}

void BM_GameFrameAllocations(benchmark::State& state, const std::string& name) {
    GameHarness h(harnessOptions());
    if (!bootInto(state, h, name)) return;
    FrameTally tally;
    for (auto _ : state) {
        for (int i = 0; i < GAME_FRAMES; ++i) {
            const Counts before = Counts::now();
            h.step();
            tally.add(Counts::now() - before);
        }
    }
    tally.report(state);
}

// The score counting up after a big win, in a level at rest: every frame a new text.
void BM_CountUpAllocations(benchmark::State& state) {
    GameHarness h(harnessOptions());
    if (!bootInto(state, h, "ClassicAtRest")) return;
    FrameTally tally;
    for (auto _ : state) {
        ScoreManager::updateScore(250000);
        h.step(2);  // the first new width of the text
        while (ScoreManager::updatingScore) {
            const Counts before = Counts::now();
            h.step();
            tally.add(Counts::now() - before);
        }
    }
    tally.report(state);
    state.counters["frames"] = static_cast<double>(tally.frames);
}

// The real loop on ALSA without a sound card, as the game runs on a machine without one: after a
// second to settle, ten seconds in which a frame hook makes every frame come and counts what the
// process allocated meanwhile.
void BM_NoSoundCardAllocations(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    GameHarness h(harnessOptions());
    const bool up = bootInto(state, h, "Title");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!up) return;
    auto& app = App::instance();
    FrameTally tally;
    for (auto _ : state) {
        bool counting = false;
        Counts last;
        app.addFrameHook(&tally, [&](double) {
            const Counts now = Counts::now();
            if (counting) tally.add(now - last);
            last = now;
        });
        app.setTimeout(1.0, [&] { counting = true; });
        app.setTimeout(11.0, [&] { app.quit(); });
        app.run();
        app.removeFrameHook(&tally);
    }
    tally.report(state);
}

struct Registration {
    Registration() {
        gamestates::useBuildData();
        if (!std::getenv("GLOAM_BENCH_WINDOW")) setenv("SDL_VIDEODRIVER", "dummy", 0);
        for (const char* s : {"Title", "ClassicAtRest", "StartDialogOpen", "ClassicZoomed", "Match3", "MagicLens", "Night"})
            benchmark::RegisterBenchmark(("BM_GameFrameAllocations/" + std::string(s)).c_str(), BM_GameFrameAllocations,
                                         std::string(s))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        benchmark::RegisterBenchmark("BM_CountUpAllocations", BM_CountUpAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark("BM_NoSoundCardAllocations", BM_NoSoundCardAllocations)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
};
const Registration registration;

}  // namespace

BENCHMARK_MAIN();
