#pragma once
#include <SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/display/SdlRenderSupport.h"
#include "platform/input/KeyboardEvent.h"

namespace platform {

// The stop signal caught since the last call (0: none); the frame loop turns it into a close.
int takeStopSignal();
// A new app starts with no messages shown.
void forgetShownMessages();

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// Everything the app owns; split over App.cpp (life cycle, frame, drawing) and AppInput.cpp
// (SDL events, touches, keys).
struct App::Impl {
    AppConfig config;
    std::unique_ptr<SDL_Window, SdlDeleter> window;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
    std::unique_ptr<SDL_Texture, SdlDeleter> stageTarget;  // readStagePixels draws here
    std::unique_ptr<SdlRenderSupport> support;
    std::shared_ptr<Stage> stage;
    int rendererLevel = 2;
    std::string rendererName, glRenderer;
    bool audioStarted = false;  // audio::init ran (with or without a device): shutdown must run too

    // ---- drawing only what changed ----
    bool redrawRequested = true;
    uint64_t drawnInputs = 0;  // the text inputs' look when last drawn
    uint64_t framesPresented = 0;
    DrawList frames[2];     // the draws of the picture on the window, and of the frame being made
    int shown = 0;
    bool shownValid = false;
    bool keepsPicture = false;  // the window keeps its pixels between frames (software renderer)
    std::vector<SDL_Rect> damage;
    KeptUnderChange underChange;
    Uint32 windowFormat = SDL_PIXELFORMAT_UNKNOWN;
    DrawList readback;      // readStagePixels' draws
    bool needsDraw() const;

    int winW = Stage::STAGE_WIDTH, winH = Stage::STAGE_HEIGHT;
    double frameTime = 1.0 / 60.0, clock = 0;
    // Events of this type wake the loop from another thread (wakeMainLoop); one is in the queue
    // while `wakePending` is set.
    static uint32_t wakeEvent;
    static std::atomic<bool> wakePending;
    bool sleepsInWait = false;  // SDL's wait for events sleeps with this video driver (not polls)
    int frameRate = 60;
    bool stopped = false, quit = false, active = true;

    // ---- input, gathered from SDL and from tests, delivered in the next frame ----
    struct TouchInput {
        int id;
        TouchPhase phase;
        float x, y;
        // A began touch normally hit-tests where it is; the wheel's pinch touches both take
        // hold of what is under the cursor instead, so one object hears the whole gesture.
        bool hitElsewhere = false;
        float hitX = 0, hitY = 0;
    };
    enum class Kind { KEY, TEXT, ACTIVATE, CLOSE, RESIZE };
    struct AppInput {
        explicit AppInput(Kind k) : kind(k) {}
        Kind kind;
        uint32_t code = 0;  // key code
        bool flag = false;  // key down / active
        int w = 0, h = 0;   // new window size
        std::string text;
    };
    std::vector<TouchInput> touchQueue, touchWork;
    std::vector<AppInput> inputQueue, inputWork;
    std::vector<Touch> touches;  // touches down now, with the object each began on
    std::vector<int> changedIds;
    std::vector<DisplayObjectPtr> touchTargets, chain;
    std::vector<DisplayObject*> visited;
    std::map<SDL_FingerID, int> fingers;
    bool mouseDown = false;
    bool lastKeyPrevented = false;

    // ---- mouse wheel as a short two-touch pinch around the cursor ----
    static constexpr int WHEEL_TOUCH_A = 1000, WHEEL_TOUCH_B = 1001;  // never a mouse or finger id
    static constexpr float WHEEL_HALF_SPREAD = 40;                    // stage px either side of the cursor
    static constexpr float WHEEL_NOTCH_RATIO = 1.1f;                  // spread change per notch
    static constexpr int WHEEL_MAX_NOTCHES = 4;                       // per pinch; the rest wait
    enum class WheelStage { IDLE, BEGUN, MOVED };
    WheelStage wheelStage = WheelStage::IDLE;
    int wheelNotches = 0;  // notches waiting for the next pinch (up positive)
    float wheelAtX = 0, wheelAtY = 0;  // where the waiting notches were turned
    int wheelPinchNotches = 0;         // the pinch under way
    float wheelX = 0, wheelY = 0;

    void queueWheel(float x, float y, int notches);
    void stepWheelPinch();
    bool mouseHeld() const;

    // ---- frame clock services ----
    struct Timer {
        int id;
        double due;
        std::function<void()> fn;
    };
    std::vector<Timer> timers;
    int nextTimerId = 1;
    struct Hook {
        const void* owner;
        std::function<void(double)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Hook>> frameHooks, overlayHooks, hookScratch;
    std::vector<DisplayObjectPtr> enterFrameTargets;
    std::vector<std::string> openedUrls;

    // ---- stats overlay ----
    bool statsShown = false;
    int statsFrames = 0;
    double statsTime = 0, fps = 0, residentMb = 0;

    void queueTouch(int id, TouchPhase phase, float x, float y);
    void pollSdl();
    void processAppInput();
    void processTouches();
    void processKeys();
    void dispatchEnterFrame(double seconds);
    void runTimers();
    void runHooks(std::vector<std::shared_ptr<Hook>>& hooks, double seconds);
    void render();
    void renderStats();
    void applyWindowSize(int w, int h);
    Point nativeToStage(float nx, float ny) const;
};

}  // namespace platform
