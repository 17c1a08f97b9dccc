/*
 * Ties a named sample to the shared mixer, whose pointer is taken at construction and is valid
 * until SoundLib::resetForTests.
 */
#include "vorn/sound/audio_Sound.h"

#include "vorn/sound/SoundLib.h"

namespace vorn {

audio_Sound::audio_Sound(std::string n, gxtkSamplePtr s)
    : name(std::move(n)), sample(std::move(s)), _soundLib(SoundLib::getInstance()) {}

void audio_Sound::play(const std::string& playName) {
    _soundLib->PlaySample(sample, _soundLib->getChannel(), 0, playName);
}

}  // namespace vorn
