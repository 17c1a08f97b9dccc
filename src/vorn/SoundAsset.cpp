/*
 * Routes name-based sound requests to the mixer: addSound files a sound in the bank, and the play
 * calls look it up there and start it on the music channel or on an effect channel. firstInit has
 * to run first, because it supplies both the bank and the mixer; until then every other call
 * returns without effect.
 */
#include "vorn/SoundAsset.h"

#include "vorn/sound/SoundBank.h"
#include "vorn/sound/SoundLib.h"

namespace vorn {

SoundAsset::SoundAsset() = default;
SoundAsset::~SoundAsset() = default;

void SoundAsset::firstInit() {
    // A second call must not replace the bank, or the sounds already registered would be lost.
    if (_firstInit) return;
    _firstInit = true;
    _soundBank = std::make_shared<SoundBank>();
    _soundLib = SoundLib::getInstance();
}

void SoundAsset::addSound(const std::string& name, platform::SoundPtr sound) {
    if (!_soundBank) return;
    _soundBank->Load(name, std::move(sound));
}

void SoundAsset::playMusic(const std::string& name) {
    if (!_soundBank) return;
    if (auto s = _soundBank->Find(name)) _soundLib->PlayMusic(s, 1);
}

void SoundAsset::playSFX(const std::string& name) {
    if (!_soundBank) return;
    if (auto s = _soundBank->Find(name)) s->play(name);
}

void SoundAsset::SetMusicVolume(double volume) {
    if (_soundLib) _soundLib->SetMusicVolume(volume);
}

void SoundAsset::SetSFXVolume(double volume) {
    if (!_soundLib) return;
    // The mixer stores the volume per channel, so effects started later on these channels get it
    // too.
    for (int c = 0; c < SoundLib::MUSIC_CHANNEL; ++c) _soundLib->SetVolume(c, volume);
}

void SoundAsset::PauseMusic() {
    if (_soundLib) _soundLib->PauseMusic();
}

void SoundAsset::ResumeMusic() {
    if (_soundLib) _soundLib->ResumeMusic();
}

void SoundAsset::PauseSFX() {
    if (!_soundLib) return;
    for (int c = 0; c < SoundLib::MUSIC_CHANNEL; ++c) _soundLib->PauseChannel(c);
}

}  // namespace vorn
