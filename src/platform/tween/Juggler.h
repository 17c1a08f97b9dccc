#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameWake.h"

namespace platform {

class DisplayObject;
class DisplayObjectContainer;

namespace Transitions {
constexpr const char* LINEAR = "linear";
constexpr const char* EASE_OUT = "easeOut";            // quadratic; the default
constexpr const char* EASE_IN = "easeIn";              // quadratic
constexpr const char* EASE_IN_OUT = "easeInOut";
constexpr const char* EASE_OUT_ELASTIC = "easeOutElastic";
constexpr const char* EASE_OUT_BACK = "easeOutBack";
constexpr const char* EASE_IN_EXPO = "easeInExpo";
constexpr const char* EASE_OUT_EXPO = "easeOutExpo";
constexpr const char* EASE_OUT_QUINT = "easeOutQuint";
// Ratio 0..1 through the named curve; an unknown name is linear.
double apply(const std::string& name, double ratio);
using Function = double (*)(double);
Function find(const std::string& name);  // linear for an unknown name
}  // namespace Transitions

class Animatable {
public:
    virtual ~Animatable() = default;
    virtual void advanceTime(double seconds) = 0;
    virtual bool isComplete() const = 0;
    // Seconds until this needs a frame to do its work: 0 while it changes something every frame,
    // NO_FRAME_DUE when it waits for nothing. A loop with nothing due sleeps until then.
    virtual double frameDueIn() const { return 0; }
    // Handles: a killed animatable leaves its juggler and never calls back again.
    void kill() { killed_ = true; }
    bool isKilled() const { return killed_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

private:
    bool killed_ = false;
    bool paused_ = false;
};

enum class TweenProperty { X, Y, SCALE_X, SCALE_Y, SCALE, ROTATION, ALPHA, CLIP_X, CLIP_Y };

// Animates properties of a display object (held weakly: a tween whose target is gone does
// nothing) or any number through a setter. Start values are read when the tween starts, after
// its delay.
class Tween : public Animatable {
public:
    Tween(std::weak_ptr<DisplayObject> target, double seconds, std::string transition = Transitions::EASE_OUT);
    Tween& animate(TweenProperty property, float endValue);
    Tween& moveTo(float x, float y);
    Tween& scaleTo(float s);
    Tween& fadeTo(float alpha);
    Tween& rotateTo(float degrees);
    // Any number: `get` reads the start value when the tween starts, `set` writes each step.
    Tween& animate(std::function<float()> get, std::function<void(float)> set, float endValue);
    Tween& setDelay(double seconds);
    // Plays `count` more times after the first (-1: for ever), back and forth when `reverse`. Each
    // run starts on the frame after the last one ended, as a tween started from its end would;
    // onComplete comes after the last.
    Tween& setRepeat(int count, bool reverse = false);
    Tween& setTransition(std::string name);
    Tween& onUpdate(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);

    void advanceTime(double seconds) override;
    bool isComplete() const override;
    double frameDueIn() const override;  // its delay, then every frame
    DisplayObject* target() const;  // null when gone
    double totalTime() const { return total_; }
    double currentTime() const { return current_; }
    // Internal: runs the completion callback (the juggler calls it after removing the tween).
    void fireComplete();

private:
    struct Prop {
        TweenProperty property;
        std::function<float()> get;
        std::function<void(float)> set;
        float start = 0, end = 0;
        bool custom = false;
    };
    std::weak_ptr<DisplayObject> target_;
    bool hadTarget_;
    double total_, current_ = 0, delay_ = 0;
    std::string transition_;
    std::vector<Prop> props_;
    bool started_ = false;
    int repeats_ = 0;
    bool reverse_ = false, restartDue_ = false;
    bool completeFired_ = false;
    bool targetGone_ = false;
    Transitions::Function ease_ = nullptr;
    std::function<void()> onUpdate_, onComplete_;
};
using TweenPtr = std::shared_ptr<Tween>;

class DelayedCall : public Animatable {
public:
    DelayedCall(double seconds, std::function<void()> fn) : total_(seconds), fn_(std::move(fn)) {}
    void advanceTime(double seconds) override;
    bool isComplete() const override { return current_ >= total_; }
    double frameDueIn() const override;  // the moment it fires
    void fire();

private:
    double total_, current_ = 0;
    std::function<void()> fn_;
    bool fired_ = false;
};
using DelayedCallPtr = std::shared_ptr<DelayedCall>;

// Drives every animation by the frame time. Adding an animatable twice keeps one. Finished
// animatables leave the juggler before their callbacks run, so a callback may start a new tween
// on the same object.
class Juggler : public Animatable {
public:
    static Juggler& main();  // the app's juggler (advanced by the frame loop, halted while stopped)

    void add(std::shared_ptr<Animatable> a);
    void remove(const Animatable* a);
    bool contains(const Animatable* a) const;
    TweenPtr tween(std::weak_ptr<DisplayObject> target, double seconds, std::string transition = Transitions::EASE_OUT);
    DelayedCallPtr delayedCall(double seconds, std::function<void()> fn);
    void removeTweens(const DisplayObject* target);
    bool containsTweens(const DisplayObject* target) const;
    void purge();
    // Tests: empties the app's juggler and sets its clock back to 0.
    static void resetMainForTests();
    void advanceTime(double seconds) override;
    bool isComplete() const override { return false; }
    double frameDueIn() const override;  // the earliest of its running animatables
    double elapsedTime() const { return elapsed_; }
    std::size_t size() const { return items_.size(); }

private:
    void compact();
    std::vector<std::shared_ptr<Animatable>> items_;
    double elapsed_ = 0;
    int advancing_ = 0;   // depth of advanceTime calls; removals then only clear slots
    bool holes_ = false;  // cleared slots waiting for compact()
};

}  // namespace platform
