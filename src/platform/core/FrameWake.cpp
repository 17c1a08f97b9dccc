#include "platform/core/FrameWake.h"

#include <mutex>

namespace platform {
namespace {

// Never destroyed: a thread may still wake the loop while statics go away at exit.
std::mutex& wakerMutex() {
    static auto* m = new std::mutex;
    return *m;
}
void (*currentWaker)() = nullptr;

}  // namespace

// Held while waking, so the app cannot take its event queue down under a waking thread.
void wakeMainLoop() {
    std::lock_guard lock(wakerMutex());
    if (currentWaker) currentWaker();
}

void setMainLoopWaker(void (*waker)()) {
    std::lock_guard lock(wakerMutex());
    currentWaker = waker;
}

}  // namespace platform
