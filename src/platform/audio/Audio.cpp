#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/assets/AssetManager.h"
#include "platform/core/FrameWake.h"
#include "platform/core/Log.h"

namespace platform {

struct Sound::Impl {
    std::string path;
    Mix_Chunk* chunk = nullptr;  // PCM in the device's format; owned
    bool loaded = false;
    double lengthMs = 0;
    ~Impl() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

// One playback the mixer may still be running. Its record keeps the sound's PCM (and the view
// into it for a start offset) alive until the mixer reports the channel done.
struct Play {
    int channel = -1;
    std::weak_ptr<SoundChannel> handle;
    std::shared_ptr<Sound::Impl> sound;
    Mix_Chunk* view = nullptr;  // points into sound->chunk; owns only itself
    bool stopped = false;
};

struct LoadJob {
    std::weak_ptr<Sound> sound;
    std::shared_ptr<Sound::Impl> impl;
    std::function<void(bool)> done;
    // Filled by the loader.
    Mix_Chunk* chunk = nullptr;
    bool ok = false;
    std::string error;
    // A decode started ahead of its load: it waits, decoded, until a load takes it.
    bool ahead = false, taken = false, decoded = false;
};

struct AudioState {
    bool initDone = false, subsystem = false;
    std::atomic<bool> available{false};  // read by the loader thread too
    int frequency = 44100, frameBytes = 4, numChannels = 0;
    Uint16 format = AUDIO_S16SYS;  // the device's samples
    int speakers = 2;               // and its channels
    std::unique_ptr<std::atomic<uint64_t>[]> channelGen;  // playback on each channel now
    std::unique_ptr<std::atomic<uint64_t>[]> channelBytes;  // PCM bytes mixed for it so far
    uint64_t nextGen = 1;
    std::map<uint64_t, Play> plays;
    std::vector<std::weak_ptr<SoundChannel>> endedAtOnce;

    // The mixer's thread hands finished channels over here.
    std::mutex finishedMutex;
    std::vector<std::pair<int, uint64_t>> finished, finishedTaken;

    // Sound files decode on loader threads, so a long piece of music does not hold up the short
    // sounds queued behind it; results come back on the main thread.
    std::mutex loadMutex;
    std::condition_variable loadWake, loadFinished;
    std::deque<std::shared_ptr<LoadJob>> loadTodo, loadDone;
    std::map<std::string, std::shared_ptr<LoadJob>> ahead;  // decodes started ahead, by resolved path
    int aheadPending = 0;  // decodes started ahead and not finished yet
    int loading = 0;  // files the loaders have taken and not handed back yet
    std::vector<std::thread> loaders;
    bool loaderStop = false;
    std::thread quitter;  // takes a useless audio subsystem down off the main thread

