/*
 * Holds the state of one mixer channel, which SoundLib changes directly.
 */
#pragma once
#include <climits>
#include <string>

#include "platform/audio/Audio.h"
#include "vorn/sound/gxtkSample.h"

namespace vorn {

// One of the mixer's 33 channels.
class gxtkChannel {
public:
    static constexpr int IDLE = 0;
    static constexpr int PLAYING = 1;
    static constexpr int PAUSED = 2;
    static constexpr int LOOP_FOREVER = INT_MAX;

    struct Transform {
        double volume = 1;
        double pan = 0;
    };

    platform::SoundChannelPtr channel;
    gxtkSamplePtr sample;
    // Either 0 for a single play or LOOP_FOREVER; it is not counted down.
    int loops = 0;
    // Milliseconds into the sample, written on pause and meaningful only while state is PAUSED.
    double pausepos = 0;
    int state = IDLE;
    std::string soundName;
    Transform transform;
};

}  // namespace vorn
