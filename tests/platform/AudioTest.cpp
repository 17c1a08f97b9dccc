#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/audio/Audio.h"

using namespace platform;

namespace {

// A 16-bit stereo sine, `ms` long, as a WAV file.
void writeSine(const std::string& path, int ms, int rate = 44100) {
    const uint32_t frames = static_cast<uint32_t>(rate * ms / 1000);
    const uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
        u16(static_cast<uint16_t>(s));
        u16(static_cast<uint16_t>(s));
    }
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gloam-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writeSine(dir_ + "/beep.wav", 100);
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // these tests are about the dummy device
        ASSERT_TRUE(audio::init(33)) << "the dummy driver gives a device";
    }
    void TearDown() override {
        audio::shutdown();
        std::filesystem::remove_all(dir_);
    }
    // Loading and real playback run on other threads: poll the main-thread pump until `done`.
    template <class F>
    bool pumpUntil(F done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            audio::pumpEvents();
            std::this_thread::yield();
        }
        return true;
    }
    std::string dir_;

public:
    int completes = 0;
    void onComplete(Event&) { ++completes; }
};

TEST_F(AudioTest, LoadsAsynchronouslyThenPlaysStopsAndCompletes) {
    bool answered = false, ok = false;
    SoundPtr beep = Sound::load(dir_ + "/beep.wav", [&](bool loaded) {
        answered = true;
        ok = loaded;
    });
    EXPECT_FALSE(answered);  // never inside load()
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(beep->isLoaded());
    EXPECT_NEAR(beep->lengthMs(), 100, 1);

    // stop() is a halt, not a completion.
    SoundChannelPtr stopped = beep->play(0, 0, 0.5f, -1);
    stopped->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
    EXPECT_TRUE(stopped->isPlaying());
    EXPECT_FLOAT_EQ(stopped->volume(), 0.5f);
    stopped->stop();
    EXPECT_FALSE(stopped->isPlaying());
    audio::pumpEvents();
    EXPECT_EQ(completes, 0);

    // A playback that runs out sends SOUND_COMPLETE once, on the main thread's pump.
    SoundChannelPtr ch = beep->play();
    ch->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
    ASSERT_TRUE(pumpUntil([&] { return completes > 0; }));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_NEAR(ch->position(), 100, 1);
    audio::pumpEvents();
    EXPECT_EQ(completes, 1);
    ch->stop();  // stale handle: harmless
}

TEST_F(AudioTest, LoadsOfSoundsDecodedAheadAreAnsweredInOneTurnInTheirOrder) {
    const std::vector<std::string> files = {dir_ + "/a.wav", dir_ + "/b.wav", dir_ + "/missing.wav", dir_ + "/c.wav"};
    writeSine(files[0], 50);
    writeSine(files[1], 120);
    writeSine(files[3], 80);
    writeSine(dir_ + "/unclaimed.wav", 60);
    for (const auto& f : files) Sound::decodeAhead(f);
    Sound::decodeAhead(files[0]);  // asked twice: decoded once
    Sound::decodeAhead(dir_ + "/unclaimed.wav");  // never loaded: freed at shutdown
    ASSERT_TRUE(pumpUntil([] { return !Sound::decodingAhead(); }));

    // Each answer starts the next load, as a screen loading its sounds one after another does.
    std::vector<std::pair<std::string, bool>> answers;
    std::vector<SoundPtr> sounds;
    std::function<void(std::size_t)> loadFrom = [&](std::size_t i) {
        if (i == files.size()) return;
        sounds.push_back(Sound::load(files[i], [&, i](bool ok) {
            answers.push_back({files[i], ok});
            loadFrom(i + 1);
        }));
        EXPECT_EQ(answers.size(), i);  // never inside load()
    };
    loadFrom(0);
    audio::pumpEvents();
    ASSERT_EQ(answers.size(), files.size()) << "the whole chain in one turn";
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(answers[i].first, files[i]);
        EXPECT_EQ(answers[i].second, i != 2) << files[i];
    }
    EXPECT_NEAR(sounds[1]->lengthMs(), 120, 1);
    EXPECT_FALSE(sounds[2]->isLoaded());
    EXPECT_TRUE(sounds[3]->play()->isPlaying());

    // Taken once: a later load of the same file decodes it anew, in a later turn.
    bool again = false;
    SoundPtr second = Sound::load(files[0], [&](bool ok) { again = ok; });
    ASSERT_TRUE(pumpUntil([&] { return again; }));
    EXPECT_NEAR(second->lengthMs(), 50, 1);
}