    void stopLoader() {
        {
            std::lock_guard lock(loadMutex);
            loaderStop = true;
        }
        loadWake.notify_all();
        for (std::thread& t : loaders) t.join();
        loaders.clear();
        std::lock_guard lock(loadMutex);
        loaderStop = false;
        for (auto& j : loadDone)
            if (j->chunk) Mix_FreeChunk(j->chunk);
        loadDone.clear();
        for (auto& [path, j] : ahead)
            if (j->chunk) Mix_FreeChunk(j->chunk);
        ahead.clear();
        aheadPending = 0;
        loadTodo.clear();
    }
    ~AudioState() {
        stopLoader();
        if (quitter.joinable()) quitter.join();
    }
};

AudioState& state() {
    static AudioState s;
    return s;
}

void SDLCALL onChannelFinished(int channel) {
    // Runs on the mixer's thread (or inside Mix_HaltChannel): only note it.
    AudioState& s = state();
    if (channel < 0 || channel >= s.numChannels) return;
    uint64_t gen = s.channelGen[channel].load();
    {
        std::lock_guard lock(s.finishedMutex);
        s.finished.emplace_back(channel, gen);
    }
    wakeMainLoop();
}

void SDLCALL countBytes(int channel, void*, int len, void*) {
    AudioState& s = state();
    if (channel >= 0 && channel < s.numChannels) s.channelBytes[channel] += static_cast<uint64_t>(len);
}

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

void applyPan(int channel, float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
}

double chunkMs(const Mix_Chunk* c) {
    const AudioState& s = state();
    return c ? 1000.0 * c->alen / (static_cast<double>(s.frequency) * s.frameBytes) : 0.0;
}

// Ogg Vorbis, decoded here into the device's format rather than by SDL_mixer, whose loader holds
// the audio device for the whole decode: every sound playing meanwhile stalls, and only one file
// decodes at a time. Null for anything else, or anything this does not take, which SDL_mixer then
// reads as before.
Mix_Chunk* decodeVorbis(SDL_RWops* rw) {
    const AudioState& s = state();
    ov_callbacks io{};
    io.read_func = [](void* to, size_t size, size_t n, void* from) {
        return SDL_RWread(static_cast<SDL_RWops*>(from), to, size, n);
    };
    io.seek_func = [](void* from, ogg_int64_t offset, int whence) {
        return SDL_RWseek(static_cast<SDL_RWops*>(from), offset, whence) < 0 ? -1 : 0;
    };
    io.tell_func = [](void* from) { return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(from))); };
    OggVorbis_File vf;
    if (ov_open_callbacks(rw, &vf, nullptr, 0, io) != 0) return nullptr;
    std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> open(&vf, ov_clear);
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    // One stream of a sane shape; the buffer is sized from the header, which is not believed beyond
    // twenty minutes of CD-quality sound.
    constexpr std::size_t MOST_BYTES = std::size_t(1) << 28;
    if (ov_streams(&vf) != 1 || !info || info->channels < 1 || info->channels > 8 || info->rate < 8000 ||
        info->rate > 192000 || frames <= 0 || frames > ogg_int64_t(MOST_BYTES))
        return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                          s.format, static_cast<Uint8>(s.speakers), s.frequency) < 0)
        return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(frames) * static_cast<std::size_t>(info->channels) * 2;
    if (bytes * static_cast<std::size_t>(cvt.len_mult) > MOST_BYTES) return nullptr;
    auto* buf = static_cast<Uint8*>(SDL_malloc(bytes * static_cast<std::size_t>(cvt.len_mult)));
    if (!buf) return nullptr;
    std::size_t got = 0;
    int section = 0;
    while (got < bytes) {
        const int want = static_cast<int>(std::min<std::size_t>(bytes - got, 1 << 16));
        const long n = ov_read(&vf, reinterpret_cast<char*>(buf + got), want, 0, 2, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the stream: what follows still plays
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == 0) {
        SDL_free(buf);
        return nullptr;
    }
    cvt.buf = buf;
    cvt.len = static_cast<int>(got);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(buf);
        return nullptr;
    }
    const Uint32 length = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buf, length);
    if (!chunk) {
        SDL_free(buf);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
    return chunk;
}

// Reads and decodes one file; safe off the main thread.
void decode(LoadJob& job) {
    const std::string& path = job.impl->path;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        job.error = SDL_GetError();
        return;
    }
    if (!state().available) {
        // No device: the file is there, so the game goes on as if it had loaded; it plays nothing.
        SDL_RWclose(rw);
        job.ok = true;
        return;
    }
    job.chunk = decodeVorbis(rw);
    if (job.chunk) {
        SDL_RWclose(rw);
        job.ok = true;
        return;
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    job.chunk = Mix_LoadWAV_RW(rw, 1);
    if (!job.chunk) {
        job.error = Mix_GetError();
        return;
    }
    job.ok = true;
}

void loaderMain() {
    struct SdlThreadCleanup {
        ~SdlThreadCleanup() { SDL_TLSCleanup(); }  // SDL's per-thread error text
    } cleanup;
    AudioState& s = state();
    for (;;) {
        std::shared_ptr<LoadJob> job;
        {
            std::unique_lock lock(s.loadMutex);
            s.loadWake.wait(lock, [&] { return s.loaderStop || !s.loadTodo.empty(); });
            if (s.loaderStop) return;
            job = s.loadTodo.front();
            s.loadTodo.pop_front();
            ++s.loading;
        }
        decode(*job);
        {
            std::lock_guard lock(s.loadMutex);
            if (job->ahead) --s.aheadPending;
            --s.loading;
            s.loadFinished.notify_all();
            if (job->ahead && !job->taken) {
                job->decoded = true;  // waits in `ahead` for its load
                continue;
            }
            s.loadDone.push_back(std::move(job));
        }
        wakeMainLoop();
    }
}

