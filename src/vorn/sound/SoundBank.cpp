/*
 * Stores and looks up sounds under the upper-cased name, so "Click" and "CLICK" reach the same
 * entry.
 */
#include "vorn/sound/SoundBank.h"

#include <cctype>

namespace vorn {

std::string SoundBank::upper(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void SoundBank::Load(const std::string& name, platform::SoundPtr sound) {
    std::string key = upper(name);
    // Set would replace an existing entry, so the check is what keeps the first registration.
    if (Contains(key)) return;
    Set(key, std::make_shared<audio_Sound>(key, std::make_shared<gxtkSample>(std::move(sound))));
}

audio_SoundPtr SoundBank::Find(const std::string& name) const { return Get(upper(name)); }

}  // namespace vorn
