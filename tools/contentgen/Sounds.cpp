#include "Sounds.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

extern char** environ;

namespace contentgen {

namespace {

const int RATE = 44100;
const double PI = 3.14159265358979;

struct Track {
    std::vector<float> s;
    explicit Track(double seconds) : s(size_t(seconds * RATE), 0.0f) {}
    void note(double start, double dur, double freq, double amp, int wave, double attack = 0.01, double release = 0.2) {
        size_t a = size_t(start * RATE), n = size_t((dur + release) * RATE);
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            double t = double(i) / RATE, ph = std::fmod(t * freq, 1.0);
            double v;
            switch (wave) {
            case 0: v = std::sin(2 * PI * ph); break;                                   // sine
            case 1: v = 4 * std::fabs(ph - 0.5) - 1; break;                             // triangle
            case 2: v = std::sin(2 * PI * ph) + 0.3 * std::sin(4 * PI * ph) + 0.15 * std::sin(6 * PI * ph); break;
            default: v = ph < 0.5 ? 0.6 : -0.6; break;                                   // soft square
            }
            double env = t < attack ? t / attack : (t < dur ? 1.0 - 0.25 * (t - attack) / std::max(dur, 0.01) : 0.75 * std::exp(-(t - dur) / (release / 4)));
            s[a + i] += float(v * env * amp);
        }
    }
    void noise(double start, double dur, double amp, uint32_t seed) {
        size_t a = size_t(start * RATE), n = size_t(dur * RATE);
        uint32_t x = seed * 2654435761u + 1;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            double env = std::exp(-double(i) / (n / 5.0));
            s[a + i] += float((double(x & 0xFFFF) / 32768.0 - 1) * amp * env);
        }
    }
    bool writeWav(const std::string& path) const {
        float peak = 0.0001f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        float gain = 0.8f / peak;
        std::ofstream f(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        uint32_t bytes = uint32_t(s.size() * 2);
        f.write("RIFF", 4);
        u32(36 + bytes);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(RATE);
        u32(RATE * 2);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(bytes);
        for (float v : s) {
            double c = std::clamp(double(v * gain), -1.0, 1.0);
            u16(uint16_t(int16_t(std::lround(c * 32767))));
        }
        return bool(f);
    }
};

double midi(int m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// Runs sox with a fixed argument list (no shell involved).
bool sox(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> all{"sox"};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool encode(const Track& t, const std::string& tmp, const std::string& out, bool reverb) {
    std::string wav = tmp + ".wav";
    if (!t.writeWav(wav)) return false;
    std::vector<std::string> args{"-R", "-D", wav, "-C", "160", out};
    if (reverb) args.insert(args.end(), {"gain", "-6", "reverb", "35", "50", "60", "norm", "-1"});
    bool ok = sox(args);
    std::remove(wav.c_str());
    return ok;
}

Track calmMusic() {
    const double beat = 60.0 / 76;
    const int bars = 10;
    Track t(bars * 4 * beat + 0.05);
    const int chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};  // C Am F G
    const int scale[8] = {60, 62, 64, 67, 69, 72, 74, 76};
    Rng r(7);
    int step = 3;
    for (int bar = 0; bar < bars; ++bar) {
        const int* c = chords[bar % 4];
        double t0 = bar * 4 * beat;
        for (int k = 0; k < 3; ++k) t.note(t0, 4 * beat - 0.1, midi(c[k]), 0.12, 1, 0.4, 0.6);
        t.note(t0, 2 * beat, midi(c[0] - 12), 0.15, 0, 0.05, 0.4);
        t.note(t0 + 2 * beat, 2 * beat, midi(c[0] - 12), 0.12, 0, 0.05, 0.4);
        for (int b = 0; b < 4; ++b) {
            if (r.uniform() < 0.2 && b != 0) continue;
            step = std::clamp(step + r.irange(-2, 2), 0, 7);
            t.note(t0 + b * beat, beat * 0.9, midi(scale[step]), 0.16, 2, 0.02, 0.5);
        }
    }
    return t;
}

Track fastMusic() {
    const double beat = 60.0 / 132;
    const int bars = 17;
    Track t(bars * 4 * beat + 0.05);
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};  // Am F C G
    Rng r(11);
    for (int bar = 0; bar < bars; ++bar) {
        const int* c = chords[bar % 4];
        double t0 = bar * 4 * beat;
        for (int k = 0; k < 8; ++k) t.note(t0 + k * beat / 2, beat * 0.4, midi(c[k % 3] + (k >= 4 ? 12 : 0)), 0.1, 1, 0.005, 0.1);
        for (int b = 0; b < 4; ++b) {
            t.note(t0 + b * beat, beat * 0.5, midi(c[0] - 24), 0.2, 0, 0.005, 0.1);
            t.noise(t0 + b * beat + beat / 2, 0.05, 0.05, uint32_t(bar * 4 + b));
        }
        if (bar % 2 == 1)
            for (int k = 0; k < 4; ++k) t.note(t0 + k * beat, beat * 0.8, midi(c[r.irange(0, 2)] + 12), 0.12, 2, 0.01, 0.2);
    }
    return t;
}

}  // namespace

