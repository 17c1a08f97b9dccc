/*
 * Gathers what SDL and the inject calls report, turns it into two queues, one of touches and one
 * of other app input, and hands both to the stage or the focused text input. pollSdl fills the
 * queues; processAppInput, processKeys and processTouches empty them, swapping each queue into a
 * work list so that handlers can add input while a pass runs. processAppInput has to come before
 * processKeys, because it takes the whole input queue and puts back the keys and text for it.
 * Touches go through queueTouch, which merges moves, and then processTouches, which keeps the list
 * of touches that are down and lets the wheel's pinch add its own.
 */
#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>

#include "platform/app/App.h"
#include "platform/app/AppImpl.h"
#include "platform/core/Log.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/input/TextInput.h"

namespace platform {
namespace {

// Folds keys that mean the same into one code, so listeners need a single test: both back codes,
// Return and keypad Enter, and capital letters with small ones ('A', 65, becomes 'a', 97).
uint32_t keyCodeOf(const SDL_Keysym& k) {
    if (k.scancode == SDL_SCANCODE_AC_BACK || k.sym == SDLK_AC_BACK) return Keyboard::BACK;
    if (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) return Keyboard::ENTER;
    if (k.sym >= 'A' && k.sym <= 'Z') return static_cast<uint32_t>(k.sym - 'A' + 'a');
    return static_cast<uint32_t>(k.sym);  // Escape 27, space 32, backspace 8, letters as ASCII
}

}  // namespace

// Moves of one touch that pile up within a frame collapse into the latest position.
void App::Impl::queueTouch(int id, TouchPhase phase, float x, float y) {
    // Stationary is a phase processTouches works out itself for touches without a change, so
    // neither it nor hover may take up a place in the queue.
    if (phase == TouchPhase::HOVER || phase == TouchPhase::STATIONARY) return;
    if (phase == TouchPhase::MOVED) {
        // Searches from the newest entry, and only this touch's own latest entry counts. With 0
        // moved to 10, then 1 moved, then 0 moved to 20 in the queue, the first entry is rewritten
        // to 20 and no third is added.
        for (auto it = touchQueue.rbegin(); it != touchQueue.rend(); ++it) {
            if (it->id != id) continue;
            if (it->phase == TouchPhase::MOVED) {
                it->x = x;
                it->y = y;
                return;
            }
            // The touch's latest entry is a begin or an end. Looking further back could change a
            // move of an earlier gesture, so the new move is appended after it.
            break;
        }
    }
    touchQueue.push_back({id, phase, x, y});
}

// The left button, or the mouse's touch as tests drive it, is down: a drag is under way.
bool App::Impl::mouseHeld() const {
    if (mouseDown) return true;
    // Id 0 is the mouse's touch; fingers are numbered from 1. It stays in the list until its end
    // has been delivered, so a release still in the queue counts as held here.
    if (std::any_of(touches.begin(), touches.end(), [](const Touch& t) { return t.id == 0; })) return true;
    // For a touch not yet delivered the newest queued change decides: a begin followed by an end
    // is released, a begin alone or with moves is held.
    for (auto it = touchQueue.rbegin(); it != touchQueue.rend(); ++it)
        if (it->id == 0) return it->phase != TouchPhase::ENDED;
    return false;
}

// A mouse cannot pinch, so each wheel notch becomes a small pinch at the cursor. Notches that
// come while a pinch runs are gathered for the next one.
void App::Impl::queueWheel(float x, float y, int notches) {
    if (notches == 0 || stopped || mouseHeld()) return;
    // Opposite turns cancel out: 3 up and then 2 down leave 1 waiting. The bound keeps a fast spin
    // from queuing pinches for a long time: 64 notches are 16 pinches of three frames each.
    wheelNotches = std::clamp(wheelNotches + notches, -64, 64);
    // The latest cursor position holds for all waiting notches, including those turned elsewhere
    // before.
    wheelAtX = x;
    wheelAtY = y;
}

// One phase of the pinch per frame: both touches begin at the cursor, spread or close by the
// notches' ratio, then lift. They go through the touch queue like any other touch.
void App::Impl::stepWheelPinch() {
    auto down = [&](int id) { return std::any_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.id == id; }); };
    // The touches queued in the begin step are put down by the same processTouches call, so from
    // the next frame on both must be found. If either is gone, moves for it would be ignored, and
    // the pinch starts over from idle.
    if (wheelStage != WheelStage::IDLE && !(down(WHEEL_TOUCH_A) && down(WHEEL_TOUCH_B))) {
        wheelStage = WheelStage::IDLE;  // a stop in between dropped the touches
    }
    const float d = WHEEL_HALF_SPREAD;
    // Half the distance between the touches after the pinch. From 40, one notch up gives 44, four
    // up about 58.6, and one down about 36.4, so negative notches close the pinch without a case
    // of their own.
    const float spread = d * std::pow(WHEEL_NOTCH_RATIO, static_cast<float>(wheelPinchNotches));
    switch (wheelStage) {
        case WheelStage::IDLE: {
            if (wheelNotches == 0) return;
            // The button may have gone down after the notches were gathered. A pinch during a drag
            // would be a second gesture, so the waiting notches are dropped; one already begun
            // runs to its end.
            if (mouseHeld()) {
                wheelNotches = 0;
                return;
            }
            // Takes at most four notches and leaves the rest. Six up become a pinch of 4 and,
            // starting three frames later, one of 2.
            wheelPinchNotches = std::clamp(wheelNotches, -WHEEL_MAX_NOTCHES, WHEEL_MAX_NOTCHES);
            wheelNotches -= wheelPinchNotches;
            // The centre is fixed for the whole pinch, since queueWheel may move the waiting
            // position while it runs.
            wheelX = wheelAtX;
            wheelY = wheelAtY;
            // Pushed directly, because queueTouch has no way to pass the separate hit point. The
            // touches start 40 to the left and right, yet both look for their target at the
            // cursor.
            touchQueue.push_back({WHEEL_TOUCH_A, TouchPhase::BEGAN, wheelX - d, wheelY, true, wheelX, wheelY});
            touchQueue.push_back({WHEEL_TOUCH_B, TouchPhase::BEGAN, wheelX + d, wheelY, true, wheelX, wheelY});
            wheelStage = WheelStage::BEGUN;
            break;
        }
        case WheelStage::BEGUN:
            queueTouch(WHEEL_TOUCH_A, TouchPhase::MOVED, wheelX - spread, wheelY);
            queueTouch(WHEEL_TOUCH_B, TouchPhase::MOVED, wheelX + spread, wheelY);
            wheelStage = WheelStage::MOVED;
            break;
        case WheelStage::MOVED:
            // Lifts at the same place the move reached, so the end adds no further change of
            // scale.
            queueTouch(WHEEL_TOUCH_A, TouchPhase::ENDED, wheelX - spread, wheelY);
            queueTouch(WHEEL_TOUCH_B, TouchPhase::ENDED, wheelX + spread, wheelY);
            wheelStage = WheelStage::IDLE;
            break;
    }
}

