// Stand-ins until the audio service lands; weak so the real definitions win.
#include "platform/audio/Audio.h"

namespace platform::audio {
__attribute__((weak)) bool init(int) { return false; }
__attribute__((weak)) void shutdown() {}
__attribute__((weak)) bool available() { return false; }
__attribute__((weak)) void pumpEvents() {}
}  // namespace platform::audio
