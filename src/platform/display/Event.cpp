#include "platform/display/Event.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace platform {
namespace {

// Every live dispatcher, so an owner can drop its listeners everywhere at once.
// Never destroyed: dispatchers held by other statics may die after them at exit.
std::mutex& registryMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::unordered_set<EventDispatcher*>& registry() {
    static auto* r = new std::unordered_set<EventDispatcher*>;
    return *r;
}

int dispatchDepth = 0;

}  // namespace

EventDispatcher::EventDispatcher() {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(this);
}

EventDispatcher::~EventDispatcher() {
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry().erase(this);
    }
    for (auto& l : listeners_) l->removed = true;
}

bool EventDispatcher::isDispatching() { return dispatchDepth > 0; }

EventDispatcher::HandlerKey EventDispatcher::tagKey(int tag) {
    HandlerKey k{};
    k.fill(0xFF);  // never the bytes of a member pointer with its type hash
    std::memcpy(k.data(), &tag, sizeof(tag));
    return k;
}

template <class Pred>
void EventDispatcher::takeOut(Pred pred, Trash& trash) {
    auto it = std::stable_partition(listeners_.begin(), listeners_.end(), [&](const ListenerPtr& l) { return !pred(*l); });
    for (auto i = it; i != listeners_.end(); ++i) {
        (*i)->removed = true;
        trash.push_back(std::move(*i));
    }
    listeners_.erase(it, listeners_.end());
}

void EventDispatcher::addListener(EventType type, const void* owner, const HandlerKey& key, std::function<void(Event&)> fn,
                                  std::function<double()> due) {
    for (auto& l : listeners_)
        if (l->type == type && l->owner == owner && l->key == key) {
            if (due) l->due = std::move(due);  // the same listener, now able to tell when it is due
            return;
        }
    auto l = std::make_shared<Listener>();
    l->type = type;
    l->owner = owner;
    l->key = key;
    l->fn = std::move(fn);
    l->due = std::move(due);
    listeners_.push_back(std::move(l));
    listenerAdded(type);
}

void EventDispatcher::removeListener(EventType type, const void* owner, const HandlerKey& key) {
    Trash trash;
    takeOut([&](const Listener& l) { return l.type == type && l.owner == owner && l.key == key; }, trash);
}

bool EventDispatcher::hasListener(EventType type, const void* owner, const HandlerKey& key) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const ListenerPtr& l) { return l->type == type && l->owner == owner && l->key == key; });
}

void EventDispatcher::addEventListener(EventType type, const void* owner, std::function<void(Event&)> fn, int tag) {
    addListener(type, owner, tagKey(tag), std::move(fn));
}

void EventDispatcher::removeEventListener(EventType type, const void* owner, int tag) {
    removeListener(type, owner, tagKey(tag));
}

bool EventDispatcher::hasEventListener(EventType type) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerPtr& l) { return l->type == type; });
}

double EventDispatcher::listenersDueIn(EventType type) const {
    double due = NO_FRAME_DUE;
    for (const auto& l : listeners_)
        if (l->type == type && !l->removed) due = std::min(due, l->due ? l->due() : 0.0);
    return due;
}

void EventDispatcher::removeEventListeners(EventType type) {
    Trash trash;
    takeOut([&](const Listener& l) { return l.type == type; }, trash);
}

void EventDispatcher::removeEventListeners() {
    Trash trash;
    takeOut([](const Listener&) { return true; }, trash);
}

void EventDispatcher::removeEventListenersOf(const void* owner) {
    Trash trash;
    takeOut([&](const Listener& l) { return l.owner == owner; }, trash);
}

void EventDispatcher::removeAllListenersOf(const void* owner) {
    Trash trash;  // destroyed after the lock: a listener's captures may own dispatchers
    std::lock_guard<std::mutex> lock(registryMutex());
    for (EventDispatcher* d : registry()) d->takeOut([&](const Listener& l) { return l.owner == owner; }, trash);
}

void EventDispatcher::dispatchEvent(Event& event) {
    if (!event.target()) event.setTarget(this);
    event.setCurrentTarget(this);
    invokeListeners(event);
}

void EventDispatcher::dispatchEventWith(EventType type, bool bubbles) {
    Event e(type, bubbles);
    dispatchEvent(e);
}

void EventDispatcher::invokeListeners(Event& event) {
    // Snapshot buffers, one per nesting level; they keep their capacity so a steady frame
    // allocates nothing. A deque: growing it for a nested dispatch leaves the outer ones in place.
    static std::deque<std::vector<ListenerPtr>> snapshots;
    bool any = std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerPtr& l) { return l->type == event.type(); });
    if (!any) return;
    std::size_t depth = static_cast<std::size_t>(dispatchDepth++);
    while (snapshots.size() <= depth) snapshots.emplace_back();
    auto& snap = snapshots[depth];
    for (auto& l : listeners_)
        if (l->type == event.type()) snap.push_back(l);
    // `this` may be gone after any call; only the snapshot is touched from here on.
    for (std::size_t i = 0; i < snap.size(); ++i) {
        Listener& l = *snap[i];
        if (l.removed) continue;
        l.fn(event);
        if (event.stopsImmediatePropagation()) break;
    }
    snap.clear();
    --dispatchDepth;
}

}  // namespace platform
