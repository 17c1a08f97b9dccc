#pragma once
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace vorn {

class SoundBank;
class SoundLib;

// The game's sound facade: sounds are registered, played and paused by logical name
// (case-insensitive). A name never registered plays nothing.
class SoundAsset {
public:
    SoundAsset();
    ~SoundAsset();

    void firstInit();
    void addSound(const std::string& name, platform::SoundPtr sound);
    void playMusic(const std::string& name);
    void playSFX(const std::string& name);
    void SetMusicVolume(double volume);
    void SetSFXVolume(double volume);
    void PauseMusic();
    void ResumeMusic();
    void PauseSFX();

    std::shared_ptr<SoundBank> _soundBank;
    SoundLib* _soundLib = nullptr;

private:
    bool _firstInit = false;
};

}  // namespace vorn

using vorn::SoundAsset;