void finishLoad(LoadJob& job) {
    Sound::Impl& impl = *job.impl;
    impl.chunk = job.chunk;
    job.chunk = nullptr;
    impl.loaded = job.ok;
    impl.lengthMs = chunkMs(impl.chunk);
    if (!job.ok) log::warnOnce("audio: cannot load " + impl.path + ": " + job.error);
}

std::shared_ptr<Sound::Impl> newImpl(const std::string& path) {
    auto impl = std::make_shared<Sound::Impl>();
    impl->path = AssetManager::resolve(path);
    return impl;
}

}  // namespace

// ---- Sound -------------------------------------------------------------------------------------

namespace {
void startLoader() {
    AudioState& s = state();
    constexpr int LOADERS = 3;
    if (s.loaders.empty())
        for (int k = 0; k < LOADERS; ++k) s.loaders.emplace_back(loaderMain);
    s.loadWake.notify_one();
}
}  // namespace

std::shared_ptr<Sound> Sound::load(const std::string& path, std::function<void(bool ok)> done) {
    std::shared_ptr<Sound> sound(new Sound());
    AudioState& s = state();
    const std::string resolved = AssetManager::resolve(path);
    {
        std::lock_guard lock(s.loadMutex);
        if (auto it = s.ahead.find(resolved); it != s.ahead.end()) {
            std::shared_ptr<LoadJob> job = std::move(it->second);
            s.ahead.erase(it);
            job->taken = true;
            job->sound = sound;
            job->done = std::move(done);
            sound->impl_ = job->impl;
            if (job->decoded) s.loadDone.push_back(std::move(job));  // handed over at the next pump
            return sound;
        }
    }
    sound->impl_ = newImpl(path);
    auto job = std::make_shared<LoadJob>();
    job->sound = sound;
    job->impl = sound->impl_;
    job->done = std::move(done);
    {
        std::lock_guard lock(s.loadMutex);
        s.loadTodo.push_back(job);
    }
    startLoader();
    return sound;
}

void Sound::decodeAhead(const std::string& path) {
    AudioState& s = state();
    auto job = std::make_shared<LoadJob>();
    job->impl = newImpl(path);
    job->ahead = true;
    {
        std::lock_guard lock(s.loadMutex);
        if (s.ahead.count(job->impl->path)) return;
        s.ahead[job->impl->path] = job;
        ++s.aheadPending;
        s.loadTodo.push_back(job);
    }
    startLoader();
}

bool Sound::decodingAhead() {
    AudioState& s = state();
    std::lock_guard lock(s.loadMutex);
    return s.aheadPending > 0;
}

std::shared_ptr<Sound> Sound::loadNow(const std::string& path) {
    std::shared_ptr<Sound> sound(new Sound());
    sound->impl_ = newImpl(path);
    LoadJob job;
    job.impl = sound->impl_;
    decode(job);
    finishLoad(job);
    return job.ok ? sound : nullptr;
}

Sound::~Sound() = default;

bool Sound::isLoaded() const { return impl_ && impl_->loaded; }
double Sound::lengthMs() const { return impl_ ? impl_->lengthMs : 0; }

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, float volume, float pan) {
    AudioState& s = state();
    startMs = std::max(0.0, startMs);
    loops = std::max(-1, loops);
    auto inert = [&] { return std::make_shared<SoundChannel>(-1, 0, startMs, volume, pan, lengthMs(), loops); };
    if (!s.available || !impl_ || !impl_->chunk) return inert();

    Mix_Chunk* chunk = impl_->chunk;
    const uint64_t frames = static_cast<uint64_t>(startMs / 1000.0 * s.frequency);
    const uint64_t offset = frames * static_cast<uint64_t>(s.frameBytes);  // whole frames only
    if (offset >= chunk->alen) {
        // Started at (or past) its end: it ends at once, by itself.
        auto h = inert();
        s.endedAtOnce.push_back(h);
        return h;
    }
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return inert();  // every channel busy

    Mix_Chunk* view = nullptr;
    if (offset > 0) {
        view = Mix_QuickLoad_RAW(chunk->abuf + offset, static_cast<Uint32>(chunk->alen - offset));
        if (!view) return inert();
    }
    const uint64_t gen = s.nextGen++;
    s.channelGen[channel] = gen;
    s.channelBytes[channel] = 0;
    Mix_Volume(channel, mixVolume(volume));
    applyPan(channel, pan);
    Mix_RegisterEffect(channel, countBytes, nullptr, nullptr);
    if (Mix_PlayChannel(channel, view ? view : chunk, loops) < 0) {
        Mix_UnregisterAllEffects(channel);
        s.channelGen[channel] = 0;
        if (view) Mix_FreeChunk(view);
        return inert();
    }
    auto handle = std::make_shared<SoundChannel>(channel, gen, startMs, volume, pan, impl_->lengthMs, loops);
    Play& p = s.plays[gen];
    p.channel = channel;
    p.handle = handle;
    p.sound = impl_;
    p.view = view;
    return handle;
}

