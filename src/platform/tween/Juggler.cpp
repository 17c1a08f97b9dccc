/*
 * Moves values over time, one step per advanceTime call. A juggler holds shared tweens and delayed
 * calls and passes the elapsed seconds to each; a tween waits out its delay, reads its start
 * values, then writes eased values to its target or through custom setters. A finished item leaves
 * the list before its completion callback runs, so the callback may add or remove items. Removal
 * during a step only empties slots, which are closed up when the outermost step ends. frameDueIn
 * gives the time until the next step is needed.
 */
#include "platform/tween/Juggler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/DisplayObject.h"

namespace platform {

// ---- Transitions -------------------------------------------------------------------------------

namespace Transitions {
namespace {

double linear(double r) { return r; }
double easeIn(double r) { return r * r; }
double easeOut(double r) { return 1 - (1 - r) * (1 - r); }
// Two parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
double easeInOut(double r) { return r < 0.5 ? 2 * r * r : 1 - 2 * (1 - r) * (1 - r); }

// Swings past the end before settling: 0.15 gives about 1.35. The end is pinned because the
// formula alone would give about 1.0005 at 1.
double easeOutElastic(double r) {
    if (r <= 0) return 0;
    if (r >= 1) return 1;
    constexpr double period = 0.3;
    constexpr double shift = period / 4;
    return std::pow(2.0, -10 * r) * std::sin((r - shift) * (2 * std::numbers::pi) / period) + 1;
}

// Overshoots by about a tenth and comes back: 0.6 gives about 1.1, and 1 gives exactly 1.
double easeOutBack(double r) {
    constexpr double s = 1.70158;
    double q = r - 1;
    return q * q * ((s + 1) * q + s) + 1;
}

// The power never reaches zero: at 0 it would give about 0.001, a small jump at the start, so 0 is
// pinned. easeOutExpo pins 1 for the same reason.
double easeInExpo(double r) { return r <= 0 ? 0 : std::pow(2.0, 10 * (r - 1)); }
double easeOutExpo(double r) { return r >= 1 ? 1 : 1 - std::pow(2.0, -10 * r); }

double easeOutQuint(double r) {
    double q = 1 - r;
    return 1 - q * q * q * q * q;
}

struct Named {
    const char* name;
    Function fn;
};
// Lookup by name goes through this table alone: a curve without an entry here plays as linear.
constexpr Named TABLE[] = {
    {LINEAR, linear},           {EASE_IN, easeIn},           {EASE_OUT, easeOut},
    {EASE_IN_OUT, easeInOut},   {EASE_OUT_ELASTIC, easeOutElastic}, {EASE_OUT_BACK, easeOutBack},
    {EASE_IN_EXPO, easeInExpo}, {EASE_OUT_EXPO, easeOutExpo}, {EASE_OUT_QUINT, easeOutQuint},
};

}  // namespace

// Never returns null: an unknown name, or one in other letter case, gives linear, so callers may
// call the result unchecked.
Function find(const std::string& name) {
    for (const Named& n : TABLE)
        if (name == n.name) return n.fn;
    return linear;
}

double apply(const std::string& name, double ratio) { return find(name)(ratio); }

}  // namespace Transitions

// ---- Tween -------------------------------------------------------------------------------------

Tween::Tween(std::weak_ptr<DisplayObject> target, double seconds, std::string transition)
    : target_(std::move(target)), total_(std::max(0.0, seconds)), transition_(std::move(transition)) {
    // Tells a tween made without a target, which works through custom setters, from one whose
    // target has since gone.
    hadTarget_ = !target_.expired();
    ease_ = Transitions::find(transition_);
}

// Naming a property again changes its end value instead of adding a second entry that would write
// to it in the same step. Call this before the tween starts running: start values are read once,
// on its first running step.
Tween& Tween::animate(TweenProperty property, float endValue) {
    for (Prop& p : props_)
        if (!p.custom && p.property == property) {
            p.end = endValue;
            return *this;
        }
    Prop p;
    p.property = property;
    p.end = endValue;
    props_.push_back(std::move(p));
    return *this;
}

Tween& Tween::moveTo(float x, float y) { return animate(TweenProperty::X, x).animate(TweenProperty::Y, y); }
Tween& Tween::scaleTo(float s) { return animate(TweenProperty::SCALE, s); }
Tween& Tween::fadeTo(float alpha) { return animate(TweenProperty::ALPHA, alpha); }
Tween& Tween::rotateTo(float degrees) { return animate(TweenProperty::ROTATION, degrees); }

Tween& Tween::animate(std::function<float()> get, std::function<void(float)> set, float endValue) {
    Prop p;
    // A placeholder: `custom` makes the other animate pass over this entry, so several getter and
    // setter pairs can stand side by side.
    p.property = TweenProperty::X;
    p.get = std::move(get);
    p.set = std::move(set);
    p.end = endValue;
    p.custom = true;
    props_.push_back(std::move(p));
    return *this;
}

// Used up once, before the first run; repeats do not wait again.
Tween& Tween::setDelay(double seconds) {
    delay_ = std::max(0.0, seconds);
    return *this;
}

// Counts the runs after the first: 2 plays three times, 0 once, and -1 or anything lower without
// end. With `reverse`, a count of 1 goes there and back.
Tween& Tween::setRepeat(int count, bool reverse) {
    repeats_ = std::max(-1, count);
    reverse_ = reverse;
    return *this;
}

Tween& Tween::setTransition(std::string name) {
    transition_ = std::move(name);
    ease_ = Transitions::find(transition_);
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

namespace {

float readProperty(DisplayObject& o, TweenProperty p) {
    switch (p) {
        case TweenProperty::X: return o.x();
        case TweenProperty::Y: return o.y();
        case TweenProperty::SCALE_X: return o.scaleX();
        case TweenProperty::SCALE_Y: return o.scaleY();
        // A uniform scale starts from the horizontal one but is written to both axes, so an object
        // with unequal scales jumps to equal ones on the first step.
        case TweenProperty::SCALE: return o.scaleX();
        case TweenProperty::ROTATION: return o.rotation();
        case TweenProperty::ALPHA: return o.alpha();
        case TweenProperty::CLIP_X:
        case TweenProperty::CLIP_Y: {
            auto* c = dynamic_cast<DisplayObjectContainer*>(&o);
            // Without a clip rectangle there is no position to start from, so 0 is used.
            if (!c || !c->clipRect()) return 0;
            return p == TweenProperty::CLIP_X ? c->clipRect()->x : c->clipRect()->y;
        }
    }
    return 0;
}

void writeProperty(DisplayObject& o, TweenProperty p, float v) {
    switch (p) {
        case TweenProperty::X: o.setX(v); break;
        case TweenProperty::Y: o.setY(v); break;
        case TweenProperty::SCALE_X: o.setScaleX(v); break;
        case TweenProperty::SCALE_Y: o.setScaleY(v); break;
        case TweenProperty::SCALE: o.setScale(v); break;
        case TweenProperty::ROTATION: o.setRotation(v); break;
        case TweenProperty::ALPHA: o.setAlpha(v); break;
        case TweenProperty::CLIP_X:
        case TweenProperty::CLIP_Y:
            // An object that is not a container has no clip rectangle, and the value is dropped.
            if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o)) {
                if (p == TweenProperty::CLIP_X) c->setClipX(v);
                else c->setClipY(v);
            }
            break;
    }
}

}  // namespace

