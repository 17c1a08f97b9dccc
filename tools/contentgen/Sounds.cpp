#include "Sounds.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Score.h"
#include "Synth.h"

extern char** environ;

namespace contentgen {

namespace {

// Levels, as RMS over the whole sound, and the highest peak allowed. The effects are mixed by what
// they tell: a find is a soft click and a miss softer still, the end of a level is full, the
// fanfare fullest; the music sits under every effect.
struct Mix {
    double rmsDb, ceilingDb;
};
constexpr Mix FIND{-19, -1.5}, MISS{-22, -1.5}, LEVEL_FAIL{-17, -1.5}, LEVEL_COMPLETE{-15, -1.5}, MUSIC{-24, -3};

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

size_t seconds(double s) { return size_t(std::llround(s * SAMPLE_RATE)); }

float peakOf(const Pcm& p) {
    float peak = 0;
    for (size_t i = 0; i < p.frames(); ++i) peak = std::max({peak, std::fabs(p.l[i]), std::fabs(p.r[i])});
    return peak;
}

double rmsOf(const Pcm& p) {
    double sum = 0;
    for (size_t i = 0; i < p.frames(); ++i) sum += double(p.l[i]) * p.l[i] + double(p.r[i]) * p.r[i];
    return p.frames() ? std::sqrt(sum / (2.0 * p.frames())) : 0.0;
}

// Turns peaks above the ceiling down with a short look-ahead, so one loud strike does not set the
// level of the whole sound.
void limit(Pcm& p, float ceiling) {
    const size_t n = p.frames();
    if (n == 0) return;
    std::vector<float> g(n);
    for (size_t i = 0; i < n; ++i) {
        const float a = std::max(std::fabs(p.l[i]), std::fabs(p.r[i]));
        g[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    const float attack = 1.0f / float(seconds(0.003)), release = 1.0f / float(seconds(0.12));
    for (size_t i = n - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + attack);
    for (size_t i = 1; i < n; ++i) g[i] = std::min(g[i], g[i - 1] + release);
    for (size_t i = 0; i < n; ++i) {
        p.l[i] *= g[i];
        p.r[i] *= g[i];
    }
}

// Brings the sound to its RMS under the ceiling. Limiting lowers the RMS a little, so a few
// rounds settle both.
void level(Pcm& p, double rmsDb, double ceilingDb) {
    for (int round = 0; round < 4; ++round) {
        const double rms = rmsOf(p);
        if (rms <= 0) return;
        const float gain = float(fromDb(rmsDb) / rms);
        for (size_t i = 0; i < p.frames(); ++i) {
            p.l[i] *= gain;
            p.r[i] *= gain;
        }
        limit(p, float(fromDb(ceilingDb)));
    }
}

// Cuts the quiet before the first strike and after the sound has died away, and fades the end so
// the cut is not heard.
void trim(Pcm& p, double maxSeconds) {
    const float peak = peakOf(p);
    auto loud = [&](size_t i, double db) {
        return std::max(std::fabs(p.l[i]), std::fabs(p.r[i])) > peak * float(fromDb(db));
    };
    size_t first = 0, last = p.frames();
    while (first < p.frames() && !loud(first, -40)) ++first;
    while (last > first && !loud(last - 1, -54)) --last;
    first = first > seconds(0.001) ? first - seconds(0.001) : 0;
    last = std::min(last, first + seconds(maxSeconds));
    p.l.assign(p.l.begin() + long(first), p.l.begin() + long(last));
    p.r.assign(p.r.begin() + long(first), p.r.begin() + long(last));
    const size_t fade = std::min(p.frames() / 4, seconds(0.3));
    for (size_t k = 0; k < fade; ++k) {
        const float w = float(k) / float(fade);
        p.l[p.frames() - 1 - k] *= w;
        p.r[p.frames() - 1 - k] *= w;
    }
}

// Plays the loop with what still rings from the pass before it, as every repeat does in the game,
// and with the start of the pass after it. The first milliseconds blend into what followed the
// cut, so the last sample leads straight into the first.
Pcm loop(Synth& synth, const Score& score) {
    const double beatSeconds = 60.0 / score.bpm;
    double longest = 0;
    for (const Note& n : score.notes) longest = std::max(longest, n.length);
    // Anything struck earlier than this has died away, reverb and all, before the loop begins.
    const double before = std::ceil(longest + 4.0 / beatSeconds);
    const double blendSeconds = 0.025;
    Score played = score;
    played.notes.clear();
    auto add = [&](Note n, double shift) {
        n.beat += shift;
        played.notes.push_back(n);
    };
    for (const Note& n : score.notes) {
        if (n.beat >= score.beats - before) add(n, before - score.beats);
        add(n, before);
        if (n.beat * beatSeconds < 2 * blendSeconds) add(n, before + score.beats);
    }
    const size_t start = seconds(before * beatSeconds), length = seconds(score.beats * beatSeconds);
    const size_t blend = seconds(blendSeconds);
    Pcm all = synth.render(played, start + length + blend);
    Pcm out;
    out.l.assign(all.l.begin() + long(start), all.l.begin() + long(start + length));
    out.r.assign(all.r.begin() + long(start), all.r.begin() + long(start + length));
    for (size_t k = 0; k < blend; ++k) {
        const float w = float(k) / float(blend);
        out.l[k] = out.l[k] * w + all.l[start + length + k] * (1 - w);
        out.r[k] = out.r[k] * w + all.r[start + length + k] * (1 - w);
    }
    return out;
}

Pcm effect(Synth& synth, const Score& score, double maxSeconds) {
    Pcm p = synth.render(score, Synth::lastNoteEnd(score) + seconds(2.0));
    trim(p, maxSeconds);
    return p;
}

// A found item: a bright bell over a soft marimba, one step higher for every find in a row.
Score click(int step) {
    const int ladder[8] = {79, 81, 84, 86, 88, 91, 93, 96};  // major pentatonic
    const int key = ladder[step];
    Score s;
    s.instruments = {{0, gm::CELESTA, 110, 58, 25}, {1, gm::GLOCKENSPIEL, 90, 70, 25}, {2, gm::MARIMBA, 100, 64, 15}};
    s.play(0, 0, 0.2, key, 104);
    s.play(1, 0, 0.15, key, 64);
    s.play(2, 0, 0.15, key - 12, 80);
    s.play(1, 0.07, 0.15, key + 7, 56);
    return s;
}

// A miss: a dull knock with a low, clashing pluck.
Score wrongClick() {
    Score s;
    s.instruments = {{0, gm::ACOUSTIC_BASS, 110, 64, 15}, {gm::DRUMS, 0, 110, 64, 15}};
    s.play(gm::DRUMS, 0, 0.2, gm::LOW_WOOD_BLOCK, 100);
    s.play(gm::DRUMS, 0, 0.2, gm::LOW_FLOOR_TOM, 90);
    s.play(0, 0, 0.16, 40, 112);
    s.play(0, 0, 0.16, 41, 104);
    return s;
}

// Level complete: a brass call rising to a held chord with timpani, cymbal and bells.
Score levelComplete() {
    Score s;
    s.instruments = {{0, gm::TRUMPET, 110, 56, 50},  {1, gm::BRASS, 100, 72, 55},  {2, gm::STRINGS, 90, 64, 60},
                     {3, gm::TIMPANI, 110, 64, 40},  {4, gm::GLOCKENSPIEL, 84, 80, 60}, {gm::DRUMS, 0, 90, 64, 50}};
    const int call[4] = {67, 72, 76, 79};
    for (int k = 0; k < 4; ++k) s.play(0, k * 0.13, 0.12, call[k], 96 + 4 * k);
    s.play(3, 0, 0.5, 43, 96);
    for (int key : {72, 76, 79, 84}) s.play(0, 0.6, 1.2, key, 104);
    for (int key : {48, 55, 60, 64, 67}) {
        s.play(1, 0.6, 1.2, key, 96);
        s.play(2, 0.6, 1.4, key + 12, 80);
    }
    s.play(3, 0.6, 1.0, 48, 110);
    s.play(gm::DRUMS, 0.6, 1.0, gm::CRASH, 80);
    const int bells[4] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k) s.play(4, 0.6 + k * 0.08, 0.4, bells[k], 80);
    return s;
}

// Time is up: a falling clarinet line, shadowed by vibraphone, settling on a dark chord.
Score levelFail() {
    Score s;
    s.instruments = {{0, gm::CLARINET, 110, 58, 50}, {1, gm::VIBRAPHONE, 90, 72, 60}, {2, gm::STRINGS, 80, 64, 60}};
    const int line[4] = {69, 65, 62, 61};
    for (int k = 0; k < 4; ++k) {
        const double len = k == 3 ? 0.6 : 0.2;
        s.play(0, k * 0.22, len, line[k], 96);
        s.play(1, k * 0.22, len, line[k] + 12, 70);
    }
    for (int key : {50, 57, 62}) s.play(2, 0.66, 0.55, key, 72);
    return s;
}

// One sound on its way to Ogg Vorbis, which keeps the exact length, so the music loops without a
// gap. Encoders run beside the synthesis of the next sounds.
class Encoder {
public:
    Encoder(std::string file, const std::string& tmpDir, const std::string& dir)
        : file_(std::move(file)), raw_(tmpDir + "/" + file_ + ".f32"), ogg_(dir + file_ + ".ogg"),
          copy_(dir + file_ + ".QuillmoorS") {}

    // Runs sox with a fixed argument list (no shell involved).
    bool start(const Pcm& p) {
        std::ofstream f(raw_, std::ios::binary);
        std::vector<float> frames(2 * p.frames());
        for (size_t i = 0; i < p.frames(); ++i) {
            frames[2 * i] = std::clamp(p.l[i], -1.0f, 1.0f);
            frames[2 * i + 1] = std::clamp(p.r[i], -1.0f, 1.0f);
        }
        f.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * sizeof(float)));
        f.close();
        if (!f) return false;
        std::vector<std::string> args{"sox", "-R", "-D", "-t", "raw", "-e", "floating-point", "-b", "32", "-L",
                                      "-r", std::to_string(SAMPLE_RATE), "-c", "2", raw_, "-C", "6", ogg_};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        return posix_spawnp(&pid_, "sox", nullptr, nullptr, argv.data(), environ) == 0;
    }

