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
#include <cstring>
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
    bool streamed = false;       // long: read from its file while it plays, never held whole
    bool loaded = false;
    double lengthMs = 0;
    ~Impl() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

// One playback of a long piece. The streamer thread decodes it a little ahead into a ring in the
// device's format; an effect on its mixer channel, which plays silence, drains the ring in the
// mixer's callback and never waits for the disk.
struct Stream {
    Stream(std::string p, double from, int repeats, uint64_t g, std::size_t bytes)
        : path(std::move(p)), startMs(from), loops(repeats), generation(g), capacity(bytes),
          ring(new Uint8[bytes]) {}
    ~Stream() { close(); }

    const std::string path;
    const double startMs;
    const int loops;  // -1: until stopped
    const uint64_t generation;
    const std::size_t capacity;
    const std::unique_ptr<Uint8[]> ring;
    std::atomic<uint64_t> written{0}, read{0};  // bytes, ever growing
    std::atomic<bool> ended{false};   // everything it will play is in the ring
    std::atomic<bool> closed{false};  // the playback is over: the streamer lets go
    bool endNoted = false;            // the mixer's thread only

    // The streamer thread only.
    SDL_RWops* rw = nullptr;
    OggVorbis_File vf{};
    bool open = false, finished = false, flushed = false;
    SDL_AudioStream* convert = nullptr;
    int64_t startFrame = 0;
    int lapsLeft = 0;
    std::size_t lapBytes = 0;
    void close() {
        if (open) ov_clear(&vf);
        if (rw) SDL_RWclose(rw);
        if (convert) SDL_FreeAudioStream(convert);
        open = false, rw = nullptr, convert = nullptr;
    }
};

// One playback the mixer may still be running. Its record keeps the sound's PCM (and the view
// into it for a start offset) alive until the mixer reports the channel done.
struct Play {
    int channel = -1;
    std::weak_ptr<SoundChannel> handle;
    std::shared_ptr<Sound::Impl> sound;
    Mix_Chunk* view = nullptr;  // points into sound->chunk; owns only itself
    std::shared_ptr<Stream> stream;
    bool stopped = false;
};

struct LoadJob {
    std::weak_ptr<Sound> sound;
    std::shared_ptr<Sound::Impl> impl;
    std::function<void(bool)> done;
    // Filled by the loader.
    Mix_Chunk* chunk = nullptr;
    bool streamed = false;
    double streamedMs = 0;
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

    std::atomic<double> streamFromMs{10000};
    Mix_Chunk* silence = nullptr;  // what a streamed playback's channel plays under its effect
    std::vector<std::pair<int, uint64_t>> drained, drainedTaken;  // streams played to their end
    std::mutex streamMutex;
    std::condition_variable streamWake;
    std::vector<std::shared_ptr<Stream>> streamTodo;  // started, not yet taken by the streamer
    std::thread streamer;
    bool streamerStop = false;

    void stopStreamer() {
        if (!streamer.joinable()) return;
        {
            std::lock_guard lock(streamMutex);
            streamerStop = true;
        }
        streamWake.notify_all();
        streamer.join();
        streamerStop = false;
        streamTodo.clear();
    }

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
        stopStreamer();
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

// Opens an Ogg Vorbis file of a sane shape: one stream, its rate and channels believable. False
// for anything else, and then `vf` holds nothing. The caller keeps `rw` either way.
bool openVorbis(SDL_RWops* rw, OggVorbis_File& vf) {
    ov_callbacks io{};
    io.read_func = [](void* to, size_t size, size_t n, void* from) {
        return SDL_RWread(static_cast<SDL_RWops*>(from), to, size, n);
    };
    io.seek_func = [](void* from, ogg_int64_t offset, int whence) {
        return SDL_RWseek(static_cast<SDL_RWops*>(from), offset, whence) < 0 ? -1 : 0;
    };
    io.tell_func = [](void* from) { return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(from))); };
    if (ov_open_callbacks(rw, &vf, nullptr, 0, io) != 0) return false;
    const vorbis_info* info = ov_info(&vf, -1);
    if (ov_streams(&vf) == 1 && info && info->channels >= 1 && info->channels <= 8 && info->rate >= 8000 &&
        info->rate <= 192000 && ov_pcm_total(&vf, -1) > 0)
        return true;
    ov_clear(&vf);
    return false;
}