void Tween::advanceTime(double seconds) {
    if (isKilled() || isComplete()) return;
    std::shared_ptr<DisplayObject> target = target_.lock();
    if (hadTarget_ && !target) {
        // The object is gone: nothing left to animate or to tell.
        targetGone_ = true;
        started_ = true;
        current_ = total_;
        return;
    }
    // Negative time counts as none, so a tween cannot run backwards.
    double t = std::max(0.0, seconds);
    // A repeat begins on the step after the one that ended the run, so the end value stands for
    // one step. Time left over from the finished run is not carried on.
    if (restartDue_) {
        restartDue_ = false;
        current_ = 0;
        // Endless repeats stay at -1 and are not counted down.
        if (repeats_ > 0) --repeats_;
        if (reverse_)
            for (Prop& p : props_) std::swap(p.start, p.end);
    }
    if (delay_ > 0) {
        // The part of a step beyond the delay goes to the animation: with a delay of 0.5 and a
        // step of 0.7, the tween moves by 0.2.
        if (t < delay_) {
            delay_ -= t;
            return;
        }
        t -= delay_;
        delay_ = 0;
    }
    // Start values are read after the delay, not when the tween is made, so changes made in the
    // meantime count. A repeat does not read them again.
    if (!started_) {
        started_ = true;
        for (Prop& p : props_) {
            if (p.custom) p.start = p.get ? p.get() : 0.0f;
            else if (target) p.start = readProperty(*target, p.property);
        }
    }
    current_ = std::min(total_, current_ + t);
    const bool done = current_ >= total_;
    // A tween of zero length has no ratio to divide out; it is finished on its first running step.
    const double ratio = total_ > 0 ? current_ / total_ : 1.0;
    const double eased = done ? 1.0 : ease_(ratio);
    for (Prop& p : props_) {
        // The last step writes the end value itself, so neither rounding nor the curve can leave
        // the property slightly off.
        float v = done ? p.end : static_cast<float>(p.start + (p.end - p.start) * eased);
        if (p.custom) {
            if (p.set) p.set(v);
        } else if (target) {
            writeProperty(*target, p.property, v);
        }
    }
    // A custom setter may have killed the tween just above, and then no update is told.
    if (onUpdate_ && !isKilled()) {
        auto fn = onUpdate_;  // the callback may replace or drop its own tween
        fn();
    }
    // Keeps isComplete false, so the juggler holds on to the tween for its next run.
    if (done && repeats_ != 0) restartDue_ = true;
}