    bool finish() {
        int status = 0;
        const bool ran = pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::remove(raw_.c_str());
        if (!ran) logLine("sox could not encode " + file_);
        return ran && copyFile(ogg_, copy_);
    }

private:
    std::string file_, raw_, ogg_, copy_;
    pid_t pid_ = -1;
};

}  // namespace

bool makeSounds(const Output& out, const std::string& tmpDir, const std::string& soundfont) {
    // The calm music takes about as long as everything else, so it has a synthesiser and a thread of
    // its own. FluidSynth sets itself up on first use: the two are made one after the other.
    Synth synth(soundfont), calmSynth(soundfont);
    if (!synth.ok() || !calmSynth.ok()) {
        logLine("cannot load the soundfont " + soundfont);
        return false;
    }
    Pcm calm;
    std::thread calmThread([&] { calm = loop(calmSynth, calmMusic()); });
    // Only what this build makes: sounds of older builds must not linger and ship.
    const std::string dir = out.root + "/sounds/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);

    std::vector<Encoder> encoders;
    bool ok = true;
    auto encode = [&](const char* file, Pcm pcm, Mix mix) {
        level(pcm, mix.rmsDb, mix.ceilingDb);
        encoders.emplace_back(file, tmpDir, dir);
        ok = encoders.back().start(pcm) && ok;
    };
    encode("Minigame1", loop(synth, fastMusic()), MUSIC);
    const char* clicks[8] = {"02_SFX_gameplay_click_01", "03_SFX_gameplay_click_02", "04_SFX_gameplay_click_03",
                             "05_SFX_gameplay_click_04", "06_SFX_gameplay_click_05", "07_SFX_gameplay_click_06",
                             "08_SFX_gameplay_click_07", "09_SFX_gameplay_click_08"};
    for (int k = 0; k < 8; ++k) encode(clicks[k], effect(synth, click(k), 0.9), FIND);
    encode("03_SFX_level_level_complete", effect(synth, levelComplete(), 3.0), LEVEL_COMPLETE);
    encode("05_SFX_level_level_fail", effect(synth, levelFail(), 1.45), LEVEL_FAIL);
    encode("10_SFX_gameplay_wrong_click", effect(synth, wrongClick(), 0.45), MISS);
    calmThread.join();
    encode("HO1", std::move(calm), MUSIC);
    for (Encoder& e : encoders) ok = e.finish() && ok;
    return ok;
}

}  // namespace contentgen