void App::Impl::pollSdl() {
    if (stopped) {
        // A stop drops every touch; wheel notches from before it are stale as well.
        wheelNotches = 0;
        wheelStage = WheelStage::IDLE;
    }
    if (const int signal = takeStopSignal()) {
        log::info(std::string("stop signal ") + (signal == SIGHUP ? "SIGHUP" : signal == SIGINT ? "SIGINT" : "SIGTERM") +
                  ": closing as the window would");
        inputQueue.emplace_back(Kind::CLOSE);
    }
    SDL_Event e;
    auto activate = [&](bool on) {
        AppInput in(Kind::ACTIVATE);
        in.flag = on;
        inputQueue.push_back(std::move(in));
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: inputQueue.emplace_back(Kind::CLOSE); break;
            case SDL_WINDOWEVENT:
                // The window lost what was shown in it, or shows it anew: draw the next frame.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: redrawRequested = true; break;
                    default: break;
                }
                // A second switch because some events need both treatments: a restored window is
                // drawn again and also activates the app, and a new size is applied as well as
                // drawn.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: applyWindowSize(e.window.data1, e.window.data2); break;
                    // Headless runs are activated and deactivated by the tests alone.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!config.headless) activate(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        if (!config.headless) activate(true);
                        break;
                    default: break;
                }
                break;
            // Target textures lost their content (the kept pictures of cached containers).
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                DisplayObject::setAllNeedRedraw();
                redrawRequested = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND: activate(false); break;
            case SDL_APP_DIDENTERFOREGROUND: activate(true); break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also reports fingers as a made-up mouse. Those events are skipped here and
                // below, or one finger would arrive both as touch 0 and as its own finger touch.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    Point p = nativeToStage(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    mouseDown = true;
                    queueTouch(0, TouchPhase::BEGAN, p.x, p.y);
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion with no button held makes no touch, so listeners get no hover from the
                // mouse.
                if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown) {
                    Point p = nativeToStage(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    queueTouch(0, TouchPhase::MOVED, p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so each end has its begin.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    Point p = nativeToStage(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    mouseDown = false;
                    queueTouch(0, TouchPhase::ENDED, p.x, p.y);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                    int notches = e.wheel.y;
                    // With natural scrolling SDL gives the sign reversed; turning it back keeps up
                    // positive, as queueWheel expects.
                    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                    Point p = nativeToStage(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
                    queueWheel(p.x, p.y, notches);
                }
                break;
            case SDL_FINGERDOWN: {
                // Takes the smallest free number from 1 up, leaving 0 to the mouse. With fingers 1
                // and 2 down, lifting the first frees 1 for the next finger to land.
                int id = 1;
                while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
                fingers[e.tfinger.fingerId] = id;
                // SDL gives finger positions as fractions of the window, not pixels, so they are
                // scaled by the stage size directly: 0.5 across a stage 1024 wide is 512.
                queueTouch(id, TouchPhase::BEGAN, e.tfinger.x * Stage::STAGE_WIDTH, e.tfinger.y * Stage::STAGE_HEIGHT);
                break;
            }
            case SDL_FINGERMOTION:
                // A finger whose landing was not recorded has no id, and its motion is ignored.
                if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end())
                    queueTouch(it->second, TouchPhase::MOVED, e.tfinger.x * Stage::STAGE_WIDTH,
                               e.tfinger.y * Stage::STAGE_HEIGHT);
                break;
            case SDL_FINGERUP:
                if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                    queueTouch(it->second, TouchPhase::ENDED, e.tfinger.x * Stage::STAGE_WIDTH,
                               e.tfinger.y * Stage::STAGE_HEIGHT);
                    fingers.erase(it);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                AppInput in(Kind::KEY);
                in.code = keyCodeOf(e.key.keysym);
                // Repeats of a held key come as further downs and are queued like the first one.
                in.flag = e.type == SDL_KEYDOWN;
                inputQueue.push_back(std::move(in));
                break;
            }
            case SDL_TEXTINPUT: {
                AppInput in(Kind::TEXT);
                in.text = e.text.text;
                inputQueue.push_back(std::move(in));
                break;
            }
            default:
                if (e.type == wakeEvent) wakePending = false;  // this frame hands over what it woke for
                break;
        }
    }
}