// Ogg Vorbis, decoded here into the device's format rather than by SDL_mixer, whose loader holds
// the audio device for the whole decode: every sound playing meanwhile stalls, and only one file
// decodes at a time. A long piece is only opened, to learn its length: it is streamed when it
// plays. False for anything else, or anything this does not take, which SDL_mixer then reads as
// before.
bool decodeVorbis(SDL_RWops* rw, LoadJob& job) {
    const AudioState& s = state();
    OggVorbis_File vf;
    if (!openVorbis(rw, vf)) return false;
    std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> open(&vf, ov_clear);
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    const double ms = 1000.0 * static_cast<double>(frames) / static_cast<double>(info->rate);
    if (ms >= s.streamFromMs) {
        job.streamed = true;
        job.streamedMs = ms;
        return true;
    }
    // The buffer is sized from the header, which is not believed beyond twenty minutes of
    // CD-quality sound.
    constexpr std::size_t MOST_BYTES = std::size_t(1) << 28;
    SDL_AudioCVT cvt;
    if (frames > ogg_int64_t(MOST_BYTES) ||
        SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                          s.format, static_cast<Uint8>(s.speakers), s.frequency) < 0)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(frames) * static_cast<std::size_t>(info->channels) * 2;
    if (bytes * static_cast<std::size_t>(cvt.len_mult) > MOST_BYTES) return false;
    auto* buf = static_cast<Uint8*>(SDL_malloc(bytes * static_cast<std::size_t>(cvt.len_mult)));
    if (!buf) return false;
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
        return false;
    }
    cvt.buf = buf;
    cvt.len = static_cast<int>(got);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(buf);
        return false;
    }
    const Uint32 length = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    job.chunk = Mix_QuickLoad_RAW(buf, length);
    if (!job.chunk) {
        SDL_free(buf);
        return false;
    }
    job.chunk->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
    return true;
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
    if (decodeVorbis(rw, job)) {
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
    impl.streamed = job.streamed;
    impl.loaded = job.ok;
    impl.lengthMs = job.streamed ? job.streamedMs : chunkMs(impl.chunk);
    if (!job.ok) log::warnOnce("audio: cannot load " + impl.path + ": " + job.error);
}

// ---- Streaming -----------------------------------------------------------------------------------

// The mixer's callback: hands the channel what the streamer has decoded, silence where it has
// nothing yet, and notes once when a piece has played to its end.
void SDLCALL streamEffect(int channel, void* out, int len, void* data) {
    AudioState& s = state();
    Stream& st = *static_cast<Stream*>(data);
    auto* to = static_cast<Uint8*>(out);
    const uint64_t r = st.read.load(std::memory_order_relaxed);
    const uint64_t w = st.written.load(std::memory_order_acquire);
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(w - r, static_cast<uint64_t>(len)));
    const std::size_t at = static_cast<std::size_t>(r % st.capacity);
    const std::size_t first = std::min(n, st.capacity - at);
    std::memcpy(to, st.ring.get() + at, first);
    std::memcpy(to + first, st.ring.get(), n - first);
    std::memset(to + n, 0, static_cast<std::size_t>(len) - n);
    st.read.store(r + n, std::memory_order_release);
    if (channel >= 0 && channel < s.numChannels) s.channelBytes[channel] += n;  // heard, not silence
    if (!st.endNoted && st.ended.load(std::memory_order_acquire) &&
        st.written.load(std::memory_order_acquire) == r + n) {
        st.endNoted = true;
        {
            std::lock_guard lock(s.finishedMutex);
            s.drained.emplace_back(channel, st.generation);
        }
        wakeMainLoop();
    }
}

