#pragma once
#include <optional>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace platform {

enum class TouchPhase { HOVER, BEGAN, MOVED, STATIONARY, ENDED };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::BEGAN;
    float globalX = 0, globalY = 0;                  // stage coordinates
    float previousGlobalX = 0, previousGlobalY = 0;
    int tapCount = 1;
    double timestamp = 0;
    std::weak_ptr<DisplayObject> target;             // the object the touch began on
    Point getLocation(const DisplayObject* space) const;
    Point getPreviousLocation(const DisplayObject* space) const;
    Point getMovement(const DisplayObject* space) const;
    bool isTouching(const DisplayObject* obj) const;  // target is obj or inside it
};

// One event carries every touch that changed in the frame. Every event of a touch goes to the
// object the touch began on (capture) and bubbles to its ancestors.
class TouchEvent : public Event {
public:
    static constexpr EventType TOUCH = EventType::TOUCH;
    explicit TouchEvent(std::vector<Touch> touches) : Event(EventType::TOUCH, true), touches_(std::move(touches)) {}
    const std::vector<Touch>& touches() const { return touches_; }
    // Touches whose target is `target` or inside it (`target` may be any ancestor), optionally
    // of one phase.
    std::vector<const Touch*> getTouches(const DisplayObject* target, std::optional<TouchPhase> phase = {}) const;
    const Touch* getTouch(const DisplayObject* target, std::optional<TouchPhase> phase = {}, int id = -1) const;
    bool interactsWith(const DisplayObject* target) const { return getTouch(target) != nullptr; }

private:
    std::vector<Touch> touches_;
};

}  // namespace platform