// Activation, close and resize reach the stage even while the display list is stopped.
void App::Impl::processAppInput() {
    // Handlers may queue more input: that waits for the next frame.
    inputWork.clear();
    inputWork.swap(inputQueue);
    for (auto& in : inputWork) {
        if (in.kind == Kind::KEY || in.kind == Kind::TEXT) {
            // Put back in their order of arrival, so that typed text and keys such as backspace
            // still act in sequence.
            inputQueue.push_back(std::move(in));  // for processKeys
            continue;
        }
        if (in.kind == Kind::ACTIVATE) {
            // Several window events can report one change: losing the focus and then being
            // minimized queues two deactivations, and the stage hears one. As the app starts out
            // active, a first activation is silent too.
            if (in.flag == active) continue;
            active = in.flag;
            stage->dispatchEventWith(active ? EventType::ACTIVATE : EventType::DEACTIVATE);
        } else if (in.kind == Kind::CLOSE) {
            // The game decides whether to quit; nobody listening means nobody objects.
            if (stage->hasEventListener(EventType::CLOSE)) stage->dispatchEventWith(EventType::CLOSE);
            else quit = true;
        } else if (in.kind == Kind::RESIZE) {
            stage->dispatchEventWith(EventType::RESIZE);
        }
    }
    inputWork.clear();
}

