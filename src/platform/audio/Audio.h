#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/Event.h"

namespace platform {

class SoundChannel;

// A sound loaded directly from a path. Short sounds are decoded to PCM whole; long Ogg Vorbis
// pieces are only opened, and read from their file a little ahead while they play. Without an
// audio device every call is a safe no-op and the game runs on.
class Sound : public std::enable_shared_from_this<Sound> {
public:
    // Loads asynchronously; `done(ok)` runs on the main thread in a later frame, or, for a file
    // decoded ahead, at the next hand-over (never inside load itself).
    static std::shared_ptr<Sound> load(const std::string& path, std::function<void(bool ok)> done = {});
    // Starts decoding a file that a load will ask for soon; that load then takes the result.
    static void decodeAhead(const std::string& path);
    // True while a decode started ahead has not finished.
    static bool decodingAhead();
    static std::shared_ptr<Sound> loadNow(const std::string& path);  // null on failure
    ~Sound();
    bool isLoaded() const;
    bool streamed() const;  // read from its file while it plays
    double lengthMs() const;
    // Plays from `startMs`, `loops` extra times (0: once, -1: until stopped), volume 0..1, pan -1..1.
    // The repeats follow each other sample-exact inside the mixer.
    // Returns a handle that may be inert (no device, no free channel); never null.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, float volume = 1, float pan = 0);

    struct Impl;
    std::shared_ptr<Impl> impl() const { return impl_; }

private:
    Sound() = default;
    std::shared_ptr<Impl> impl_;
};
using SoundPtr = std::shared_ptr<Sound>;

// One playback. SOUND_COMPLETE is sent on the main thread when it ends by itself (not on stop).
class SoundChannel : public EventDispatcher {
public:
    ~SoundChannel() override;
    void stop();
    double position() const;  // ms from the sound's start
    float volume() const { return volume_; }
    void setVolume(float v);
    float pan() const { return pan_; }
    void setPan(float p);
    bool isPlaying() const;
    bool isStopped() const { return stopped_; }
    int loops() const { return loops_; }

    // Internal.
    SoundChannel(int channel, uint64_t generation, double startMs, float volume, float pan, double lengthMs, int loops);
    int mixerChannel() const { return channel_; }  // -1 for an inert handle
    uint64_t generation() const { return generation_; }
    void markFinished();
    // Tests: ends the playback as if the sound had run out (SOUND_COMPLETE on the next pump).
    void finishForTests();

private:
    bool live() const;  // still the playback on its mixer channel
    double stoppedAt_ = 0;
    int channel_;
    uint64_t generation_;
    double startMs_, lengthMs_;
    int loops_;
    float volume_, pan_;
    uint64_t startTick_;
    bool stopped_ = false, finished_ = false;
};
using SoundChannelPtr = std::shared_ptr<SoundChannel>;

namespace audio {
bool init(int channels = 33);  // false with no device: sounds then play nothing
void shutdown();
bool available();
// Ogg Vorbis files at least this long (10 s unless told) are streamed when they play; loads
// already made keep their kind.
void streamFrom(double ms);
void pumpEvents();  // main thread, once a frame: delivers completion events
// 0 while a load or a playback's end waits to be delivered by pumpEvents, else NO_FRAME_DUE (the
// loader and the mixer wake the frame loop when they have one).
double frameDueIn();
int numPlaying();   // playbacks the mixer is running now
// Tests: while sounds load and none has come back yet, waits (at most `maxSeconds`) for the next,
// so that frames stepped faster than files decode see the same progress on any machine.
bool waitForLoad(double maxSeconds);
}  // namespace audio

}  // namespace platform
