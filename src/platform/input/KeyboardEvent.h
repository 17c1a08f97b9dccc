/*
 * Carries one key press or release to listeners, which may call preventDefault() on it; whoever
 * dispatched the event then reads isDefaultPrevented() to decide whether to go on with its own
 * handling of the key. The flag can be set but not cleared.
 */
#pragma once
#include <cstdint>

#include "platform/display/Event.h"

namespace platform {

namespace Keyboard {
constexpr uint32_t ESCAPE = 27;
constexpr uint32_t ENTER = 13;
constexpr uint32_t SPACE = 32;
constexpr uint32_t BACKSPACE = 8;
constexpr uint32_t BACK = 0x01000016;  // the device back key (AC Back on the desktop)
}  // namespace Keyboard

class KeyboardEvent : public Event {
public:
    static constexpr EventType KEY_DOWN = EventType::KEY_DOWN;
    static constexpr EventType KEY_UP = EventType::KEY_UP;
    KeyboardEvent(EventType type, uint32_t keyCode) : Event(type), keyCode_(keyCode) {}
    uint32_t keyCode() const { return keyCode_; }
    void preventDefault() { prevented_ = true; }
    bool isDefaultPrevented() const { return prevented_; }

private:
    uint32_t keyCode_;
    bool prevented_ = false;
};

}  // namespace platform
