#pragma once
#include <string>

#include "platform/audio/Audio.h"
#include "vorn/sound/StringMap.h"
#include "vorn/sound/audio_Sound.h"

namespace vorn {

// Sounds by logical name, without regard to case; the first registration of a name wins.
class SoundBank : public StringMap<audio_SoundPtr> {
public:
    void Load(const std::string& name, platform::SoundPtr sound);
    audio_SoundPtr Find(const std::string& name) const;

    static std::string upper(const std::string& name);
};

}  // namespace vorn
