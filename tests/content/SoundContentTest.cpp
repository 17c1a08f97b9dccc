// The music and effects as the game loads them, decoded by sox: lengths, the mix by role, attacks,
// and the length, variety and loop seam of the music.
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
#include <tuple>
#include <vector>

#include "ContentFiles.h"

extern char** environ;

using namespace contentcheck;

namespace {

constexpr int RATE = 44100;

// Interleaved samples at the given rate and channel count (stereo at 44.1 kHz by default),
// whatever the file holds.
std::vector<float> decode(const std::string& path, int rate = RATE, int channels = 2) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{"sox", path, "-t", "f32", "-L", "-c", std::to_string(channels),
                                  "-r", std::to_string(rate), "-"};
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

// What each sound tells the player sets how loud it is. Softest first: the music lies under every
// effect, a miss is softer than a find, and the level's end is fuller than either, the fanfare
// fullest of all.
enum class Role { MUSIC, MISS, FIND, LEVEL_FAIL, LEVEL_COMPLETE };
struct Loudness {
    Role role;
    const char* name;
    double rmsLo, rmsHi;  // RMS over the whole sound, dBFS
};
const Loudness MIX[] = {{Role::MUSIC, "music", -26, -22.5},        {Role::MISS, "miss", -24, -20.5},
                        {Role::FIND, "find", -20.5, -17.5},         {Role::LEVEL_FAIL, "level fail", -18.5, -15.5},
                        {Role::LEVEL_COMPLETE, "fanfare", -16.5, -13}};
// Between one role and the next, at the least: a step that is heard.
constexpr double ROLE_STEP_DB = 1.5;
constexpr double PEAK_HI = -0.5, MUSIC_PEAK_HI = -2;

// The files and names the title screen registers, with their role and the longest each may last.
struct SoundFile {
    const char* stem;
    Role role;
    double maxSeconds;  // 0 for music
};
const SoundFile SOUNDS[] = {
    {"HO1", Role::MUSIC, 0},
    {"Minigame1", Role::MUSIC, 0},
    {"02_SFX_gameplay_click_01", Role::FIND, 1.5},
    {"03_SFX_gameplay_click_02", Role::FIND, 1.5},
    {"03_SFX_level_level_complete", Role::LEVEL_COMPLETE, 3.5},
    {"04_SFX_gameplay_click_03", Role::FIND, 1.5},
    {"05_SFX_gameplay_click_04", Role::FIND, 1.5},
    {"05_SFX_level_level_fail", Role::LEVEL_FAIL, 1.5},
    {"06_SFX_gameplay_click_05", Role::FIND, 1.5},
    {"07_SFX_gameplay_click_06", Role::FIND, 1.5},
    {"08_SFX_gameplay_click_07", Role::FIND, 1.5},
    {"09_SFX_gameplay_click_08", Role::FIND, 1.5},
    {"10_SFX_gameplay_wrong_click", Role::MISS, 1.5},
};

void PrintTo(const SoundFile& f, std::ostream* os) { *os << f.stem; }

std::string pathOf(const SoundFile& f, const char* ext = ".ogg") { return dataDir() + "/sounds/" + f.stem + ext; }

std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundContent, EverySoundIsThereUnderBothNames) {
    for (const SoundFile& f : SOUNDS) {
        SCOPED_TRACE(f.stem);
        const auto plain = bytesOf(pathOf(f));
        EXPECT_GT(plain.size(), 2000u);
        EXPECT_EQ(bytesOf(pathOf(f, ".QuillmoorS")), plain) << "the encrypted name holds the same sound";
    }
}