void App::Impl::processKeys() {
    inputWork.swap(inputQueue);
    for (auto& in : inputWork) {
        // Looked up anew for each input, because a listener called for an earlier key may have
        // moved the focus.
        NativeTextInput* focus = NativeTextInput::focused();
        if (in.kind == Kind::TEXT) {
            // Text goes to the focused input alone. The stage gets no event for it, and with no
            // focus it is dropped.
            if (focus) focus->insertText(in.text);
            continue;
        }
        if (in.kind != Kind::KEY) continue;
        KeyboardEvent e(in.flag ? EventType::KEY_DOWN : EventType::KEY_UP, in.code);
        // The text input has the first say. A key it uses still reaches the stage's listeners, but
        // already marked as prevented, so they can tell it was taken.
        if (focus && focus->handleKey(in.flag, in.code)) e.preventDefault();
        stage->dispatchEvent(e);
        lastKeyPrevented = e.isDefaultPrevented();
    }
    inputWork.clear();
}

// One change per touch and frame; a touch's later changes wait for the following frames. One
// event per target carries every touch down, the unchanged ones as stationary; an ancestor shared
// by several targets hears it once.
void App::Impl::processTouches() {
    stepWheelPinch();
    if (touchQueue.empty()) return;
    touchWork.clear();
    touchWork.swap(touchQueue);
    changedIds.clear();
    for (const TouchInput& in : touchWork) {
        // Once a touch has changed in this frame, its later entries go back in order. A begin, a
        // move and an end that arrive together are thus delivered over three frames, and a quick
        // tap is never lost between two of them.
        if (std::find(changedIds.begin(), changedIds.end(), in.id) != changedIds.end()) {
            touchQueue.push_back(in);
            continue;
        }
        auto t = std::find_if(touches.begin(), touches.end(), [&](const Touch& x) { return x.id == in.id; });
        if (in.phase == TouchPhase::BEGAN) {
            // Keeps an id at most once in the list, which the searches by id rely on.
            if (t != touches.end()) touches.erase(t);
            Touch nt;
            nt.id = in.id;
            nt.phase = TouchPhase::BEGAN;
            // Previous and current position start out equal, so a new touch shows no movement.
            nt.globalX = nt.previousGlobalX = in.x;
            nt.globalY = nt.previousGlobalY = in.y;
            nt.timestamp = clock;
            DisplayObject* hit = in.hitElsewhere ? stage->hitTestAt(in.hitX, in.hitY) : stage->hitTestAt(in.x, in.y);
            // The target is chosen once, at the begin, and keeps hearing the touch wherever it
            // moves. Where nothing is hit it is the stage. The reference is weak, so a touch does
            // not keep a removed object alive.
            nt.target = hit ? hit->weak_from_this() : std::weak_ptr<DisplayObject>(stage);
            touches.push_back(std::move(nt));
        } else {
            // A move or end for a touch that is not down is dropped. It does not count as this
            // frame's change, so a begin queued after it still takes effect now.
            if (t == touches.end()) continue;
            t->previousGlobalX = t->globalX;
            t->previousGlobalY = t->globalY;
            t->globalX = in.x;
            t->globalY = in.y;
            t->phase = in.phase;
            t->timestamp = clock;
        }
        changedIds.push_back(in.id);
    }
    if (!changedIds.empty()) {
        for (Touch& t : touches)
            if (std::find(changedIds.begin(), changedIds.end(), t.id) == changedIds.end()) t.phase = TouchPhase::STATIONARY;
        // Only touches that changed name a target, and each target is listed once: both touches of
        // a wheel pinch over one object lead to a single event. A target that no longer exists is
        // left out.
        touchTargets.clear();
        for (int id : changedIds) {
            auto t = std::find_if(touches.begin(), touches.end(), [&](const Touch& x) { return x.id == id; });
            if (t == touches.end()) continue;
            DisplayObjectPtr target = t->target.lock();
            if (target && std::find(touchTargets.begin(), touchTargets.end(), target) == touchTargets.end())
                touchTargets.push_back(std::move(target));
        }
        visited.clear();
        for (const DisplayObjectPtr& target : touchTargets) {
            TouchEvent e(touches);
            e.setTarget(target.get());
            chain.clear();
            // The whole chain from the target up to the root is gathered before a listener runs,
            // and held by strong references. A listener can then remove or release objects without
            // cutting the walk short or leaving a dead pointer in it.
            for (DisplayObject* o = target.get(); o; o = o->parent()) {
                if (std::find(visited.begin(), visited.end(), o) != visited.end()) continue;
                visited.push_back(o);
                DisplayObjectPtr held = o->weak_from_this().lock();
                if (held) chain.push_back(std::move(held));
            }
            for (const DisplayObjectPtr& o : chain) {
                e.setCurrentTarget(o.get());
                o->invokeListeners(e);
                // Ends the walk for this target; the loop goes on with the next one.
                if (e.stopsPropagation()) break;
            }
        }
        chain.clear();
        touchTargets.clear();
        // Ended touches are removed only after delivery, since listeners have to see the end phase
        // in the list.
        touches.erase(std::remove_if(touches.begin(), touches.end(), [](const Touch& t) { return t.phase == TouchPhase::ENDED; }),
                      touches.end());
    }
    touchWork.clear();
}