// Opens the file and gets ready to decode from the playback's start. Why not, when the file is
// gone or no longer readable.
const char* openStream(Stream& st) {
    const AudioState& s = state();
    st.rw = SDL_RWFromFile(st.path.c_str(), "rb");
    if (!st.rw) return "cannot open it";
    if (!openVorbis(st.rw, st.vf)) return "not a readable Ogg Vorbis file";
    st.open = true;
    const vorbis_info* info = ov_info(&st.vf, -1);
    st.convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                    s.format, static_cast<Uint8>(s.speakers), s.frequency);
    if (!st.convert) return "cannot convert it";
    st.startFrame = static_cast<int64_t>(st.startMs / 1000.0 * static_cast<double>(info->rate));
    st.lapsLeft = st.loops;
    return st.startFrame == 0 || ov_pcm_seek(&st.vf, st.startFrame) == 0 ? nullptr : "cannot seek in it";
}

// Moves converted sound into the ring while it has room. True when the converter ran dry first.
bool pullConverted(Stream& st) {
    const std::size_t frameBytes = static_cast<std::size_t>(state().frameBytes);
    for (;;) {
        const uint64_t w = st.written.load(std::memory_order_relaxed);
        const uint64_t room = st.capacity - (w - st.read.load(std::memory_order_acquire));
        const std::size_t at = static_cast<std::size_t>(w % st.capacity);
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(room), st.capacity - at);
        n -= n % frameBytes;
        if (n == 0) return false;
        const int got = SDL_AudioStreamGet(st.convert, st.ring.get() + at, static_cast<int>(n));
        if (got <= 0) return true;
        st.written.store(w + static_cast<uint64_t>(got), std::memory_order_release);
    }
}

