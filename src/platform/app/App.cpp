#include "platform/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/app/AppImpl.h"
#include "platform/app/Http.h"
#include "platform/app/NativeExtension.h"
#include "platform/app/RendererChoice.h"
#include "platform/assets/AssetManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/FrameWake.h"
#include "platform/core/Log.h"
#include "platform/display/TextureData.h"
#include "platform/input/TextInput.h"
#include "platform/store/LocalStore.h"
#include "platform/tween/Juggler.h"

namespace platform {

App* App::instance_ = nullptr;
uint32_t App::Impl::wakeEvent = static_cast<uint32_t>(-1);
std::atomic<bool> App::Impl::wakePending{false};

namespace {
constexpr Uint32 SDL_PARTS = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
constexpr double ASSET_BUDGET = 0.006;  // seconds of uploads per frame
constexpr int TILES_AHEAD = 2;          // tiles of kept pictures made ahead per frame, well under a millisecond each
// A frame steps by the real time since the last one, but by at most this much more than the loop
// chose to wait: a stall (a debugger, a suspended machine) must not jump the game ahead.
constexpr double MAX_STALL = 0.25;
// The longest sleep with nothing due: every source of work wakes the loop, this is a safety net.
constexpr double MAX_IDLE_WAIT = 1.0;

// One wake event in the queue at a time; the frame that takes it allows the next.
void pushWakeEvent() {
    if (App::Impl::wakeEvent == static_cast<uint32_t>(-1) || App::Impl::wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = App::Impl::wakeEvent;
    if (SDL_PushEvent(&e) <= 0) App::Impl::wakePending = false;
}

Uint32 rendererFlags(int level) {
    switch (level) {
        case 0: return SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
        case 1: return SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        default: return SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE;
    }
}

constexpr double PROBE_TIMEOUT = 5.0;  // seconds a probe process may take to name its renderer

// What decides the renderer, read only as far as the decision needs it.
renderer::Facts rendererFacts(const AppConfig& config) {
    renderer::Facts f;
    const char* forced = std::getenv("GLOAMSTEAD_RENDERER");
    f.forced = forced ? forced : "";
    f.headless = config.headless;
    f.acceptSoftwareGl = config.acceptSoftwareGl;
    f.level = config.rendererLevel;
    f.graphicsDevice = !f.headless && renderer::hasGraphicsDevice(config.deviceDir);
    if (f.graphicsDevice) {
        f.stack = renderer::describeStack(config.deviceDir);
        if (!config.rendererMemory.empty()) f.remembered = renderer::readFile(config.rendererMemory);
    }
    return f;
}
}  // namespace

App::App() : impl_(std::make_unique<Impl>()) {}
App::~App() = default;

App& App::instance() {
    if (!instance_) {
        log::error("the app was used before App::create");
        std::abort();
    }
    return *instance_;
}

bool App::exists() { return instance_ != nullptr; }
App::Impl& App::impl() { return *impl_; }

bool App::create(const AppConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        log::error(why);
        return false;
    };
    if (instance_) return fail("the app exists already");
    // Environment variables still win over these hints.
    if (config.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint("SDL_AUDIODRIVER", "dummy");
    }
    // The stop signals are the game's own (catchStopSignals): SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_PARTS) != 0) return fail(std::string("cannot start SDL video: ") + SDL_GetError());

