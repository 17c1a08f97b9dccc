/*
 * Converts touch positions into any object's space and finds the touches of an event that fall on
 * an object. A touch counts for its target and for every ancestor, because the match walks the
 * parent links upward.
 */
#include "platform/input/TouchEvent.h"

namespace platform {

Point Touch::getLocation(const DisplayObject* space) const {
    return space ? space->globalToLocal({globalX, globalY}) : Point{globalX, globalY};
}

Point Touch::getPreviousLocation(const DisplayObject* space) const {
    return space ? space->globalToLocal({previousGlobalX, previousGlobalY}) : Point{previousGlobalX, previousGlobalY};
}

Point Touch::getMovement(const DisplayObject* space) const {
    Point now = getLocation(space), before = getPreviousLocation(space);
    // Both points use the space's present transform, so its offset cancels out.
    return {now.x - before.x, now.y - before.y};
}

bool Touch::isTouching(const DisplayObject* obj) const {
    auto t = target.lock();
    // The target is held weakly: once it is gone, the touch matches nothing.
    if (!t || !obj) return false;
    for (const DisplayObject* o = t.get(); o; o = o->parent())
        if (o == obj) return true;
    return false;
}

std::vector<const Touch*> TouchEvent::getTouches(const DisplayObject* target, std::optional<TouchPhase> phase) const {
    std::vector<const Touch*> out;
    for (const Touch& t : touches_)
        if ((!phase || t.phase == *phase) && t.isTouching(target)) out.push_back(&t);
    return out;
}

const Touch* TouchEvent::getTouch(const DisplayObject* target, std::optional<TouchPhase> phase, int id) const {
    for (const Touch& t : touches_)
        if ((!phase || t.phase == *phase) && (id < 0 || t.id == id) && t.isTouching(target)) return &t;
    return nullptr;
}

}  // namespace platform