bool makeSounds(const Output& out, const std::string& tmpDir) {
    std::string dir = out.root + "/sounds/";
    struct Job {
        std::string file;
        Track track;
        bool reverb;
    };
    std::vector<Job> jobs;
    jobs.push_back({"HO1", calmMusic(), true});
    jobs.push_back({"Minigame1", fastMusic(), true});
    const char* clicks[8] = {"02_SFX_gameplay_click_01", "03_SFX_gameplay_click_02", "04_SFX_gameplay_click_03",
                             "05_SFX_gameplay_click_04", "06_SFX_gameplay_click_05", "07_SFX_gameplay_click_06",
                             "08_SFX_gameplay_click_07", "09_SFX_gameplay_click_08"};
    for (int k = 0; k < 8; ++k) {
        Track t(0.16);
        double f = 660 * std::pow(2.0, k * 2 / 12.0);
        t.note(0, 0.04, f, 0.5, 0, 0.002, 0.08);
        t.note(0, 0.03, f * 2, 0.15, 0, 0.002, 0.05);
        jobs.push_back({clicks[k], t, false});
    }
    {
        Track t(2.0);
        const int notes[5] = {72, 76, 79, 84, 88};
        for (int k = 0; k < 5; ++k) t.note(k * 0.12, 0.5 + (k == 4 ? 0.6 : 0), midi(notes[k]), 0.3, 2, 0.005, 0.5);
        jobs.push_back({"03_SFX_level_level_complete", t, true});
    }
    {
        Track t(2.0);
        const int notes[4] = {67, 63, 60, 55};
        for (int k = 0; k < 4; ++k) t.note(k * 0.25, 0.3 + (k == 3 ? 0.6 : 0), midi(notes[k]), 0.3, 1, 0.01, 0.4);
        jobs.push_back({"05_SFX_level_level_fail", t, true});
    }
    {
        Track t(0.35);
        t.note(0, 0.18, 150, 0.4, 3, 0.003, 0.1);
        t.note(0, 0.18, 157, 0.3, 3, 0.003, 0.1);
        jobs.push_back({"10_SFX_gameplay_wrong_click", t, false});
    }
    bool ok = true;
    for (auto& j : jobs) {
        std::string mp3 = dir + j.file + ".mp3";
        if (!encode(j.track, tmpDir + "/" + j.file, mp3, j.reverb)) {
            logLine("sox could not encode " + j.file);
            ok = false;
            continue;
        }
        ok = copyFile(mp3, dir + j.file + ".QuillmoorS") && ok;
    }
    return ok;
}

}  // namespace contentgen
