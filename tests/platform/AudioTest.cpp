#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "support/TextFile.h"

using namespace platform;

namespace {

// A 16-bit stereo sine, `ms` long, as a WAV file.
void writeSine(const std::string& path, int ms, int rate = 44100, double hz = 440) {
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
        auto s = static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * hz / rate));
        u16(static_cast<uint16_t>(s));
        u16(static_cast<uint16_t>(s));
    }
}

// The same sine as Ogg Vorbis.
void writeOgg(const std::string& path, int ms, int rate = 44100, int channels = 2, double hz = 440) {
    const std::string wav = path + ".wav";
    writeSine(wav, ms, rate, hz);
    ASSERT_EQ(std::system(("sox -q " + wav + " -c " + std::to_string(channels) + " " + path).c_str()), 0);
    std::filesystem::remove(wav);
}

// What libvorbisfile itself makes of a file: 16-bit samples, interleaved.
std::vector<int16_t> decodeWhole(const std::string& path) {
    std::vector<int16_t> pcm;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
    char buf[4096];
    int section = 0;
    for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0;)
        if (n > 0) pcm.insert(pcm.end(), reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf + n));
    ov_clear(&vf);
    return pcm;
}

// Everything the device is handed, after the mix.
class Capture {
public:
    Capture() {
        pcm_.reserve(44100 * 2 * 8);
        Mix_SetPostMix(
            [](void* self, Uint8* stream, int len) {
                auto& c = *static_cast<Capture*>(self);
                std::lock_guard lock(c.mutex_);
                auto* from = reinterpret_cast<const int16_t*>(stream);
                c.pcm_.insert(c.pcm_.end(), from, from + len / 2);
            },
            this);
    }
    ~Capture() { Mix_SetPostMix(nullptr, nullptr); }
    std::vector<int16_t> taken() {
        std::lock_guard lock(mutex_);
        return pcm_;
    }

private:
    std::mutex mutex_;
    std::vector<int16_t> pcm_;
};

// Where `part` first appears in `whole`, or -1.
long find(const std::vector<int16_t>& whole, const int16_t* part, std::size_t n) {
    for (std::size_t at = 0; at + n <= whole.size(); at += 2)
        if (std::equal(part, part + n, whole.begin() + static_cast<long>(at))) return static_cast<long>(at);
    return -1;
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
        audio::streamFrom(10000);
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
    // The count of threads alone can reach its old value while the subsystem is still going down
    // (a thread counted before may end meanwhile on a busy machine): wait for both.
    EXPECT_TRUE(pumpUntil([&] { return SDL_WasInit(SDL_INIT_AUDIO) == 0; })) << "the audio subsystem stays up";
    EXPECT_TRUE(pumpUntil([&] { return threads() <= before; })) << threads() - before << " threads left running";
}