TEST(SoundContent, EachSoundIsAsLoudAsItsRoleAndTheRolesStepUpInOrder) {
    for (std::size_t k = 0; k < std::size(MIX); ++k)
        ASSERT_EQ(MIX[k].role, Role(k)) << "one entry a role, softest first";
    std::vector<double> softest(std::size(MIX), 0), loudest(std::size(MIX), -200);
    for (const SoundFile& f : SOUNDS) {
        SCOPED_TRACE(f.stem);
        const Loudness& mix = MIX[std::size_t(f.role)];
        const std::vector<float> s = decode(pathOf(f));
        ASSERT_FALSE(s.empty()) << "sox cannot decode " << pathOf(f);
        const Measure m(s);
        EXPECT_GE(db(m.rms), mix.rmsLo) << mix.name;
        EXPECT_LE(db(m.rms), mix.rmsHi) << mix.name;
        EXPECT_LE(db(m.peak), f.role == Role::MUSIC ? MUSIC_PEAK_HI : PEAK_HI) << "no sound comes near clipping";
        std::size_t r = std::size_t(f.role);
        softest[r] = std::min(softest[r], db(m.rms));
        loudest[r] = std::max(loudest[r], db(m.rms));
    }
    for (std::size_t k = 1; k < std::size(MIX); ++k)
        EXPECT_LE(loudest[k - 1] + ROLE_STEP_DB, softest[k])
            << "the loudest " << MIX[k - 1].name << " is not clearly softer than the softest " << MIX[k].name;
}

class EffectContent : public ::testing::TestWithParam<SoundFile> {};

TEST_P(EffectContent, IsShortStartsAtOnceAndEndsCleanly) {
    const std::vector<float> s = decode(pathOf(GetParam()));
    ASSERT_FALSE(s.empty()) << "sox cannot decode " << pathOf(GetParam());
    const Measure m(s);
    EXPECT_LE(m.frames, size_t(GetParam().maxSeconds * RATE));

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

// Both pieces have two-second bars; a level lasts two to three minutes.
constexpr size_t BAR_SECONDS = 2, MIN_LOOP_SECONDS = 90;

TEST_P(MusicContent, LoopsWithoutAClickOrAGap) {
    const std::vector<float> s = decode(pathOf(GetParam()));
    ASSERT_FALSE(s.empty()) << "sox cannot decode " << pathOf(GetParam());
    const Measure m(s);
    EXPECT_GE(m.frames, MIN_LOOP_SECONDS * RATE) << "a loop this short is heard coming round in a level";
    EXPECT_EQ(m.frames % (BAR_SECONDS * RATE), 0u) << "the loop is a whole number of bars, to the sample";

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

// A long loop made of one stretch played over again would still be heard as a loop: no eight bars
// of it come back as they were anywhere else in it, the way round the seam included. Stretches that
// sound alike correlate as waves too, and one played again correlates almost fully.
TEST_P(MusicContent, NoEightBarsComeBackAsTheyWere) {
    constexpr int SLOW_RATE = 11025;
    constexpr size_t STRETCH_BARS = 8;
    constexpr double MOST_ALIKE = 0.6;
    std::vector<float> s = decode(pathOf(GetParam()), SLOW_RATE, 1);
    ASSERT_FALSE(s.empty()) << "sox cannot decode " << pathOf(GetParam());
    const size_t bar = BAR_SECONDS * SLOW_RATE, bars = s.size() / bar, length = STRETCH_BARS * bar;
    ASSERT_GE(bars, 2 * STRETCH_BARS);
    s.resize(bars * bar);
    s.insert(s.end(), s.begin(), s.end());  // as it plays: round the seam and on
    std::vector<double> energy(bars);  // of the stretch from each bar
    for (size_t i = 0; i < bars; ++i)
        for (size_t k = 0; k < length; ++k) energy[i] += double(s[i * bar + k]) * s[i * bar + k];
    double alike = 0;
    size_t alikeFrom = 0, alikeTo = 0;
    for (size_t i = 0; i < bars; ++i)
        for (size_t j = i + STRETCH_BARS; j < bars && j + STRETCH_BARS <= i + bars; ++j) {
            double xy = 0;
            for (size_t k = 0; k < length; ++k) xy += double(s[i * bar + k]) * s[j * bar + k];
            const double c = xy / std::sqrt(std::max(energy[i] * energy[j], 1e-30));
            if (c > alike) std::tie(alike, alikeFrom, alikeTo) = std::tuple(c, i, j);
        }
    EXPECT_LT(alike, MOST_ALIKE) << "bars " << alikeFrom << " and " << alikeTo << " on sound alike";
}

INSTANTIATE_TEST_SUITE_P(Music, MusicContent, ::testing::ValuesIn(std::begin(SOUNDS), std::begin(SOUNDS) + 2),
                         [](const auto& info) { return std::string(info.param.stem); });

}  // namespace
