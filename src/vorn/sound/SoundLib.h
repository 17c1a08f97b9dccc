#pragma once
#include <array>
#include <string>

#include "platform/display/Event.h"
#include "vorn/sound/audio_Sound.h"
#include "vorn/sound/gxtkChannel.h"

namespace vorn {

// The 33-channel mixer: effects rotate over channels 0 to 31, music has channel 32 to itself.
// Looping is done here: a looping sound is played once and started again when it completes.
class SoundLib {
    struct Token;

public:
    static constexpr int NUM_CHANNELS = 33;
    static constexpr int MUSIC_CHANNEL = 32;

    explicit SoundLib(const Token&) {}
    ~SoundLib();
    SoundLib(const SoundLib&) = delete;
    SoundLib& operator=(const SoundLib&) = delete;

    static SoundLib* getInstance();
    // Stops every channel and forgets the mixer, so the next getInstance starts a fresh run.
    static void resetForTests();

    int getChannel();
    int PlaySample(const gxtkSamplePtr& sample, int channel, int loop, const std::string& name);
    int StopChannel(int channel);
    int PauseChannel(int channel);
    int ResumeChannel(int channel);
    int SetVolume(int channel, double volume);
    int SetPan(int channel, double pan);
    int PlayMusic(const audio_SoundPtr& sound, int loop = 1);
    int StopMusic();
    int PauseMusic();
    int ResumeMusic();
    int SetMusicVolume(double volume);

    std::array<gxtkChannel, NUM_CHANNELS> channels;
    int channelCnt = 0;
    gxtkSamplePtr music;
    int startTimer = 0;

private:
    bool valid(int channel) const { return channel >= 0 && channel < NUM_CHANNELS; }
    void startPlayback(gxtkChannel& ch, double fromMs);
    void detach(gxtkChannel& ch);
    void onSoundComplete(platform::Event& e);
};

}  // namespace vorn
