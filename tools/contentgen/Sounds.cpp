#include "Sounds.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Score.h"
#include "Synth.h"

extern char** environ;

namespace contentgen {

namespace {

// Levels, as RMS over the whole sound and the highest peak allowed. The effects share one
// loudness; the music sits a little under them.
constexpr double EFFECT_RMS_DB = -17, EFFECT_CEILING_DB = -1.5;
constexpr double MUSIC_RMS_DB = -21, MUSIC_CEILING_DB = -3;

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

// Brings the sound to the RMS it should have; peaks above the ceiling are then turned down with a
// short look-ahead so one loud strike does not set the level of the whole sound.
void level(Pcm& p, double rmsDb, double ceilingDb) {
    const double rms = rmsOf(p);
    if (rms <= 0) return;
    const float gain = float(fromDb(rmsDb) / rms), ceiling = float(fromDb(ceilingDb));
    const size_t n = p.frames();
    std::vector<float> g(n);
    for (size_t i = 0; i < n; ++i) {
        p.l[i] *= gain;
        p.r[i] *= gain;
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

// Plays the loop three times and keeps the middle pass, which begins under the tails of the pass
// before it, as every repeat does in the game. Its first milliseconds blend into what followed the
// cut, so the last sample leads straight into the first.
Pcm loop(Synth& synth, const Score& score) {
    const size_t length = size_t(std::llround(score.beats * 60.0 / score.bpm * SAMPLE_RATE));
    const size_t blend = seconds(0.025);
    Pcm all = synth.render(score, 3, 2 * length + blend);
    Pcm out;
    out.l.assign(all.l.begin() + long(length), all.l.begin() + long(2 * length));
    out.r.assign(all.r.begin() + long(length), all.r.begin() + long(2 * length));
    for (size_t k = 0; k < blend; ++k) {
        const float w = float(k) / float(blend);
        out.l[k] = out.l[k] * w + all.l[2 * length + k] * (1 - w);
        out.r[k] = out.r[k] * w + all.r[2 * length + k] * (1 - w);
    }
    return out;
}

Pcm effect(Synth& synth, const Score& score, double maxSeconds) {
    Pcm p = synth.render(score, 1, Synth::lastNoteEnd(score) + seconds(2.0));
    trim(p, maxSeconds);
    return p;
}

// A found item: a bright bell over a soft marimba, one step higher for every find in a row.
Score click(int step) {
    const int ladder[8] = {79, 81, 84, 86, 88, 91, 93, 96};  // major pentatonic
    const int key = ladder[step];
    Score s;
    s.instruments = {{0, gm::CELESTA, 110, 58, 50}, {1, gm::GLOCKENSPIEL, 90, 70, 50}, {2, gm::MARIMBA, 100, 64, 30}};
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

// Runs sox with a fixed argument list (no shell involved).
bool sox(const std::vector<std::string>& args) {
    std::vector<std::string> all{"sox"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ogg Vorbis keeps the exact length, so the music loops without a gap.
bool encode(const Pcm& p, const std::string& tmp, const std::string& out) {
    const std::string raw = tmp + ".f32";
    {
        std::ofstream f(raw, std::ios::binary);
        std::vector<float> frames(2 * p.frames());
        for (size_t i = 0; i < p.frames(); ++i) {
            frames[2 * i] = std::clamp(p.l[i], -1.0f, 1.0f);
            frames[2 * i + 1] = std::clamp(p.r[i], -1.0f, 1.0f);
        }
        f.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * sizeof(float)));
        if (!f) return false;
    }
    const bool ok = sox({"-R", "-D", "-t", "raw", "-e", "floating-point", "-b", "32", "-L", "-r",
                         std::to_string(SAMPLE_RATE), "-c", "2", raw, "-C", "6", out});
    std::remove(raw.c_str());
    return ok;
}

}  // namespace

bool makeSounds(const Output& out, const std::string& tmpDir, const std::string& soundfont) {
    Synth synth(soundfont);
    if (!synth.ok()) {
        logLine("cannot load the soundfont " + soundfont);
        return false;
    }
    struct Job {
        std::string file;
        Pcm pcm;
    };
    std::vector<Job> jobs;
    jobs.push_back({"HO1", loop(synth, calmMusic())});
    jobs.push_back({"Minigame1", loop(synth, fastMusic())});
    for (int k = 0; k < 2; ++k) level(jobs[size_t(k)].pcm, MUSIC_RMS_DB, MUSIC_CEILING_DB);
    const char* clicks[8] = {"02_SFX_gameplay_click_01", "03_SFX_gameplay_click_02", "04_SFX_gameplay_click_03",
                             "05_SFX_gameplay_click_04", "06_SFX_gameplay_click_05", "07_SFX_gameplay_click_06",
                             "08_SFX_gameplay_click_07", "09_SFX_gameplay_click_08"};
    for (int k = 0; k < 8; ++k) jobs.push_back({clicks[k], effect(synth, click(k), 0.9)});
    jobs.push_back({"03_SFX_level_level_complete", effect(synth, levelComplete(), 3.0)});
    jobs.push_back({"05_SFX_level_level_fail", effect(synth, levelFail(), 1.45)});
    jobs.push_back({"10_SFX_gameplay_wrong_click", effect(synth, wrongClick(), 0.45)});
    for (size_t k = 2; k < jobs.size(); ++k) level(jobs[k].pcm, EFFECT_RMS_DB, EFFECT_CEILING_DB);

    // Only what this build made: sounds of older builds must not linger and ship.
    const std::string dir = out.root + "/sounds/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (auto& j : jobs) {
        const std::string ogg = dir + j.file + ".ogg";
        if (!encode(j.pcm, tmpDir + "/" + j.file, ogg)) {
            logLine("sox could not encode " + j.file);
            ok = false;
            continue;
        }
        ok = copyFile(ogg, dir + j.file + ".QuillmoorS") && ok;
    }
    return ok;
}

}  // namespace contentgen