// ---- SoundChannel ------------------------------------------------------------------------------

SoundChannel::SoundChannel(int channel, uint64_t generation, double startMs, float volume, float pan, double lengthMs,
                           int loops)
    : channel_(channel), generation_(generation), startMs_(startMs), lengthMs_(lengthMs), loops_(loops),
      volume_(std::clamp(volume, 0.0f, 1.0f)), pan_(std::clamp(pan, -1.0f, 1.0f)), startTick_(0) {}

SoundChannel::~SoundChannel() = default;

bool SoundChannel::live() const {
    const AudioState& s = state();
    return channel_ >= 0 && s.available && !stopped_ && !finished_ && channel_ < s.numChannels &&
           s.channelGen[channel_].load() == generation_;
}

void SoundChannel::stop() {
    if (stopped_ || finished_) return;
    stoppedAt_ = position();
    const bool mine = live();
    stopped_ = true;
    AudioState& s = state();
    auto it = s.plays.find(generation_);
    if (it != s.plays.end()) it->second.stopped = true;  // a halt is not a completion
    if (mine) Mix_HaltChannel(channel_);
}

double SoundChannel::position() const {
    if (stopped_) return stoppedAt_;
    if (channel_ < 0) return startMs_;
    if (finished_ || !live()) return std::max(startMs_, lengthMs_);
    const AudioState& s = state();
    const double playedMs =
        1000.0 * static_cast<double>(s.channelBytes[channel_].load()) / (static_cast<double>(s.frequency) * s.frameBytes);
    const double span = lengthMs_ - startMs_;
    if (loops_ != 0 && span > 0) return startMs_ + std::fmod(playedMs, span);
    return std::min(lengthMs_, startMs_ + playedMs);
}

void SoundChannel::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (live()) Mix_Volume(channel_, mixVolume(volume_));
}

void SoundChannel::setPan(float p) {
    pan_ = std::clamp(p, -1.0f, 1.0f);
    if (live()) applyPan(channel_, pan_);
}

bool SoundChannel::isPlaying() const { return live(); }

void SoundChannel::markFinished() { finished_ = true; }

void SoundChannel::finishForTests() {
    if (live()) Mix_HaltChannel(channel_);  // not marked stopped: reported like a natural end
}

// ---- audio -------------------------------------------------------------------------------------

namespace audio {

bool init(int channels) {
    AudioState& s = state();
    if (s.initDone) return s.available;
    s.initDone = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::info(std::string("audio: no audio (") + SDL_GetError() + "); the game runs silent");
        return false;
    }
    s.subsystem = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log::info(std::string("audio: no audio device (") + Mix_GetError() + "); the game runs silent");
        Mix_Quit();
        // Without a device the subsystem is of no use, yet it keeps SDL's device watch running: a
        // thread that wakes ten times a second and lists every sound device (thousands of
        // allocations) every five. Taking it down waits for that thread to notice (a tenth of a
        // second), which must not hold up the start, so another thread does it.
        s.subsystem = false;
        s.quitter = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
        return false;
    }
    int freq = 44100, chans = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&freq, &format, &chans);
    s.frequency = freq;
    s.format = format;
    s.speakers = chans;
    s.frameBytes = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * chans);
    s.numChannels = Mix_AllocateChannels(std::max(1, channels));
    s.channelGen = std::make_unique<std::atomic<uint64_t>[]>(static_cast<std::size_t>(s.numChannels));
    s.channelBytes = std::make_unique<std::atomic<uint64_t>[]>(static_cast<std::size_t>(s.numChannels));
    for (int i = 0; i < s.numChannels; ++i) s.channelGen[i] = 0, s.channelBytes[i] = 0;
    {
        std::lock_guard lock(s.finishedMutex);
        s.finished.reserve(256);
    }
    s.finishedTaken.reserve(256);  // the two swap each frame: neither should grow on the mixer's thread
    Mix_ChannelFinished(onChannelFinished);
    s.available = true;
    return true;
}

