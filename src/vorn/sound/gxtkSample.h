#pragma once
#include <memory>

#include "platform/audio/Audio.h"

namespace vorn {

// A loaded sound as the mixer sees it.
class gxtkSample {
public:
    explicit gxtkSample(platform::SoundPtr s) : sound(std::move(s)) {}
    platform::SoundPtr sound;
};
using gxtkSamplePtr = std::shared_ptr<gxtkSample>;

}  // namespace vorn