    forgetShownMessages();
    App* app = new App();
    Impl& m = *app->impl_;
    m.config = config;
    m.frameRate = std::clamp(config.frameRate, 1, 240);
    m.winW = std::max(1, config.windowWidth);
    m.winH = std::max(1, config.windowHeight);
    Uint32 flags = config.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    m.window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m.winW, m.winH, flags));
    if (!m.window) {
        std::string why = std::string("cannot open the window: ") + SDL_GetError();
        delete app;
        SDL_QuitSubSystem(SDL_PARTS);
        SDL_Quit();
        return fail(why);
    }
    // Richest level asked for first, then simpler ones: hardware when there is any.
    renderer::Facts facts = rendererFacts(config);
    renderer::Plan plan = renderer::plan(facts);
    if (plan.askProbe && !config.rendererProbe.empty()) {
        facts.probed = renderer::probeInChild(config.rendererProbe, PROBE_TIMEOUT);
        if (facts.probed) plan = renderer::plan(facts);
    }
    log::debug("renderer: " + std::string(gpu::levelName(plan.firstLevel)) + " first (" + plan.why + ")");
    std::string triedGl = facts.probed ? facts.probed->gl : "", triedVersion = facts.probed ? facts.probed->version : "";
    for (int level = plan.firstLevel; level <= 2 && !m.renderer; ++level) {
        // The software renderer draws into the window surface; without this SDL backs that
        // surface with a GPU context of its own, which headless runs neither need nor clean up.
        if (level == 2) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m.renderer.reset(SDL_CreateRenderer(m.window.get(), -1, rendererFlags(level)));
        m.rendererLevel = level;
        if (!m.renderer) continue;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(m.renderer.get(), &info);
        m.rendererName = info.name ? info.name : "";
        std::string version;
        renderer::glStrings(m.rendererName, m.glRenderer, version);
        if (level < 2) {
            triedGl = m.glRenderer;
            triedVersion = version;
        }
        if (level < 2 && renderer::drawsOnProcessor(m.glRenderer) && !plan.anyAccelerated) {
            log::info("the accelerated renderer would draw on the processor (" + m.glRenderer +
                      "); SDL's software renderer draws this game faster");
            m.renderer.reset();
            level = 1;  // the next try is the software renderer
        }
    }
    if (m.renderer && plan.remember && !config.rendererMemory.empty()) {
        const renderer::Remembered found{renderer::stackKey(facts.stack), triedGl, triedVersion, m.rendererLevel == 2};
        const std::string text = renderer::format(found);
        if (text != facts.remembered && !renderer::writeFile(config.rendererMemory, text))
            log::warn("cannot remember the renderer in " + config.rendererMemory);
    }
    if (!m.renderer) {
        std::string why = std::string("cannot create a renderer: ") + SDL_GetError();
        delete app;
        SDL_QuitSubSystem(SDL_PARTS);
        SDL_Quit();
        return fail(why);
    }
    SDL_StopTextInput();  // on only while a text input has focus
    m.support = std::make_unique<SdlRenderSupport>(m.renderer.get());
    // The software renderer copies pictures in the window's own format without converting each
    // pixel, so opaque ones are kept in it.
    Uint32 opaqueFormat = 0;
    if (m.rendererName == "software" && SDL_GetWindowPixelFormat(m.window.get()) == SDL_PIXELFORMAT_RGB888)
        opaqueFormat = SDL_PIXELFORMAT_RGB888;
    TextureData::setRenderer(m.renderer.get(), opaqueFormat);
    m.keepsPicture = m.rendererName == "software";
    m.windowFormat = SDL_GetWindowPixelFormat(m.window.get());
    m.stage = std::make_shared<Stage>();
    m.stage->setNativeSize(m.winW, m.winH);
    if (config.audio) {
        audio::init();
        m.audioStarted = true;
    }
    if (Impl::wakeEvent == static_cast<uint32_t>(-1)) Impl::wakeEvent = SDL_RegisterEvents(1);
    Impl::wakePending = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    m.sleepsInWait = driver && (std::string(driver) == "x11" || std::string(driver) == "wayland");
    setMainLoopWaker(&pushWakeEvent);
    NativeTextInput::setFocusHandler([](NativeTextInput* now) {
        if (now) SDL_StartTextInput();
        else SDL_StopTextInput();
    });
    if (NativeTextInput::focused()) SDL_StartTextInput();
    instance_ = app;
    return true;
}

void App::destroy() {
    if (!instance_) return;
    Impl& m = *instance_->impl_;
    NativeTextInput::setFocusHandler(nullptr);
    Juggler::main().purge();
    // Take the whole list down: no listener of a finished run may be called again.
    m.stage->dispose();
    DisplayObject::releaseDeferred();
    m.timers.clear();
    m.frameHooks.clear();
    m.overlayHooks.clear();
    m.hookScratch.clear();
    AssetManager::dropDecodedAhead();
    if (m.audioStarted) audio::shutdown();
    TextureData::releaseAll();
    TextureData::setRenderer(nullptr);
    m.stageTarget.reset();
    m.support.reset();
    m.underChange.release();
    m.renderer.reset();
    m.window.reset();
    SDL_StopTextInput();
    setMainLoopWaker(nullptr);  // no thread may push an event while the queue goes away
    SDL_QuitSubSystem(SDL_PARTS);
    SDL_Quit();
    delete instance_;
    instance_ = nullptr;
    // The last save reaches the disk before the program ends, however it was asked to close.
    LocalStore::waitForWrites();
}