// `started_` is needed for tweens of zero length, whose current and total time are equal before
// they have run.
bool Tween::isComplete() const { return started_ && current_ >= total_ && !restartDue_; }

// A running tween needs a frame at once; one still waiting needs none until its delay is over.
double Tween::frameDueIn() const {
    if (isKilled() || isComplete()) return NO_FRAME_DUE;
    return started_ ? 0.0 : delay_;
}

DisplayObject* Tween::target() const {
    auto t = target_.lock();
    return t.get();  // kept alive by its owners; null when gone
}

// Runs once. Both callbacks are cleared first, so captured objects are let go even if they hold
// the tween itself, and `fn` stays valid if the callback drops the tween. With the target gone or
// the tween killed, they are released without a call.
void Tween::fireComplete() {
    if (completeFired_) return;
    completeFired_ = true;
    auto fn = std::move(onComplete_);
    onComplete_ = nullptr;
    onUpdate_ = nullptr;  // what the callbacks captured is released with them
    if (fn && !targetGone_ && !isKilled()) fn();
}

// ---- DelayedCall -------------------------------------------------------------------------------

void DelayedCall::advanceTime(double seconds) {
    if (isKilled()) return;
    current_ = std::min(total_, current_ + std::max(0.0, seconds));
}

double DelayedCall::frameDueIn() const {
    if (isKilled() || fired_) return NO_FRAME_DUE;
    // What is left to wait; zero once the time is up and the call is still to be fired.
    return std::max(0.0, total_ - current_);
}

void DelayedCall::fire() {
    if (fired_ || isKilled()) return;
    // Set before the call, so a callback that gets back here does not run twice.
    fired_ = true;
    auto fn = std::move(fn_);
    fn_ = nullptr;
    if (fn) fn();
}

// ---- Juggler -----------------------------------------------------------------------------------

Juggler& Juggler::main() {
    static Juggler j;
    return j;
}

void Juggler::resetMainForTests() {
    main().purge();
    main().compact();
    // purge clears the items only; the clock is set back separately.
    main().elapsed_ = 0;
}

void Juggler::add(std::shared_ptr<Animatable> a) {
    // A juggler holding itself would call its own advanceTime without end. An item already present
    // is refused below, or it would be advanced twice in a step.
    if (!a || a.get() == this || a->isKilled()) return;
    for (const auto& it : items_)
        if (it == a) return;
    items_.push_back(std::move(a));
}