// The game's sounds are Ogg Vorbis, decoded by the platform itself into the device's format: each
// keeps its exact length whatever its rate and channels, and a damaged one does no harm.
TEST_F(AudioTest, OggVorbisFilesKeepTheirLengthWhateverTheirRateAndChannels) {
    const std::string ogg = dir_ + "/tone.ogg";
    struct Case {
        int rate, channels, ms;
    };
    for (const Case& c : {Case{44100, 2, 1500}, Case{22050, 1, 700}, Case{48000, 2, 300}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        writeOgg(ogg, c.ms, c.rate, c.channels);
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

// Long pieces are read from their file while they play, a little ahead of the mixer; the repeats
// of a loop follow each other sample-exact, as they do for a sound decoded whole.
TEST_F(AudioTest, LongPiecesStreamAndLoopSampleExactAcrossTheSeam) {
    audio::streamFrom(250);
    const std::string piece = dir_ + "/piece.ogg", effect = dir_ + "/effect.ogg";
    writeOgg(piece, 400, 44100, 2, 523);
    writeOgg(effect, 200);
    SoundPtr shortOne = Sound::loadNow(effect);
    ASSERT_TRUE(shortOne);
    EXPECT_FALSE(shortOne->streamed());
    bool loaded = false;
    SoundPtr music = Sound::load(piece, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(pumpUntil([&] { return loaded; }));
    EXPECT_TRUE(music->streamed());
    EXPECT_NEAR(music->lengthMs(), 400, 0.5);
    const std::vector<int16_t> file = decodeWhole(piece);
    ASSERT_EQ(file.size(), 17640u * 2);

    Capture capture;
    SoundChannelPtr ch = music->play(0, 2);
    ch->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(ch->loops(), 2);
    ASSERT_TRUE(pumpUntil([&] { return completes > 0; }));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_NEAR(ch->position(), 400, 1);

    const std::vector<int16_t> heard = capture.taken();
    const long at = find(heard, file.data(), 512);
    ASSERT_GE(at, 0) << "the piece's start is heard";
    ASSERT_GE(heard.size(), static_cast<std::size_t>(at) + 3 * file.size());
    for (std::size_t pass = 0; pass < 3; ++pass)
        EXPECT_TRUE(std::equal(file.begin(), file.end(), heard.begin() + at + static_cast<long>(pass * file.size())))
            << "pass " << pass;
    EXPECT_TRUE(std::all_of(heard.begin() + at + static_cast<long>(3 * file.size()), heard.end(),
                            [](int16_t v) { return v == 0; }))
        << "nothing after the last pass";
}

TEST_F(AudioTest, AStreamedPieceKeepsItsVolumePanPositionAndStop) {
    audio::streamFrom(250);
    const std::string piece = dir_ + "/piece.ogg";
    writeOgg(piece, 600, 44100, 2, 523);
    SoundPtr music = Sound::loadNow(piece);
    ASSERT_TRUE(music && music->streamed());
    const std::vector<int16_t> file = decodeWhole(piece);

    std::vector<int16_t> heard;
    double at = 0;
    SoundChannelPtr ch;
    {
        Capture capture;
        ch = music->play(0, -1, 0.5f, -1);
        ch->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
        music.reset();  // what plays keeps what it needs
        EXPECT_FLOAT_EQ(ch->volume(), 0.5f);
        EXPECT_EQ(ch->position(), 0) << "nothing heard yet";
        ASSERT_TRUE(pumpUntil([&] { return ch->position() > 300; }));
        ch->stop();
        at = ch->position();
        heard = capture.taken();
    }
    EXPECT_FALSE(ch->isPlaying());
    audio::pumpEvents();
    EXPECT_EQ(completes, 0) << "a stop is not a completion";
    EXPECT_EQ(ch->position(), at);

    // Half as loud, all on the left: the mixer's volume and panning apply to the piece itself.
    const std::size_t frames = 44100 / 4;
    std::vector<int16_t> expected(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) expected[2 * i] = static_cast<int16_t>(file[2 * i] * 64 / 128);
    EXPECT_GE(find(heard, expected.data(), expected.size()), 0);

    // Resumed where it stopped, as a pause does.
    music = Sound::loadNow(piece);
    SoundChannelPtr again = music->play(at, -1);
    EXPECT_TRUE(again->isPlaying());
    EXPECT_GE(again->position(), at);
    again->setVolume(0.2f);
    again->setPan(0.5f);
    EXPECT_FLOAT_EQ(again->pan(), 0.5f);
    again->stop();

    // Started at its end: it completes by itself on the next pump.
    SoundChannelPtr atEnd = music->play(600);
    atEnd->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
    audio::pumpEvents();
    EXPECT_EQ(completes, 1);
}

// A piece spoiled after it loaded: it plays what can be read of it (a damaged first page leaves
// nothing), or silence, and its playback still ends; the log names the file once.
TEST_F(AudioTest, ADamagedCutOrMissingPieceNeverFaults) {
    audio::streamFrom(250);
    using testfiles::readText, testfiles::writeText;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        bool sounds;
    };
    const Case cases[] = {
        {"missing", [](const std::string& p) { std::filesystem::remove(p); }, false},
        {"garbage", [](const std::string& p) { writeText(p, std::string(6000, 'x')); }, false},
        {"cut", [](const std::string& p) { writeText(p, readText(p).substr(0, readText(p).size() * 3 / 4)); }, true},
        {"scrambled", [](const std::string& p) {
             std::string b = readText(p);
             for (std::size_t i = b.size() / 2; i < b.size() / 2 + 16; ++i) b[i] = static_cast<char>(i * 7);
             writeText(p, b);
         }, false},
    };
    log::setCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Noise, for a piece of several pages: a cut or a damaged page leaves others whole.
        const std::string piece = dir_ + "/" + c.name + ".ogg";
        ASSERT_EQ(std::system(("sox -q -R -n -r 44100 -c 2 " + piece + " synth 0.8 whitenoise vol 0.1").c_str()), 0);
        SoundPtr music = Sound::loadNow(piece);
        ASSERT_TRUE(music && music->streamed());
        c.spoil(piece);
        log::clearCaptured();
        completes = 0;
        std::vector<int16_t> heard;
        const int plays = 2;
        {
            Capture capture;
            for (int k = 0; k < plays; ++k) {
                SoundChannelPtr once = music->play();
                once->addEventListener(EventType::SOUND_COMPLETE, static_cast<AudioTest*>(this), &AudioTest::onComplete);
                ASSERT_TRUE(pumpUntil([&] { return completes > k; }));
            }
            SoundChannelPtr endless = music->play(0, -1);
            audio::pumpEvents();
            endless->stop();
            heard = capture.taken();
        }
        EXPECT_EQ(completes, plays);
        EXPECT_EQ(std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; }), c.sounds);
        const std::string logged = log::captured();
        if (!c.sounds) {
            const std::string line = "cannot stream " + piece;
            ASSERT_NE(logged.find(line), std::string::npos) << logged;
            EXPECT_EQ(logged.find(line, logged.find(line) + 1), std::string::npos) << "once";
        }
    }
    log::setCapture(false);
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
