#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Stage.h"
#include "platform/input/TouchEvent.h"

namespace platform {

class Juggler;

struct AppConfig {
    std::string title = "Gloamstead";
    int windowWidth = 1024, windowHeight = 600;
    bool headless = false;      // offscreen video, dummy audio, manual clock
    int frameRate = 60;
    bool audio = true;
    // Renderer level asked for first: 0 accelerated + vsync, 1 accelerated, 2 software (headless
    // is always 2). An accelerated renderer is taken only on graphics hardware; an OpenGL that
    // draws on the processor counts only with `acceptSoftwareGl` (it draws this game slower than
    // SDL's own software renderer). GLOAMSTEAD_RENDERER=software|accelerated in the environment
    // overrides both (accelerated: any accelerated renderer SDL can make).
    int rendererLevel = 0;
    bool acceptSoftwareGl = false;
    // Loading an OpenGL driver to see whether it draws on the processor costs every start time and
    // memory, so: no OpenGL is tried where `deviceDir` holds no graphics device node; what a try
    // found is remembered in `rendererMemory` for the graphics stack it was made on (empty:
    // measured at every start); and a fresh stack is first asked by the probe process
    // `rendererProbe` (a command, see renderer::runProbe; empty: measured in this process).
    std::string deviceDir = "/dev";
    std::string rendererMemory;
    std::vector<std::string> rendererProbe;
    // Draw the window. Frames in which nothing on the stage changed are never drawn; headless runs
    // may switch drawing off altogether: readStagePixels and screenshots draw the stage on demand
    // either way.
    bool drawEveryFrame = true;
};

// The application: window, renderer, frame loop, input and services. One instance.
// Order within a frame: input, enter-frame events, animation (juggler), asset uploads, render.
// Every callback is delivered on the main thread.
class App {
public:
    static App& instance();
    static bool exists();
    // Creates the window and renderer; false with a message in `error`.
    static bool create(const AppConfig& config, std::string* error = nullptr);
    static void destroy();  // tests: tear everything down for a fresh start

    Stage& stage();
    std::shared_ptr<Stage> stagePtr();
    Juggler& juggler();
    const AppConfig& config() const;

    // Runs the real loop until quit() (not headless). Frames come on the beat of the frame rate
    // while something needs them; otherwise the loop sleeps until the next thing is due or an
    // event comes, and the frame after it steps by the real time that passed.
    int run();
    // Seconds on the frame clock until a frame has work: 0 when the next one does, NO_FRAME_DUE
    // when nothing waits for time. Asked of: input not yet delivered, a picture to draw, the
    // enter-frame listeners (every frame, unless a listener says when it is due), the juggler,
    // timers, the loaders, sound events, requests and answers in flight, frame hooks.
    double frameDueIn();
    // Waits at most `seconds` for an event (input, the window, another thread's wakeMainLoop);
    // true when one came. The event stays queued for the next frame.
    bool waitForEvents(double seconds);
    // One frame with a fixed step (headless tests and the real loop alike).
    void step(double seconds);
    void stepFrames(int frames, double seconds = 1.0 / 60.0);
    double frameTime() const;  // the step of the last frame

    void setFrameRate(int fps);
    int frameRate() const;
    // Stopping halts frames, animation and input.
    void start();
    void stop();
    bool isStopped() const;

    void quit();
    bool quitRequested() const;
    // Gives the window the picture in a PNG file as its icon. False, with nothing changed, when
    // the file cannot be read as a picture of at most MAX_ICON_SIDE pixels a side.
    bool setWindowIcon(const std::string& path);
    static constexpr int MAX_ICON_SIDE = 512;
    // Opens a web page in the browser: only addresses the program itself holds.
    bool openURL(const std::string& url);
    // One-shot timer on the frame clock; returns an id for cancelTimer.
    int setTimeout(double seconds, std::function<void()> fn);
    void cancelTimer(int id);
    void requestGarbageCollection() {}
    // Tells the player something they must read before going on: a message box on the desktop.
    // Headless runs and runs without a display show nothing; every message is logged and kept in
    // messagesShown either way.
    enum class MessageKind { ERROR, WARNING };
    static void showMessage(MessageKind kind, const std::string& title, const std::string& message);
    // Why the program cannot go on.
    static void showErrorMessage(const std::string& title, const std::string& message);
    // The messages of this app, oldest first ("title: message").
    static const std::vector<std::string>& messagesShown();

