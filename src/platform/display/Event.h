#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/FrameWake.h"

namespace platform {

class EventDispatcher;

enum class EventType {
    ADDED, REMOVED, ADDED_TO_STAGE, REMOVED_FROM_STAGE,
    ENTER_FRAME,                // EnterFrameEvent, sent to every object on the stage that listens
    TOUCH,                      // TouchEvent, bubbles
    KEY_DOWN, KEY_UP,           // KeyboardEvent, sent to the stage (and to a focused text input)
    ACTIVATE, DEACTIVATE,       // app focus, sent to the stage
    CLOSE,                      // window close requested, sent to the stage
    RESIZE,                     // native window size changed, sent to the stage
    COMPLETE,                   // generic completion (particles, sounds, loaders)
    SOUND_COMPLETE,             // a playback ended naturally
    IO_ERROR,                   // a request failed
    STATUS,                     // StatusEvent of the native extension
    CONTEXT_RESTORED,           // textures were rebuilt after a lost GPU context
    CHANGE,
};

class Event {
public:
    explicit Event(EventType type, bool bubbles = false) : type_(type), bubbles_(bubbles) {}
    virtual ~Event() = default;
    EventType type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    void stopPropagation() { stopsPropagation_ = true; }
    void stopImmediatePropagation() { stopsPropagation_ = stopsImmediate_ = true; }
    bool stopsPropagation() const { return stopsPropagation_; }
    bool stopsImmediatePropagation() const { return stopsImmediate_; }
    // Internal: set by the dispatcher.
    void setTarget(EventDispatcher* t) { target_ = t; }
    void setCurrentTarget(EventDispatcher* t) { currentTarget_ = t; }

private:
    EventType type_;
    bool bubbles_;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopsPropagation_ = false;
    bool stopsImmediate_ = false;
};

class EnterFrameEvent : public Event {
public:
    explicit EnterFrameEvent(double passedTime) : Event(EventType::ENTER_FRAME), passedTime_(passedTime) {}
    static constexpr EventType ENTER_FRAME = EventType::ENTER_FRAME;
    double passedTime() const { return passedTime_; }

private:
    double passedTime_;
};

// A status answer of a native extension or service: a code and a payload.
class StatusEvent : public Event {
public:
    StatusEvent(std::string code, std::string level) : Event(EventType::STATUS), code(std::move(code)), level(std::move(level)) {}
    std::string code, level;
};

// Listeners are keyed by (owner, handler): adding the same pair twice keeps one, and removal is
// exact. Dispatch runs over a snapshot and skips listeners removed meanwhile, so a handler may
// remove itself, its object or anything else.
class EventDispatcher {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    template <class Owner, class Ev>
    void addEventListener(EventType type, Owner* owner, void (Owner::*handler)(Ev&)) {
        addListener(type, owner, keyOf(handler), [owner, handler](Event& e) { (owner->*handler)(static_cast<Ev&>(e)); });
    }
    // A listener that can tell when it next has work: `due` answers the seconds until then (0: the
    // next frame; NO_FRAME_DUE: nothing until something else happens). Asked after every frame of
    // an ENTER_FRAME listener, so the loop may sleep; a listener added without it needs every frame.
    template <class Owner, class Ev>
    void addEventListener(EventType type, Owner* owner, void (Owner::*handler)(Ev&), double (Owner::*due)() const) {
        addListener(
            type, owner, keyOf(handler), [owner, handler](Event& e) { (owner->*handler)(static_cast<Ev&>(e)); },
            [owner, due] { return (owner->*due)(); });
    }
    template <class Owner, class Ev>
    void removeEventListener(EventType type, Owner* owner, void (Owner::*handler)(Ev&)) {
        removeListener(type, owner, keyOf(handler));
    }
    template <class Owner, class Ev>
    bool hasEventListener(EventType type, Owner* owner, void (Owner::*handler)(Ev&)) const {
        return hasListener(type, owner, keyOf(handler));
    }
    // A function listener; `tag` tells several function listeners of one owner apart.
    void addEventListener(EventType type, const void* owner, std::function<void(Event&)> fn, int tag = 0);
    void removeEventListener(EventType type, const void* owner, int tag = 0);

    bool hasEventListener(EventType type) const;
    // Seconds until the first listener of `type` here has work (see the `due` listener above).
    double listenersDueIn(EventType type) const;
    void removeEventListeners(EventType type);
    void removeEventListeners();                       // every listener of this dispatcher
    void removeEventListenersOf(const void* owner);    // every listener of one owner here
    // Every listener that `owner` registered on any live dispatcher: what an owner calls in its Kill.
    static void removeAllListenersOf(const void* owner);

    // Calls the listeners of this object; bubbling through parents is DisplayObject's job.
    virtual void dispatchEvent(Event& event);
    void dispatchEventWith(EventType type, bool bubbles = false);

    // Public for the display tree's bubbling: runs the listeners of this object only.
    void invokeListeners(Event& event);

    // True while any listener runs (display objects removed then are released at the end of the frame).
    static bool isDispatching();

    using HandlerKey = std::array<unsigned char, 2 * sizeof(void*) + sizeof(std::size_t)>;

protected:
    // Told when a listener of `type` joins (display objects keep a registry of frame listeners).
    virtual void listenerAdded(EventType type) {}

private:
    template <class F>
    static HandlerKey keyOf(F f) {
        static_assert(sizeof(F) <= 2 * sizeof(void*), "member pointer too large");
        HandlerKey k{};
        std::memcpy(k.data(), &f, sizeof(F));
        std::size_t h = std::type_index(typeid(F)).hash_code();
        std::memcpy(k.data() + 2 * sizeof(void*), &h, sizeof(h));
        return k;
    }
    void addListener(EventType type, const void* owner, const HandlerKey& key, std::function<void(Event&)> fn,
                     std::function<double()> due = {});
    void removeListener(EventType type, const void* owner, const HandlerKey& key);
    bool hasListener(EventType type, const void* owner, const HandlerKey& key) const;

    struct Listener {
        EventType type;
        const void* owner;
        HandlerKey key;
        std::function<void(Event&)> fn;
        std::function<double()> due;  // empty: every frame
        bool removed = false;  // set on removal so a running snapshot skips it
    };
    using ListenerPtr = std::shared_ptr<Listener>;
    using Trash = std::vector<ListenerPtr>;
    // Takes matching listeners out into `trash`; destroying them may run arbitrary destructors,
    // so callers let the trash go only once they are done with this object.
    template <class Pred>
    void takeOut(Pred pred, Trash& trash);
    static HandlerKey tagKey(int tag);
    std::vector<ListenerPtr> listeners_;
};

}  // namespace platform