Stage& App::stage() { return *impl_->stage; }
std::shared_ptr<Stage> App::stagePtr() { return impl_->stage; }
Juggler& App::juggler() { return Juggler::main(); }
const AppConfig& App::config() const { return impl_->config; }
double App::frameTime() const { return impl_->frameTime; }
int App::rendererLevel() const { return impl_->rendererLevel; }
const std::string& App::rendererName() const { return impl_->rendererName; }
const std::string& App::glRenderer() const { return impl_->glRenderer; }
void App::requestRedraw() { impl_->redrawRequested = true; }
uint64_t App::framesPresented() const { return impl_->framesPresented; }

void App::setFrameRate(int fps) { impl_->frameRate = std::clamp(fps, 1, 240); }
int App::frameRate() const { return impl_->frameRate; }
void App::start() { impl_->stopped = false; }
void App::stop() { impl_->stopped = true; }
bool App::isStopped() const { return impl_->stopped; }
void App::quit() { impl_->quit = true; }
bool App::quitRequested() const { return impl_->quit; }

// Frames start on a steady beat of the frame rate while the next frame has work (a drawn frame
// may already have waited for the screen's refresh in its present). When nothing is due before
// the next beat, the loop sleeps until it is, or until an event comes, and starts the beat again
// from there.
int App::run() {
    Impl& m = *impl_;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double due = static_cast<double>(last);
    double waited = 0;  // what the loop chose to wait before this frame
    while (!m.quit) {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = std::min(waited + MAX_STALL, (now - last) / freq);
        last = now;
        step(dt);
        const double period = freq / m.frameRate;
        due += period;
        const double after = static_cast<double>(SDL_GetPerformanceCounter());
        waited = 0;
        if (after >= due) {
            if (after - due > period) due = after;  // far behind: start afresh, do not race to catch up
            continue;
        }
        const double untilBeat = (due - after) / freq;
        const double idle = std::min(frameDueIn(), MAX_IDLE_WAIT);
        if (idle <= untilBeat) {
            const double waitMs = untilBeat * 1000.0;
            if (waitMs >= 1.0) SDL_Delay(static_cast<Uint32>(waitMs));
            waited = untilBeat;
            continue;
        }
        waitForEvents(idle);
        const double woke = static_cast<double>(SDL_GetPerformanceCounter());
        waited = (woke - after) / freq;
        due = woke;
    }
    return 0;
}

bool App::waitForEvents(double seconds) {
    Impl& m = *impl_;
    // Whole milliseconds, rounded up and one more: waking before the thing that is due would only
    // bring a frame with nothing to do.
    const double ms = std::clamp(std::ceil(seconds * 1000.0) + 1.0, 0.0, 1e9);
    if (m.sleepsInWait) return SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) != 0;
    // Other drivers would have SDL look every millisecond: look once a frame period instead, on
    // the clock the frame steps are measured by.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double end = static_cast<double>(SDL_GetPerformanceCounter()) + ms * freq / 1000.0;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        const double left = (end - static_cast<double>(SDL_GetPerformanceCounter())) * 1000.0 / freq;
        if (left <= 0) return false;
        SDL_Delay(static_cast<Uint32>(std::ceil(std::min(left, 1000.0 / m.frameRate))));
    }
}

double App::frameDueIn() {
    Impl& m = *impl_;
    if (m.quit || !m.touchQueue.empty() || !m.inputQueue.empty() || m.wheelStage != Impl::WheelStage::IDLE ||
        m.wheelNotches != 0 || !m.frameHooks.empty() || (m.config.drawEveryFrame && m.needsDraw()) ||
        PictureTiles::wanted() > 0)
        return 0;
    double due = NO_FRAME_DUE;
    if (!m.stopped) {
        due = Juggler::main().frameDueIn();
        // A tween that moves every frame (a pulse that never stops) answers for everyone: the
        // walk over the display list for enter-frame listeners is spared.
        if (due <= 0) return 0;
        m.enterFrameTargets.clear();
        DisplayObject::collectEnterFrameTargets(*m.stage, m.enterFrameTargets);
        for (const DisplayObjectPtr& o : m.enterFrameTargets)
            if (!o->isDisposed()) due = std::min(due, o->listenersDueIn(EventType::ENTER_FRAME));
        m.enterFrameTargets.clear();
    }
    for (const Impl::Timer& t : m.timers) due = std::min(due, t.due - m.clock);
    if (HttpRequest::numOpen() > 0 || NativeExtension::hasPending()) due = 0;
    due = std::min({due, AssetManager::frameDueIn(), audio::frameDueIn()});
    return std::max(0.0, due);
}