    // SIGHUP, SIGINT and SIGTERM ask for a window close (the game saves, then the program ends
    // normally) instead of killing the program. main calls it first of all; it also unblocks the
    // three signals, so one sent before that moment is taken as soon as it is.
    static void catchStopSignals();

    // Window size; the stage is stretched over it on each axis separately.
    void resizeWindow(int w, int h);
    int windowWidth() const;
    int windowHeight() const;
    // Native pixels <-> stage coordinates.
    Point nativeToStage(float nx, float ny) const;
    Point stageToNative(float sx, float sy) const;
    // Pixels drawn per stage pixel on each axis (finer than native pixels on a high-density
    // screen): what decides whether a small move shows.
    Point drawnScale() const;

    // ---- test harness hooks (work in the real loop too) ----
    void injectTouch(int id, TouchPhase phase, float stageX, float stageY);  // delivered next frame
    void injectTap(float stageX, float stageY, int id = 0);                  // began now, ended next frame
    // Mouse wheel notches at a stage point (up positive): a pinch around it over the next frames,
    // like a real wheel; ignored while the left button is down or the app is stopped.
    void injectWheel(float stageX, float stageY, int notches);
    void injectKey(uint32_t keyCode, bool down = true);
    void injectText(const std::string& utf8);
    void injectActivate(bool active);  // activate / deactivate
    void injectClose();                // window close requested
    // A touch at native window pixels, mapped to the stage like a real one.
    void injectNativeTouch(int id, TouchPhase phase, float nativeX, float nativeY);
    // Whether a listener called preventDefault on the last key delivered.
    bool lastKeyDefaultPrevented() const;
    // Addresses openURL accepted (headless runs record them instead of starting a browser).
    const std::vector<std::string>& openedURLs() const;
    // The renderer level that was created (see AppConfig::rendererLevel), SDL's name of the
    // renderer ("software", "opengl", ...) and, for OpenGL, the name of the GL renderer.
    int rendererLevel() const;
    const std::string& rendererName() const;
    const std::string& glRenderer() const;
    // Draws the next frame even if nothing changed (a picture on the window was lost).
    void requestRedraw();
    // Frames drawn and shown on the window since the app was made.
    uint64_t framesPresented() const;
    // The rendered stage, 1024 x 600 ARGB, exactly as drawn (drawn afresh for the reading).
    std::vector<uint32_t> readStagePixels();
    // The window's pixels as they were last shown, ARGB at the window's size (the software
    // renderer keeps them between frames; other renderers may not).
    std::vector<uint32_t> readWindowPixels();
    // How many cached container pictures were drawn anew since the app was made.
    int cachedPicturesDrawn() const;
    // How many scaled pictures were drawn filtered since the app was made, each stretched anew
    // by the software renderer.
    int filteredStretchesDrawn() const;
    // How many frames were drawn over kept pixels of what lies under a change repeating in place.
    uint64_t framesDrawnOverKeptPixels() const;
    // A zoomed scene's picture is drawn off the main thread while the frames go on; with `finish`
    // each frame that starts one waits for it, so that frames come out the same however busy the
    // machine is (tests).
    static void finishPicturesInFrame(bool finish);
    uint32_t stagePixel(int x, int y);
    bool saveScreenshot(const std::string& pngPath);
    DisplayObject* objectAt(float stageX, float stageY);

    // Frame-rate and memory overlay drawn above everything.
    void showStats(bool show);
    bool statsShown() const;

    // Hooks for platform parts that need a turn each frame.
    void addFrameHook(const void* owner, std::function<void(double)> fn);
    void removeFrameHook(const void* owner);
    // Drawing in native pixels above the stage (detail::drawNativeTexture works inside).
    void addOverlayHook(const void* owner, std::function<void()> fn);
    void removeOverlayHook(const void* owner);

    struct Impl;
    Impl& impl();

private:
    App();
    ~App();
    std::unique_ptr<Impl> impl_;
    static App* instance_;
};

// GPU capability probe stand-in: tries renderer levels richest first; answers asynchronously on
// a later frame. A "created" answer without a working renderer counts as a failure.
namespace gpu {
void probe(int level, std::function<void(bool ok)> answer);
// False when the renderer in use is known to offer less than `level`: a probe of it would fail
// without asking the GPU for anything, so nothing needs time to settle after it.
bool mayOffer(int level);
const char* levelName(int level);  // "accelerated+vsync", "accelerated", "software"
}  // namespace gpu

// Storage permission stand-in: granted when the save folder exists (or can be made) and is
// writable.
namespace storage {
bool permissionGranted(const std::string& folder, std::string* reason = nullptr);
}

}  // namespace platform
