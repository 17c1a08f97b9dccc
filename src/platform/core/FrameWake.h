#pragma once
#include <limits>

namespace platform {

// What a "when is your next frame due" query answers when nothing it holds waits for time: only
// an outside event (input, a loader's result, a change made by something else) gives it work.
inline constexpr double NO_FRAME_DUE = std::numeric_limits<double>::infinity();

// Wakes the frame loop while it waits for events. A thread that hands a result to the main thread
// calls it once the result can be seen there. Safe from any thread (not from a signal handler);
// does nothing while no app runs.
void wakeMainLoop();
// The app's way of waking its loop; null while there is none.
void setMainLoopWaker(void (*waker)());

}  // namespace platform