// ---- injection -------------------------------------------------------------------------------------

void App::injectTouch(int id, TouchPhase phase, float stageX, float stageY) { impl_->queueTouch(id, phase, stageX, stageY); }

void App::injectNativeTouch(int id, TouchPhase phase, float nativeX, float nativeY) {
    Point p = impl_->nativeToStage(nativeX, nativeY);
    // Queued like a mouse touch, after the same mapping to the stage.
    impl_->queueTouch(id, phase, p.x, p.y);
}

void App::injectTap(float stageX, float stageY, int id) {
    // Both go in at once; processTouches takes one change per touch and frame, which puts the end
    // one frame after the begin.
    impl_->queueTouch(id, TouchPhase::BEGAN, stageX, stageY);
    impl_->queueTouch(id, TouchPhase::ENDED, stageX, stageY);
}

void App::injectWheel(float stageX, float stageY, int notches) { impl_->queueWheel(stageX, stageY, notches); }

void App::injectKey(uint32_t keyCode, bool down) {
    Impl::AppInput in(Impl::Kind::KEY);
    // The code is used as given, without keyCodeOf, so callers pass a code already folded: small
    // letters, and Keyboard::ENTER for either Enter key.
    in.code = keyCode;
    in.flag = down;
    impl_->inputQueue.push_back(std::move(in));
}

void App::injectText(const std::string& utf8) {
    Impl::AppInput in(Impl::Kind::TEXT);
    in.text = utf8;
    impl_->inputQueue.push_back(std::move(in));
}

// Takes effect in headless runs too, where focus changes of the window are ignored. Asking for the
// state the app is already in does nothing.
void App::injectActivate(bool active) {
    Impl::AppInput in(Impl::Kind::ACTIVATE);
    in.flag = active;
    impl_->inputQueue.push_back(std::move(in));
}

// Joins the path of a real window close: listeners on the stage decide, and with none the app
// quits.
void App::injectClose() { impl_->inputQueue.emplace_back(Impl::Kind::CLOSE); }

// Also true when the focused text input used the key, not just when a listener prevented it. The
// answer stands until another key is delivered.
bool App::lastKeyDefaultPrevented() const { return impl_->lastKeyPrevented; }

}  // namespace platform