// One frame: input, enter-frame events, animation, services, drawing. While stopped the display
// list gets no input, frames or animation; activation, timers and services go on.
void App::step(double seconds) {
    Impl& m = *impl_;
    m.frameTime = seconds;
    DisplayObject::setInFrame(true);
    TextureData::collectGarbage();
    m.pollSdl();
    m.processAppInput();
    if (!m.stopped) {
        m.processTouches();
        m.processKeys();
        m.dispatchEnterFrame(seconds);
        Juggler::main().advanceTime(seconds);
    } else {
        m.touchQueue.clear();
        m.touches.clear();  // a touch held across a stop starts afresh
        m.inputQueue.erase(std::remove_if(m.inputQueue.begin(), m.inputQueue.end(),
                                          [](const Impl::AppInput& i) { return i.kind == Impl::Kind::KEY || i.kind == Impl::Kind::TEXT; }),
                           m.inputQueue.end());
    }
    m.clock += seconds;
    m.runTimers();
    AssetManager::pumpAll(ASSET_BUDGET);
    audio::pumpEvents();
    HttpRequest::pumpAll();
    NativeExtension::pumpAll();
    m.runHooks(m.frameHooks, seconds);
    m.statsFrames++;
    m.statsTime += seconds;
    if (m.config.drawEveryFrame && m.needsDraw()) m.render();
    PictureTiles::makeAhead(TILES_AHEAD);
    DisplayObject::setInFrame(false);
    DisplayObject::releaseDeferred();
}

void App::stepFrames(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) step(seconds);
}

void App::Impl::dispatchEnterFrame(double seconds) {
    enterFrameTargets.clear();
    DisplayObject::collectEnterFrameTargets(*stage, enterFrameTargets);
    for (std::size_t i = 0; i < enterFrameTargets.size(); ++i) {
        DisplayObject* o = enterFrameTargets[i].get();
        if (o->isDisposed()) continue;
        EnterFrameEvent e(seconds);
        o->dispatchEvent(e);
    }
    enterFrameTargets.clear();
}

// ---- timers and hooks ------------------------------------------------------------------------------

int App::setTimeout(double seconds, std::function<void()> fn) {
    int id = impl_->nextTimerId++;
    impl_->timers.push_back({id, impl_->clock + std::max(0.0, seconds), std::move(fn)});
    return id;
}

void App::cancelTimer(int id) {
    auto& t = impl_->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [id](const Impl::Timer& x) { return x.id == id; }), t.end());
}

void App::Impl::runTimers() {
    // Timers set by a callback wait for the next frame at least.
    const int lastId = nextTimerId - 1;
    for (;;) {
        auto due = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->id <= lastId && it->due <= clock + 1e-9 && (due == timers.end() || it->due < due->due)) due = it;
        if (due == timers.end()) return;
        std::function<void()> fn = std::move(due->fn);
        timers.erase(due);
        if (fn) fn();
    }
}

void App::addFrameHook(const void* owner, std::function<void(double)> fn) {
    removeFrameHook(owner);
    impl_->frameHooks.push_back(std::make_shared<Impl::Hook>(Impl::Hook{owner, std::move(fn)}));
}

void App::removeFrameHook(const void* owner) {
    auto& h = impl_->frameHooks;
    for (auto& x : h)
        if (x->owner == owner) x->removed = true;
    h.erase(std::remove_if(h.begin(), h.end(), [](const auto& x) { return x->removed; }), h.end());
}

void App::addOverlayHook(const void* owner, std::function<void()> fn) {
    removeOverlayHook(owner);
    impl_->overlayHooks.push_back(
        std::make_shared<Impl::Hook>(Impl::Hook{owner, [f = std::move(fn)](double) { f(); }}));
}

void App::removeOverlayHook(const void* owner) {
    auto& h = impl_->overlayHooks;
    for (auto& x : h)
        if (x->owner == owner) x->removed = true;
    h.erase(std::remove_if(h.begin(), h.end(), [](const auto& x) { return x->removed; }), h.end());
}

