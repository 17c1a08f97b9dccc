// A scripted stretch of play in a real window: the scene zoomed in with the wheel and dragged
// round and back and forth, zoomed out a little and in again, items tapped, the hint's zoom-back,
// then more dragging. Frames run on a 60-a-second beat as in the game's own loop; each frame's
// work (input, update, draw, present) is timed, and the frames over a sixtieth of a second, the
// median and the worst are reported with the process's processor use. Needs a display
// (DISPLAY); bench/pan_session.sh starts one under Xvfb.
//
//   pan_session <mode> [seconds]     mode: Classic, Mirrored, Night or MagicLens
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GameStates.h"
#include "HOClass.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::TouchPhase;
constexpr double BUDGET_MS = 1000.0 / 60.0;
constexpr int FINGER = 3;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int modeNamed(const std::string& name) {
    if (name == "Classic") return ConstClass::CLASSIC_MODE;
    if (name == "Mirrored") return ConstClass::MIRROR_MODE;
    if (name == "Night") return ConstClass::NIGHT_MODE;
    if (name == "MagicLens") return ConstClass::MAGICLENS_MODE;
    return -1;
}

enum class Kind { WHEEL, GRAB, LIFT, TAP_ITEM, TAP };
struct Step {
    double at;
    Kind kind;
    float x = 0, y = 0;
    int n = 0;  // wheel notches; the drag's shape (1 circle, 2 line); a tap on the hint button
};
constexpr Step STEPS[] = {
    {0.0, Kind::WHEEL, 612, 300, 8},   {0.6, Kind::GRAB, 700, 320, 1},   {5.6, Kind::LIFT},
    {5.8, Kind::TAP_ITEM},             {6.3, Kind::TAP_ITEM},            {6.8, Kind::WHEEL, 500, 250, -4},
    {7.4, Kind::WHEEL, 800, 350, 4},   {8.0, Kind::GRAB, 500, 300, 2},   {12.6, Kind::LIFT},
    {12.8, Kind::TAP, 101.5f, 531, 1}, {13.6, Kind::WHEEL, 700, 200, 8}, {14.2, Kind::GRAB, 650, 350, 1},
    {19.4, Kind::LIFT},                {19.6, Kind::TAP_ITEM},
};

// What the player does, by the time since the session started.
class Script {
public:
    void at(double t) {
        auto& app = gamestates::app();
        while (next_ < std::size(STEPS) && t >= STEPS[next_].at) {
            const Step& s = STEPS[next_++];
            switch (s.kind) {
                case Kind::WHEEL: app.injectWheel(s.x, s.y, s.n); break;
                case Kind::GRAB:
                    moving_ = s.n;
                    from_ = t;
                    finger_ = {s.x, s.y};
                    origin_ = finger_;
                    app.injectTouch(FINGER, TouchPhase::BEGAN, finger_.x, finger_.y);
                    return;
                case Kind::LIFT:
                    moving_ = 0;
                    app.injectTouch(FINGER, TouchPhase::ENDED, finger_.x, finger_.y);
                    return;
                case Kind::TAP_ITEM: {
                    platform::Point p{612, 300};
                    gamestates::itemPoint(p);
                    app.injectTap(p.x, p.y);
                    break;
                }
                case Kind::TAP:
                    if (s.n) gamestates::play().hasHint = true;
                    app.injectTap(s.x, s.y);
                    break;
            }
        }
        if (moving_ == 0) return;
        const double u = t - from_;
        platform::Point p = origin_;
        if (moving_ == 1) {  // round a circle, a turn each 1.5 s
            const double a = 6.283185307 * u / 1.5;
            p = {origin_.x + static_cast<float>(120 * (std::cos(a) - 1)), origin_.y + static_cast<float>(120 * std::sin(a))};
        } else {  // back and forth, 200 px each way in a second
            const double phase = std::fmod(u, 2.0);
            p.x = origin_.x + static_cast<float>(200 * (phase < 1 ? phase : 2 - phase));
        }
        p = {std::round(p.x), std::round(p.y)};  // whole pixels, as a mouse moves
        if (p.x != finger_.x || p.y != finger_.y) {
            finger_ = p;
            app.injectTouch(FINGER, TouchPhase::MOVED, p.x, p.y);
        }
    }

private:
    std::size_t next_ = 0;
    int moving_ = 0;
    double from_ = 0;
    platform::Point finger_, origin_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || modeNamed(argv[1]) < 0) {
        std::fprintf(stderr, "usage: pan_session Classic|Mirrored|Night|MagicLens [seconds]\n");
        return 2;
    }
    const std::string name = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "pan_session: no DISPLAY\n");
        return 2;
    }
    gamestates::useBuildData();
    GameHarness::Options options;
    options.window = true;
    GameHarness h(options);
    const int mode = modeNamed(name);
    if (!gamestates::bootWithProfile(h) || !gamestates::enterPlay(h, mode, mode == ConstClass::NIGHT_MODE ? mode : ConstClass::PICTURE_MODE)) {
        std::fprintf(stderr, "pan_session: could not reach a %s level\n", name.c_str());
        return 1;
    }
    gamestates::closeDialog();
    h.step(60);

    auto& app = platform::App::instance();
    Script script;
    std::vector<double> work;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto start = Clock::now();
    const double cpu0 = cpuSeconds();
    Uint64 last = SDL_GetPerformanceCounter();
    double due = static_cast<double>(last);
    for (;;) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= seconds || app.quitRequested()) break;
        script.at(t);
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = std::min(0.25, static_cast<double>(now - last) / freq);
        last = now;
        const auto t0 = Clock::now();
        app.step(dt);
        work.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // The game's own beat: the next frame starts a sixtieth after this one was due.
        due += freq / 60.0;
        const double after = static_cast<double>(SDL_GetPerformanceCounter());
        if (after >= due) {
            if (after - due > freq / 60.0) due = after;
            continue;
        }
        const double waitMs = (due - after) * 1000.0 / freq;
        if (waitMs >= 1.0) SDL_Delay(static_cast<Uint32>(waitMs));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    std::vector<double> sorted = work;
    std::sort(sorted.begin(), sorted.end());
    const auto over = std::count_if(work.begin(), work.end(), [](double ms) { return ms > BUDGET_MS; });
    const auto pick = [&](double q) { return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))]; };
    std::printf("%-10s %5zu frames in %.1f s (%.1f a second): %ld over %.1f ms; median %.2f ms, p95 %.2f ms, worst %.2f ms; "
                "game %.1f %% of a core\n",
                name.c_str(), work.size(), wall, static_cast<double>(work.size()) / wall, static_cast<long>(over), BUDGET_MS,
                pick(0.5), pick(0.95), sorted.empty() ? 0.0 : sorted.back(), wall > 0 ? 100.0 * cpu / wall : 0.0);
    return 0;
}
