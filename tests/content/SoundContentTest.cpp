// The music and effects as the game loads them, decoded by sox: lengths, levels, attacks and the
// loop seam of the music.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <iterator>
#include <string>
#include <vector>

#include "ContentFiles.h"

extern char** environ;

using namespace contentcheck;

namespace {

constexpr int RATE = 44100;

// Interleaved stereo at 44.1 kHz, whatever the file holds.
std::vector<float> decode(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{"sox", path, "-t", "f32", "-L", "-c", "2", "-r", std::to_string(RATE), "-"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "sox", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::vector<char> bytes;
    char buf[1 << 16];
    for (ssize_t n; started && (n = read(out[0], buf, sizeof buf)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    close(out[0]);
    int status = 0;
    if (!started || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<float> s(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), s.size() * sizeof(float), reinterpret_cast<char*>(s.data()));
    return s;
}

double db(double v) { return 20 * std::log10(std::max(v, 1e-12)); }

struct Measure {
    size_t frames = 0;
    double peak = 0, rms = 0;
    explicit Measure(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
        to = std::min(to, s.size() / 2);
        double sum = 0;
        for (size_t i = 2 * from; i < 2 * to; ++i) {
            peak = std::max(peak, double(std::fabs(s[i])));
            sum += double(s[i]) * s[i];
        }
        frames = to - from;
        rms = frames ? std::sqrt(sum / (2.0 * frames)) : 0;
    }
};

// The files and names the title screen registers, with the longest each may last.
struct SoundFile {
    const char* stem;
    double maxSeconds;  // 0 for music
};
const SoundFile SOUNDS[] = {
    {"HO1", 0},                           {"Minigame1", 0},
    {"02_SFX_gameplay_click_01", 1.5},    {"03_SFX_gameplay_click_02", 1.5},
    {"03_SFX_level_level_complete", 3.5}, {"04_SFX_gameplay_click_03", 1.5},
    {"05_SFX_gameplay_click_04", 1.5},    {"05_SFX_level_level_fail", 1.5},
    {"06_SFX_gameplay_click_05", 1.5},    {"07_SFX_gameplay_click_06", 1.5},
    {"08_SFX_gameplay_click_07", 1.5},    {"09_SFX_gameplay_click_08", 1.5},
    {"10_SFX_gameplay_wrong_click", 1.5},
};

void PrintTo(const SoundFile& f, std::ostream* os) { *os << f.stem; }

std::string pathOf(const SoundFile& f, const char* ext = ".ogg") { return dataDir() + "/sounds/" + f.stem + ext; }

std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Levels every effect shares, and the music's, in dBFS.
constexpr double EFFECT_RMS_LO = -18, EFFECT_RMS_HI = -16, EFFECT_PEAK_LO = -6, PEAK_HI = -0.5;
constexpr double MUSIC_RMS_LO = -22, MUSIC_RMS_HI = -20, MUSIC_PEAK_HI = -2;
static_assert(MUSIC_RMS_HI < EFFECT_RMS_LO, "the music sits under the effects");

TEST(SoundContent, EverySoundIsThereUnderBothNames) {
    for (const SoundFile& f : SOUNDS) {
        SCOPED_TRACE(f.stem);
        const auto plain = bytesOf(pathOf(f));
        EXPECT_GT(plain.size(), 2000u);
        EXPECT_EQ(bytesOf(pathOf(f, ".QuillmoorS")), plain) << "the encrypted name holds the same sound";
    }
}

class EffectContent : public ::testing::TestWithParam<SoundFile> {};

TEST_P(EffectContent, IsShortStartsAtOnceEndsCleanlyAndSharesTheLevel) {
    const std::vector<float> s = decode(pathOf(GetParam()));
    ASSERT_FALSE(s.empty()) << "sox cannot decode " << pathOf(GetParam());
    const Measure m(s);
    EXPECT_LE(m.frames, size_t(GetParam().maxSeconds * RATE));
    EXPECT_GE(db(m.peak), EFFECT_PEAK_LO);
    EXPECT_LE(db(m.peak), PEAK_HI);
    EXPECT_GE(db(m.rms), EFFECT_RMS_LO);
    EXPECT_LE(db(m.rms), EFFECT_RMS_HI);

    auto loud = [&](size_t i, double belowPeakDb) {
        return std::max(std::fabs(s[2 * i]), std::fabs(s[2 * i + 1])) > m.peak * std::pow(10, belowPeakDb / 20);
    };
    size_t first = 0, last = m.frames;
    while (first < m.frames && !loud(first, -30)) ++first;
    while (last > 0 && !loud(last - 1, -40)) --last;
    EXPECT_LT(first, size_t(0.005 * RATE)) << "the sound starts with a clear attack";
    EXPECT_LT(m.frames - last, size_t(0.35 * RATE)) << "no long quiet tail";
    // Faded out, not cut: the last milliseconds are near silence.
    EXPECT_LT(Measure(s, m.frames - size_t(0.005 * RATE)).peak, m.peak * 0.05);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectContent, ::testing::ValuesIn(std::begin(SOUNDS) + 2, std::end(SOUNDS)),
                         [](const auto& info) { return std::string(info.param.stem); });

class MusicContent : public ::testing::TestWithParam<SoundFile> {};

TEST_P(MusicContent, LoopsWithoutAClickOrAGapAndSitsUnderTheEffects) {
    const std::vector<float> s = decode(pathOf(GetParam()));
    ASSERT_FALSE(s.empty()) << "sox cannot decode " << pathOf(GetParam());
    const Measure m(s);
    EXPECT_EQ(m.frames, size_t(32 * RATE)) << "the loop is a whole number of bars, to the sample";
    EXPECT_LE(db(m.peak), MUSIC_PEAK_HI);
    EXPECT_GE(db(m.rms), MUSIC_RMS_LO);
    EXPECT_LE(db(m.rms), MUSIC_RMS_HI);

    // At the seam the wave goes on as it does everywhere else: a click is a jump in the step
    // from one sample to the next, far beyond what the music itself does.
    const size_t n = m.frames;
    auto at = [&](size_t i, int c) { return double(s[2 * (i % n) + size_t(c)]); };
    std::vector<double> bends;
    double seamBend = 0;
    for (size_t i = 1; i + 1 < n; i += 7)
        for (int c = 0; c < 2; ++c) bends.push_back(std::fabs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
    for (size_t i : {n - 1, n})
        for (int c = 0; c < 2; ++c) seamBend = std::max(seamBend, std::fabs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
    std::sort(bends.begin(), bends.end());
    EXPECT_LE(seamBend, bends[bends.size() * 99 / 100]);
    // And there is music on both sides of it, not a pause.
    EXPECT_GT(db(Measure(s, 0, RATE / 10).rms), db(m.rms) - 15);
    EXPECT_GT(db(Measure(s, n - RATE / 10).rms), db(m.rms) - 15);
}

INSTANTIATE_TEST_SUITE_P(Music, MusicContent, ::testing::ValuesIn(std::begin(SOUNDS), std::begin(SOUNDS) + 2),
                         [](const auto& info) { return std::string(info.param.stem); });

}  // namespace