void App::Impl::runHooks(std::vector<std::shared_ptr<Hook>>& hooks, double seconds) {
    if (hooks.empty()) return;
    std::size_t base = hookScratch.size();  // overlay hooks may run from inside a frame hook's turn
    hookScratch.insert(hookScratch.end(), hooks.begin(), hooks.end());
    for (std::size_t i = base; i < hookScratch.size(); ++i) {
        std::shared_ptr<Hook> h = hookScratch[i];
        if (!h->removed) h->fn(seconds);
    }
    hookScratch.resize(base);
}

// ---- drawing ---------------------------------------------------------------------------------------

// A frame is drawn when the stage changed since the last one, when the window asked for it, and
// while something above the stage draws that says nothing of its changes (overlay hooks, stats).
bool App::Impl::needsDraw() const {
    return redrawRequested || stage->needsRedraw() || !overlayHooks.empty() || statsShown ||
           NativeTextInput::lookOfAll() != drawnInputs;
}

void App::Impl::render() {
    // Marked first: what changes while the frame draws is drawn again next frame.
    stage->redrawn();
    bool everything = redrawRequested || !shownValid;
    redrawRequested = false;
    drawnInputs = NativeTextInput::lookOfAll();
    SDL_Renderer* r = renderer.get();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    DrawList& list = frames[1 - shown];
    support->beginFrame();
    list.reset(ow, oh);
    Matrix base;
    base.a = static_cast<float>(ow) / Stage::STAGE_WIDTH;
    base.d = static_cast<float>(oh) / Stage::STAGE_HEIGHT;
    support->begin(list, base * stage->transformationMatrix(), ow, oh);
    stage->render(*support, 1.0f);
    support->end();

    Matrix native;
    native.a = static_cast<float>(ow) / winW;
    native.d = static_cast<float>(oh) / winH;
    support->begin(list, native, ow, oh, false);
    SdlRenderSupport::setOverlay(support.get());
    NativeTextInput::renderAll();
    runHooks(overlayHooks, frameTime);
    if (statsShown) renderStats();
    SdlRenderSupport::setOverlay(nullptr);
    support->end();

    // Only where this frame's draws differ from those of the picture on the window.
    std::size_t firstChange = 0;
    if (!everything && !DrawList::damage(frames[shown], list, damage, &firstChange)) everything = true;
    shown = 1 - shown;
    shownValid = true;
    if (!everything && damage.empty()) return;  // the same picture: nothing drawn, nothing shown
    ++framesPresented;
    SDL_SetRenderTarget(r, nullptr);
    // The software renderer draws into the window's own pixels, which keep the last picture:
    // there the changed parts are drawn and shown alone. Other renderers draw whole frames.
    if (!everything && keepsPicture) {
        underChange.draw(r, list, damage, firstChange, windowFormat);
        SDL_RenderFlush(r);
        SDL_UpdateWindowSurfaceRects(window.get(), damage.data(), static_cast<int>(damage.size()));
        return;
    }
    underChange.forget();
    list.execute(r);
    SDL_RenderPresent(r);
}

std::vector<uint32_t> App::readStagePixels() {
    Impl& m = *impl_;
    SDL_Renderer* r = m.renderer.get();
    std::vector<uint32_t> px(static_cast<std::size_t>(Stage::STAGE_WIDTH) * Stage::STAGE_HEIGHT, 0);
    if (!m.stageTarget)
        m.stageTarget.reset(TextureData::makeTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Stage::STAGE_WIDTH,
                                                     Stage::STAGE_HEIGHT));
    m.support->beginFrame();
    m.readback.reset(Stage::STAGE_WIDTH, Stage::STAGE_HEIGHT);
    m.support->begin(m.readback, m.stage->transformationMatrix(), Stage::STAGE_WIDTH, Stage::STAGE_HEIGHT, true, true);
    m.stage->render(*m.support, 1.0f);
    m.support->end();
    if (!m.stageTarget || SDL_SetRenderTarget(r, m.stageTarget.get()) != 0) {
        log::warn(std::string("cannot read the stage back: ") + SDL_GetError());
        return px;
    }
    m.readback.execute(r);
    SDL_RenderFlush(r);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), Stage::STAGE_WIDTH * 4);
    SDL_SetRenderTarget(r, nullptr);
    for (uint32_t& p : px) p |= 0xFF000000u;  // the stage is opaque; blending rounds the alpha
    return px;
}