// Decodes ahead until the ring is full, looping back to the start sample-exact at the end.
void fillStream(Stream& st) {
    if (st.finished) return;
    auto fail = [&](const char* why) {
        log::warnOnce("audio: cannot stream " + st.path + ": " + why + "; it plays silence");
        st.close();
        st.finished = true;
        if (st.loops >= 0) st.ended = true;  // a playback that would end still ends; an endless one stays quiet
    };
    if (!st.open)
        if (const char* why = openStream(st)) return fail(why);
    char pcm[1 << 14];
    while (pullConverted(st)) {
        if (st.flushed) {  // all of it is in the ring
            st.close();
            st.finished = true;
            st.ended = true;
            return;
        }
        int section = 0;
        const long n = ov_read(&st.vf, pcm, sizeof pcm, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the stream: what follows still plays
        if (n > 0) {
            if (SDL_AudioStreamPut(st.convert, pcm, static_cast<int>(n)) != 0) return fail("cannot convert it");
            st.lapBytes += static_cast<std::size_t>(n);
            continue;
        }
        // The end of the file, or of what can be read of it.
        if (st.lapBytes == 0) return fail("nothing in it decodes");
        if (st.lapsLeft != 0) {
            if (st.lapsLeft > 0) --st.lapsLeft;
            st.lapBytes = 0;
            if (ov_pcm_seek(&st.vf, st.startFrame) != 0) return fail("cannot seek in it");
            continue;
        }
        SDL_AudioStreamFlush(st.convert);
        st.flushed = true;
    }
}

void streamerMain() {
    struct SdlThreadCleanup {
        ~SdlThreadCleanup() { SDL_TLSCleanup(); }
    } cleanup;
    AudioState& s = state();
    std::vector<std::shared_ptr<Stream>> streams;
    for (;;) {
        {
            std::unique_lock lock(s.streamMutex);
            // The ring holds well over a second: looking ten times a second keeps it topped up.
            auto due = [&] { return s.streamerStop || !s.streamTodo.empty(); };
            if (streams.empty()) s.streamWake.wait(lock, due);
            else s.streamWake.wait_for(lock, std::chrono::milliseconds(100), due);
            if (s.streamerStop) return;
            streams.insert(streams.end(), s.streamTodo.begin(), s.streamTodo.end());
            s.streamTodo.clear();
        }
        std::erase_if(streams, [](const std::shared_ptr<Stream>& st) { return st->closed.load(); });
        for (auto& st : streams) fillStream(*st);
    }
}

void startStream(std::shared_ptr<Stream> st) {
    AudioState& s = state();
    {
        std::lock_guard lock(s.streamMutex);
        s.streamTodo.push_back(std::move(st));
    }
    if (!s.streamer.joinable()) s.streamer = std::thread(streamerMain);
    s.streamWake.notify_one();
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
bool Sound::streamed() const { return impl_ && impl_->streamed; }
double Sound::lengthMs() const { return impl_ ? impl_->lengthMs : 0; }

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, float volume, float pan) {
    AudioState& s = state();
    startMs = std::max(0.0, startMs);
    loops = std::max(-1, loops);
    auto inert = [&] { return std::make_shared<SoundChannel>(-1, 0, startMs, volume, pan, lengthMs(), loops); };
    if (!s.available || !impl_ || !(impl_->chunk || impl_->streamed)) return inert();

    Mix_Chunk* chunk = impl_->chunk;
    const uint64_t frames = static_cast<uint64_t>(startMs / 1000.0 * s.frequency);
    const uint64_t offset = frames * static_cast<uint64_t>(s.frameBytes);  // whole frames only
    if (chunk ? offset >= chunk->alen : startMs >= impl_->lengthMs) {
        // Started at (or past) its end: it ends at once, by itself.
        auto h = inert();
        s.endedAtOnce.push_back(h);
        return h;
    }
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return inert();  // every channel busy

    const uint64_t gen = s.nextGen++;
    Mix_Chunk* view = nullptr;
    std::shared_ptr<Stream> stream;
    if (!chunk) {
        // A second and a half of sound ahead of what the mixer plays.
        constexpr std::size_t RING_FRAMES = std::size_t(1) << 16;
        stream = std::make_shared<Stream>(impl_->path, startMs, loops, gen,
                                          RING_FRAMES * static_cast<std::size_t>(s.frameBytes));
        chunk = s.silence;
        // First, so that panning applies to the piece rather than to the silence under it.
        if (!Mix_RegisterEffect(channel, streamEffect, nullptr, stream.get())) return inert();
    } else if (offset > 0) {
        view = Mix_QuickLoad_RAW(chunk->abuf + offset, static_cast<Uint32>(chunk->alen - offset));
        if (!view) return inert();
    }
    s.channelGen[channel] = gen;
    s.channelBytes[channel] = 0;
    Mix_Volume(channel, mixVolume(volume));
    applyPan(channel, pan);
    if (!stream) Mix_RegisterEffect(channel, countBytes, nullptr, nullptr);
    if (Mix_PlayChannel(channel, view ? view : chunk, stream ? -1 : loops) < 0) {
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
    p.stream = stream;
    if (stream) startStream(std::move(stream));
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
    s.drained.reserve(64);
    s.drainedTaken.reserve(64);
    constexpr int SILENCE_FRAMES = 1024;
    const auto silenceBytes = static_cast<Uint32>(SILENCE_FRAMES * s.frameBytes);
    s.silence = Mix_QuickLoad_RAW(static_cast<Uint8*>(SDL_calloc(1, silenceBytes)), silenceBytes);
    if (s.silence) s.silence->allocated = 1;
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
        s.stopStreamer();
        if (s.silence) Mix_FreeChunk(s.silence);
        s.silence = nullptr;
        Mix_CloseAudio();
        Mix_Quit();
    }
    {
        std::lock_guard lock(s.finishedMutex);
        s.finished.clear();
        s.drained.clear();
    }
    s.endedAtOnce.clear();
    if (s.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.subsystem = s.initDone = false;
    s.available = false;
    s.numChannels = 0;
}

bool available() { return state().available; }

void streamFrom(double ms) { state().streamFromMs = ms; }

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
    return s.finished.empty() && s.drained.empty() && s.endedAtOnce.empty() ? NO_FRAME_DUE : 0.0;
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
        s.drainedTaken.swap(s.drained);
    }
    // A streamed piece played out: its channel, which would play silence on, ends as a sound does.
    for (const auto& [channel, gen] : s.drainedTaken) {
        auto it = s.plays.find(gen);
        if (it != s.plays.end() && !it->second.stopped && s.channelGen[channel].load() == gen) Mix_HaltChannel(channel);
    }
    s.drainedTaken.clear();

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
        if (p.stream) p.stream->closed = true;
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