void shutdown() {
    AudioState& s = state();
    s.stopLoader();
    if (s.available) {
        for (auto& [gen, p] : s.plays) p.stopped = true;
        Mix_HaltChannel(-1);
        Mix_ChannelFinished(nullptr);
        for (auto& [gen, p] : s.plays)
            if (p.view) Mix_FreeChunk(p.view);
        s.plays.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    {
        std::lock_guard lock(s.finishedMutex);
        s.finished.clear();
    }
    s.endedAtOnce.clear();
    if (s.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.subsystem = s.initDone = false;
    s.available = false;
    s.numChannels = 0;
}

bool available() { return state().available; }

bool waitForLoad(double maxSeconds) {
    AudioState& s = state();
    std::unique_lock lock(s.loadMutex);
    if (s.loaders.empty()) return true;
    return s.loadFinished.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&] {
        return !s.loadDone.empty() || (s.loadTodo.empty() && s.loading == 0) || s.loaderStop;
    });
}

int numPlaying() { return state().available ? Mix_Playing(-1) : 0; }

double frameDueIn() {
    AudioState& s = state();
    {
        std::lock_guard lock(s.loadMutex);
        if (!s.loadDone.empty()) return 0;
    }
    std::lock_guard lock(s.finishedMutex);
    return s.finished.empty() && s.endedAtOnce.empty() ? NO_FRAME_DUE : 0.0;
}

void pumpEvents() {
    AudioState& s = state();

    // A load started by a callback whose file was decoded ahead is handed over in the same turn,
    // so that a chain of loads does not take a frame per sound.
    for (int round = 0; round < 64; ++round) {
        // Most frames have nothing to hand over: look before building anything.
        std::vector<std::shared_ptr<LoadJob>> loads;
        {
            std::lock_guard lock(s.loadMutex);
            if (s.loadDone.empty()) break;
            loads.assign(std::make_move_iterator(s.loadDone.begin()), std::make_move_iterator(s.loadDone.end()));
            s.loadDone.clear();
        }
        for (auto& job : loads) {
            std::shared_ptr<Sound> sound = job->sound.lock();
            if (!sound) {
                if (job->chunk) Mix_FreeChunk(job->chunk);  // nobody waits for it any more
                continue;
            }
            finishLoad(*job);
            auto done = std::move(job->done);
            if (done) done(job->ok);
        }
    }

    {
        std::lock_guard lock(s.finishedMutex);
        if (s.finished.empty() && s.endedAtOnce.empty()) return;
        s.finishedTaken.swap(s.finished);
    }
    for (const auto& [channel, gen] : s.finishedTaken) {
        auto it = s.plays.find(gen);
        if (it == s.plays.end()) continue;  // stale: not a playback we know
        Play p = std::move(it->second);
        s.plays.erase(it);
        if (p.view) Mix_FreeChunk(p.view);
        if (p.stopped) continue;  // halted by stop(): no completion
        if (auto h = p.handle.lock()) {
            h->markFinished();
            Event e(EventType::SOUND_COMPLETE);
            h->dispatchEvent(e);
        }
    }
    s.finishedTaken.clear();
    if (!s.endedAtOnce.empty()) {
        auto ended = std::move(s.endedAtOnce);
        s.endedAtOnce.clear();
        for (auto& w : ended)
            if (auto h = w.lock(); h && !h->isStopped()) {
                h->markFinished();
                Event e(EventType::SOUND_COMPLETE);
                h->dispatchEvent(e);
            }
    }
}

}  // namespace audio

}  // namespace platform
