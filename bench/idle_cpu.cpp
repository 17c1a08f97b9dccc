// Idle cost in a real window: boots the game, brings it into a state (as the benchmarks do), then
// runs the real frame loop and reports the processor time the whole process (every thread) took
// over a stretch of seconds, the main thread's part of it (the frame loop; the rest is mostly the
// sound device's mixing) and how many frames ran and were shown. Needs a display (DISPLAY);
// bench/idle_cpu.sh starts one under Xvfb.
//
//   idle_cpu <state> [seconds]     state: Title, ClassicAtRest, Match3, ... (see GameStates.h)
//
// State Floor is the floor beside them: a plain SDL loop with the game's sound device and the
// software renderer on a window of the same size, which changes a 40x40 square and shows just that
// square 60 times a second, with the same calls the game's frame loop makes for a small change.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>

#include "GameStates.h"
#include "platform/core/FrameWake.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of a process or thread from its /proc stat file (the X server: /proc/<pid>;
// this program's main thread: /proc/self/task/<pid>), or a negative number when unknown.
double cpuSecondsOf(const std::string& statPath) {
    std::FILE* f = std::fopen(statPath.c_str(), "r");
    if (!f) return -1;
    char text[1024] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // Fields 14 and 15 (user and system time) come after the command name in parentheses.
    const char* p = std::strrchr(text, ')');
    if (!p || n == 0) return -1;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void report(const char* state, double cpu, double wall, double mainCpu, long frames, double shown, double x, bool haveX) {
    const double share = wall > 0 ? 100.0 / wall : 0.0;
    std::printf("%-16s game %6.2f %% of a core (%.3f s over %.2f s), main thread %6.2f %%, %5.1f frames/s, %5.1f shown/s",
                state, cpu * share, cpu, wall, mainCpu * share, static_cast<double>(frames) / std::max(wall, 1e-9),
                shown / std::max(wall, 1e-9));
    if (haveX) std::printf("   X server %6.2f %%", x * share);
    std::printf("\n");
}

int floorLoop(double seconds, const std::string& serverStat, const std::string& mainStat) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    const bool sound = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 600,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 20, 30, 40, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = freq / 60;
    const double start = static_cast<double>(SDL_GetPerformanceCounter());
    double due = start, cpu0 = 0, main0 = 0, x0 = 0, t0 = 0;
    long frame = 0, frames0 = 0;
    const SDL_Rect square{492, 280, 40, 40};
    for (bool quit = false, measuring = false; !quit;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        const Uint8 shade = static_cast<Uint8>(128 + 100 * std::sin(static_cast<double>(frame) * 0.05));
        SDL_SetRenderDrawColor(r, shade, shade, 200, 255);
        SDL_RenderFillRect(r, &square);
        SDL_RenderFlush(r);
        SDL_UpdateWindowSurfaceRects(window, &square, 1);
        ++frame;
        const double now = static_cast<double>(SDL_GetPerformanceCounter());
        if (!measuring && now - start >= 2 * freq) {
            measuring = true;
            cpu0 = cpuSeconds();
            main0 = cpuSecondsOf(mainStat);
            x0 = serverStat.empty() ? -1 : cpuSecondsOf(serverStat);
            frames0 = frame;
            t0 = now;
        } else if (measuring && now - t0 >= seconds * freq) {
            const double wall = (now - t0) / freq;
            const double x = x0 >= 0 ? cpuSecondsOf(serverStat) - x0 : 0;
            report(sound ? "Floor" : "Floor(silent)", cpuSeconds() - cpu0, wall, cpuSecondsOf(mainStat) - main0,
                   frame - frames0, static_cast<double>(frame - frames0), x, x0 >= 0);
            break;
        }
        due += period;
        const double after = static_cast<double>(SDL_GetPerformanceCounter());
        if (after >= due) {
            due = after;
            continue;
        }
        const double waitMs = (due - after) * 1000.0 / freq;
        if (waitMs >= 1.0) SDL_Delay(static_cast<Uint32>(waitMs));
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    if (sound) Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: idle_cpu <state> [seconds]\n");
        return 2;
    }
    const std::string state = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "idle_cpu: no DISPLAY\n");
        return 2;
    }
    const char* server = std::getenv("GLOAM_XVFB_PID");
    const std::string serverStat = server ? std::string("/proc/") + server + "/stat" : "";
    const std::string mainStat = "/proc/self/task/" + std::to_string(getpid()) + "/stat";
    if (state == "Floor") {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return floorLoop(seconds, serverStat, mainStat);
    }
    gamestates::useBuildData();
    GameHarness::Options options;
    options.window = true;
    GameHarness h(options);
    if (!gamestates::bootWithProfile(h) || !gamestates::enter(h, state)) {
        std::fprintf(stderr, "idle_cpu: could not reach %s\n", state.c_str());
        return 1;
    }
    auto& app = platform::App::instance();
    // Two seconds of the real loop to settle, then the measured stretch.
    // Frames counted by a listener that never asks for one itself.
    struct FrameCount {
        long frames = 0;
        void onFrame(platform::EnterFrameEvent&) { ++frames; }
        double dueIn() const { return platform::NO_FRAME_DUE; }
    } counter;
    app.stage().addEventListener(platform::EventType::ENTER_FRAME, &counter, &FrameCount::onFrame, &FrameCount::dueIn);
    double cpu0 = 0, cpu = 0, wall = 0, x0 = 0, x = 0, main0 = 0, mainCpu = 0;
    long frames0 = 0, frames = 0;
    uint64_t shown0 = 0, shown = 0;
    std::chrono::steady_clock::time_point wall0;
    app.setTimeout(2.0, [&] {
        cpu0 = cpuSeconds();
        main0 = cpuSecondsOf(mainStat);
        x0 = server ? cpuSecondsOf(serverStat) : -1;
        frames0 = counter.frames;
        shown0 = app.framesPresented();
        wall0 = std::chrono::steady_clock::now();
    });
    app.setTimeout(2.0 + seconds, [&] {
        cpu = cpuSeconds() - cpu0;
        mainCpu = cpuSecondsOf(mainStat) - main0;
        x = server ? cpuSecondsOf(serverStat) - x0 : 0;
        frames = counter.frames - frames0;
        shown = app.framesPresented() - shown0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        app.quit();
    });
    app.run();
    report(state.c_str(), cpu, wall, mainCpu, frames, static_cast<double>(shown), x, x0 >= 0);
    return 0;
}
