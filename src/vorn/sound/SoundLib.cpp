/*
 * Plays samples on a fixed set of channels, each with its own state, volume and pan. A play or
 * resume call goes through startPlayback, which creates a platform playback and listens for its
 * completion; detach undoes both before a channel is reused, paused or stopped. onSoundComplete
 * restarts loops that had been resumed part-way. Music is a thin layer over the same channel
 * calls, with the current sample also kept in music. Channel calls return -1 for a number out of
 * range.
 */
#include "vorn/sound/SoundLib.h"

#include <memory>

namespace vorn {

struct SoundLib::Token {};

namespace {
std::unique_ptr<SoundLib>& slot() {
    static std::unique_ptr<SoundLib> instance;
    return instance;
}
}  // namespace

SoundLib* SoundLib::getInstance() {
    if (!slot()) slot() = std::make_unique<SoundLib>(Token{});
    return slot().get();
}

void SoundLib::resetForTests() { slot().reset(); }

SoundLib::~SoundLib() {
    // Each live playback holds a listener that points to this object, so all of them are detached
    // before it goes.
    for (int i = 0; i < NUM_CHANNELS; ++i) StopChannel(i);
    platform::EventDispatcher::removeAllListenersOf(this);
}

int SoundLib::getChannel() {
    // The counter moves before it is returned: the first effect gets channel 1, and after 31 comes
    // 0. The channel is handed out even if it is still playing, and PlaySample then cuts the old
    // sound off.
    if (channelCnt < 31) {
        ++channelCnt;
    } else {
        channelCnt = 0;
    }
    return channelCnt;
}

void SoundLib::detach(gxtkChannel& ch) {
    if (!ch.channel) return;
    // The listener goes first, so that stopping a loop cannot reach onSoundComplete and start it
    // again.
    ch.channel->removeEventListener(platform::EventType::SOUND_COMPLETE, this, &SoundLib::onSoundComplete);
    ch.channel->stop();
}

void SoundLib::startPlayback(gxtkChannel& ch, double fromMs) {
    if (!ch.sample || !ch.sample->sound) {
        // Nothing we could play: leave the channel quiet rather than pretend.
        ch.channel.reset();
        ch.state = gxtkChannel::IDLE;
        return;
    }
    // A loop played from its start repeats inside the mixer: restarting it on the completion event
    // would leave a gap of a frame or more at every seam. After a resume mid-way it plays out once
    // and the completion starts it again from the beginning.
    const int repeats = ch.loops != 0 && fromMs <= 0 ? -1 : 0;
    // Volume and pan come from the channel and not from the sample, so settings made while it was
    // idle apply here.
    ch.channel = ch.sample->sound->play(fromMs, repeats, static_cast<float>(ch.transform.volume),
                                        static_cast<float>(ch.transform.pan));
    if (ch.channel)
        ch.channel->addEventListener(platform::EventType::SOUND_COMPLETE, this, &SoundLib::onSoundComplete);
}

int SoundLib::PlaySample(const gxtkSamplePtr& sample, int c, int loop, const std::string& name) {
    if (!valid(c)) return -1;
    gxtkChannel& ch = channels[c];
    // A paused channel also still holds its old playback, so the test is for anything but IDLE.
    if (ch.state != gxtkChannel::IDLE) detach(ch);
    ch.sample = sample;
    ch.loops = loop ? gxtkChannel::LOOP_FOREVER : 0;
    ch.state = gxtkChannel::PLAYING;
    ch.soundName = name;
    startPlayback(ch, 0);
    return 0;
}

int SoundLib::StopChannel(int c) {
    if (!valid(c)) return -1;
    gxtkChannel& ch = channels[c];
    if (ch.state != gxtkChannel::IDLE) {
        detach(ch);
        ch.channel.reset();
        ch.sample.reset();
        ch.state = gxtkChannel::IDLE;
    }
    return 0;
}

int SoundLib::PauseChannel(int c) {
    if (!valid(c)) return -1;
    gxtkChannel& ch = channels[c];
    if (ch.state != gxtkChannel::PLAYING) return 0;
    // The position is read before detach stops the playback. The sample stays on the channel,
    // since ResumeChannel needs it to build a new playback.
    ch.pausepos = ch.channel ? ch.channel->position() : 0;
    detach(ch);
    ch.state = gxtkChannel::PAUSED;
    return 0;
}

int SoundLib::ResumeChannel(int c) {
    if (!valid(c)) return -1;
    gxtkChannel& ch = channels[c];
    if (ch.state != gxtkChannel::PAUSED) return 0;
    ch.state = gxtkChannel::PLAYING;
    // A loop paused at 1500 ms plays from there to its end once; onSoundComplete then starts it
    // from startTimer, and at 0 it repeats in the mixer.
    startPlayback(ch, ch.pausepos);
    return 0;
}

int SoundLib::SetVolume(int c, double volume) {
    if (!valid(c)) return -1;
    gxtkChannel& ch = channels[c];
    ch.transform.volume = volume;
    if (ch.state != gxtkChannel::IDLE && ch.channel) ch.channel->setVolume(static_cast<float>(volume));
    return 0;
}

int SoundLib::SetPan(int c, double pan) {
    if (!valid(c)) return -1;
    gxtkChannel& ch = channels[c];
    ch.transform.pan = pan;
    if (ch.state != gxtkChannel::IDLE && ch.channel) ch.channel->setPan(static_cast<float>(pan));
    return 0;
}

int SoundLib::PlayMusic(const audio_SoundPtr& sound, int loop) {
    StopMusic();
    // A null sound therefore still silences the music that was playing, and the call reports -1.
    music = sound ? sound->sample : nullptr;
    if (!music) return -1;
    PlaySample(music, MUSIC_CHANNEL, loop, "BGM");
    return 0;
}

int SoundLib::StopMusic() {
    StopChannel(MUSIC_CHANNEL);
    music.reset();
    return 0;
}

int SoundLib::PauseMusic() { return PauseChannel(MUSIC_CHANNEL); }
int SoundLib::ResumeMusic() { return ResumeChannel(MUSIC_CHANNEL); }
int SoundLib::SetMusicVolume(double volume) { return SetVolume(MUSIC_CHANNEL, volume); }

void SoundLib::onSoundComplete(platform::Event& e) {
    for (auto& ch : channels) {
        if (ch.state != gxtkChannel::PLAYING || !ch.channel) continue;
        // The event does not name a mixer channel, so the owner is found by comparing dispatcher
        // addresses.
        if (static_cast<platform::EventDispatcher*>(ch.channel.get()) != e.currentTarget() &&
            static_cast<platform::EventDispatcher*>(ch.channel.get()) != e.target())
            continue;
        if (ch.loops != 0) {
            // startPlayback replaces ch.channel, so the listener has to leave the finished
            // playback while it can still be reached.
            ch.channel->removeEventListener(platform::EventType::SOUND_COMPLETE, this, &SoundLib::onSoundComplete);
            startPlayback(ch, startTimer);
        }
        return;
    }
}

}  // namespace vorn
