#pragma once
#include <memory>
#include <string>

#include "vorn/sound/gxtkSample.h"

namespace vorn {

class SoundLib;

// A sound registered under its upper-cased logical name.
class audio_Sound {
public:
    audio_Sound(std::string name, gxtkSamplePtr sample);
    // Plays once on the next effect channel.
    void play(const std::string& name);

    std::string name;
    gxtkSamplePtr sample;
    SoundLib* _soundLib;
};
using audio_SoundPtr = std::shared_ptr<audio_Sound>;

}  // namespace vorn