void Juggler::remove(const Animatable* a) {
    for (auto& it : items_)
        if (it.get() == a) {
            // Emptied, not erased: advanceTime may be walking the list by index, and erasing would
            // shift the items behind. The completion callback is not run.
            it.reset();
            holes_ = true;
        }
    if (!advancing_) compact();
}

bool Juggler::contains(const Animatable* a) const {
    // `a` is followed only once it is found in the list. A killed item that has not been cleared
    // away yet counts as absent.
    for (const auto& it : items_)
        if (it.get() == a) return !a->isKilled();
    return false;
}

// Already added when returned. The caller sets properties and callbacks on the result before the
// next step.
TweenPtr Juggler::tween(std::weak_ptr<DisplayObject> target, double seconds, std::string transition) {
    auto t = std::make_shared<Tween>(std::move(target), seconds, std::move(transition));
    add(t);
    return t;
}

DelayedCallPtr Juggler::delayedCall(double seconds, std::function<void()> fn) {
    auto c = std::make_shared<DelayedCall>(seconds, std::move(fn));
    add(c);
    return c;
}

// Takes out tweens held directly, without their completion callbacks; a nested juggler is not
// searched. A null target matches tweens that have no target or have lost it.
void Juggler::removeTweens(const DisplayObject* target) {
    for (auto& it : items_)
        if (auto* t = dynamic_cast<Tween*>(it.get()); t && t->target() == target) {
            it.reset();
            holes_ = true;
        }
    if (!advancing_) compact();
}

bool Juggler::containsTweens(const DisplayObject* target) const {
    for (const auto& it : items_)
        if (auto* t = dynamic_cast<Tween*>(it.get()); t && !t->isKilled() && !t->isComplete() && t->target() == target)
            return true;
    return false;
}

void Juggler::purge() {
    // During a step, the emptied slots are skipped by the loop that is running.
    for (auto& it : items_) it.reset();
    holes_ = true;
    if (!advancing_) compact();
}

// For use when no step is running, because erasing changes the indexes that advanceTime counts by.
void Juggler::compact() {
    if (!holes_) return;
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    holes_ = false;
}

double Juggler::frameDueIn() const {
    if (isKilled()) return NO_FRAME_DUE;
    double due = NO_FRAME_DUE;
    // The earliest need decides: items due in 0.5 and 2 seconds give 0.5. Paused and killed items
    // ask for nothing, and an empty juggler gives NO_FRAME_DUE.
    for (const auto& a : items_)
        if (a && !a->isKilled() && !a->isPaused()) due = std::min(due, a->frameDueIn());
    return due;
}

void Juggler::advanceTime(double seconds) {
    if (isKilled()) return;
    elapsed_ += seconds;
    // A counter, not a flag, since a callback may call advanceTime again; the inner call must not
    // compact the list under the outer one.
    ++advancing_;
    // Items added while we run start on the next frame.
    const std::size_t n = items_.size();
    // The size is tested again because a callback may shrink the list, as resetMainForTests does
    // by calling compact directly.
    for (std::size_t i = 0; i < n && i < items_.size(); ++i) {
        // A copy of the pointer keeps the item alive if its own callback removes it, and stays
        // valid if an add moves the list's storage.
        std::shared_ptr<Animatable> a = items_[i];
        if (!a) continue;
        if (a->isKilled()) {
            items_[i].reset();
            holes_ = true;
            continue;
        }
        if (a->isPaused()) continue;
        a->advanceTime(seconds);
        if (a->isKilled() || a->isComplete()) {
            // Leave the juggler first, so the callback may start a new tween on the same object.
            if (i < items_.size() && items_[i] == a) items_[i].reset();
            holes_ = true;
            // A killed item goes without its completion callback.
            if (a->isKilled()) continue;
            if (auto* t = dynamic_cast<Tween*>(a.get())) t->fireComplete();
            else if (auto* c = dynamic_cast<DelayedCall*>(a.get())) c->fire();
        }
    }
    --advancing_;
    if (!advancing_) compact();
}

}  // namespace platform