TEST_F(AudioTest, OffsetsPositionsChannelLimitAndStaleHandles) {
    SoundPtr beep = Sound::loadNow(dir_ + "/beep.wav");
    ASSERT_TRUE(beep);
    EXPECT_EQ(Sound::loadNow(dir_ + "/missing.wav"), nullptr);

    SoundChannelPtr late = beep->play(60);
    EXPECT_GE(late->position(), 60);
    EXPECT_LE(late->position(), 100);
    late->stop();
    double at = late->position();
    EXPECT_GE(at, 60);
    EXPECT_EQ(late->position(), at);  // frozen once stopped

    // Started at its end: it completes by itself on the next pump.
    SoundChannelPtr atEnd = beep->play(100);
    atEnd->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
    audio::pumpEvents();
    EXPECT_EQ(completes, 1);

    // More playbacks than channels: the extra ones are inert handles, never null.
    std::vector<SoundChannelPtr> all;
    for (int i = 0; i < 40; ++i) all.push_back(beep->play(0, 5));
    int live = 0;
    for (auto& c : all) {
        ASSERT_TRUE(c);
        live += c->isPlaying();
    }
    EXPECT_EQ(live, 33);
    for (auto& c : all) c->stop();

    // A natural end on a channel that is then reused reaches the right handle only.
    completes = 0;
    SoundChannelPtr first = beep->play();
    first->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
    first->finishForTests();
    SoundChannelPtr second = beep->play();
    EXPECT_EQ(second->mixerChannel(), first->mixerChannel());
    audio::pumpEvents();
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(second->isPlaying());
    second->setVolume(0.2f);
    second->setPan(0.5f);
    beep.reset();  // the PCM stays alive while it plays
    second->stop();
    audio::pumpEvents();
}

// On a machine without a sound card SDL's own choice of driver opens no device; then nothing of
// SDL's audio may stay running, for its device watch wakes ten times a second and lists every
// sound device (thousands of allocations) every five.
TEST_F(AudioTest, WithoutASoundCardNothingOfTheAudioSystemKeepsRunning) {
    audio::shutdown();
    auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
    };
    const auto before = threads();
    unsetenv("SDL_AUDIODRIVER");
    const bool opened = audio::init(33);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (opened) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_TRUE(pumpUntil([&] { return threads() <= before; })) << threads() - before << " threads left running";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// The game's sounds are Ogg Vorbis, decoded by the platform itself into the device's format: each
// keeps its exact length whatever its rate and channels, and a damaged one does no harm.
TEST_F(AudioTest, OggVorbisFilesKeepTheirLengthWhateverTheirRateAndChannels) {
    const std::string wav = dir_ + "/tone.wav", ogg = dir_ + "/tone.ogg";
    struct Case {
        int rate, channels, ms;
    };
    for (const Case& c : {Case{44100, 2, 1500}, Case{22050, 1, 700}, Case{48000, 2, 300}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        writeSine(wav, c.ms, c.rate);
        ASSERT_EQ(std::system(("sox -q " + wav + " -c " + std::to_string(c.channels) + " " + ogg).c_str()), 0);
        SoundPtr tone = Sound::loadNow(ogg);
        ASSERT_TRUE(tone);
        EXPECT_NEAR(tone->lengthMs(), c.ms, 0.5);
        EXPECT_TRUE(tone->play()->isPlaying());
    }

    // Cut short: what is there plays, no longer than the whole. Only a header's worth: refused.
    std::ifstream in(ogg, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::size_t keep : {whole.size() / 2, std::size_t(200)}) {
        std::ofstream(dir_ + "/cut.ogg", std::ios::binary) << whole.substr(0, keep);
        SoundPtr cut = Sound::loadNow(dir_ + "/cut.ogg");
        if (keep == 200) {
            EXPECT_EQ(cut, nullptr);
        } else if (cut) {
            EXPECT_LE(cut->lengthMs(), 300);
        }
    }
}

TEST_F(AudioTest, WithoutADeviceEveryCallIsASafeNoOp) {
    audio::shutdown();
    ASSERT_FALSE(audio::available());
    bool ok = false, answered = false;
    SoundPtr s = Sound::load(dir_ + "/beep.wav", [&](bool l) {
        ok = l;
        answered = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
    EXPECT_TRUE(ok);  // the file is there; it just plays nothing
    SoundChannelPtr ch = s->play(10, 0, 1, 0);
    ASSERT_TRUE(ch);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_EQ(ch->position(), 10);
    ch->setVolume(0.3f);
    ch->stop();
    audio::pumpEvents();
}

}  // namespace