std::vector<uint32_t> App::readWindowPixels() {
    Impl& m = *impl_;
    SDL_Renderer* r = m.renderer.get();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    std::vector<uint32_t> px(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh), 0);
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderFlush(r);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), ow * 4);
    for (uint32_t& p : px) p |= 0xFF000000u;
    return px;
}

int App::cachedPicturesDrawn() const { return impl_->support->cacheRenders(); }
int App::filteredStretchesDrawn() const { return impl_->support->filteredStretches(); }

uint64_t App::framesDrawnOverKeptPixels() const { return impl_->underChange.framesOverKept(); }

void App::finishPicturesInFrame(bool finish) { SdlRenderSupport::finishPicturesInFrame(finish); }

uint32_t App::stagePixel(int x, int y) {
    if (x < 0 || y < 0 || x >= Stage::STAGE_WIDTH || y >= Stage::STAGE_HEIGHT) return 0;
    return readStagePixels()[static_cast<std::size_t>(y) * Stage::STAGE_WIDTH + x];
}

bool App::saveScreenshot(const std::string& pngPath) {
    BitmapData bmp(Stage::STAGE_WIDTH, Stage::STAGE_HEIGHT);
    bmp.pixels() = readStagePixels();
    return bmp.savePng(pngPath);
}

DisplayObject* App::objectAt(float stageX, float stageY) { return impl_->stage->hitTestAt(stageX, stageY); }

void App::showStats(bool show) { impl_->statsShown = show; }
bool App::statsShown() const { return impl_->statsShown; }

// Frames per second and resident memory in megabytes, in small block digits at the top left.
void App::Impl::renderStats() {
    if (statsTime >= 0.5) {
        fps = statsFrames / statsTime;
        statsFrames = 0;
        statsTime = 0;
        long pages = 0, resident = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        residentMb = resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    static const uint16_t DIGITS[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    constexpr float PX = 2;
    support->pushMatrix(Matrix{});
    Matrix box;
    box.tx = 2;
    box.ty = 2;
    support->pushMatrix(box);
    support->drawQuad(86, 28, 0x000000, 0.6f, BlendMode::NORMAL);
    support->popMatrix();
    auto drawNumber = [&](int value, float x, float y, uint32_t color) {
        char text[16];
        int n = std::snprintf(text, sizeof text, "%d", std::clamp(value, 0, 99999));
        for (int i = 0; i < n; ++i) {
            uint16_t bits = DIGITS[text[i] - '0'];
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (bits & (1 << (14 - row * 3 - col))) {
                        Matrix m;
                        m.tx = x + (i * 4 + col) * PX;
                        m.ty = y + row * PX;
                        support->pushMatrix(m);
                        support->drawQuad(PX, PX, color, 1, BlendMode::NORMAL);
                        support->popMatrix();
                    }
        }
    };
    drawNumber(static_cast<int>(fps + 0.5), 6, 6, 0x66FF66);
    drawNumber(static_cast<int>(residentMb + 0.5), 6, 18, 0xFFDD44);
    support->popMatrix();
}

// ---- window ----------------------------------------------------------------------------------------

void App::resizeWindow(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    SDL_SetWindowSize(impl_->window.get(), w, h);
    impl_->applyWindowSize(w, h);
}

int App::windowWidth() const { return impl_->winW; }
int App::windowHeight() const { return impl_->winH; }

Point App::Impl::nativeToStage(float nx, float ny) const {
    return {nx * Stage::STAGE_WIDTH / winW, ny * Stage::STAGE_HEIGHT / winH};
}
Point App::nativeToStage(float nx, float ny) const { return impl_->nativeToStage(nx, ny); }
Point App::stageToNative(float sx, float sy) const {
    return {sx * impl_->winW / Stage::STAGE_WIDTH, sy * impl_->winH / Stage::STAGE_HEIGHT};
}

Point App::drawnScale() const {
    int ow = impl_->winW, oh = impl_->winH;
    if (impl_->renderer) SDL_GetRendererOutputSize(impl_->renderer.get(), &ow, &oh);
    return {static_cast<float>(ow) / Stage::STAGE_WIDTH, static_cast<float>(oh) / Stage::STAGE_HEIGHT};
}

void App::Impl::applyWindowSize(int w, int h) {
    if (w == winW && h == winH) return;
    winW = w;
    winH = h;
    redrawRequested = true;
    stage->setNativeSize(w, h);
    AppInput in(Kind::RESIZE);
    in.w = w;
    in.h = h;
    inputQueue.push_back(std::move(in));
}

}  // namespace platform
