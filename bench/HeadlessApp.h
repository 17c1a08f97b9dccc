// The platform app alone, headless on SDL's dummy drivers, for benchmarks of the layer below the
// game. False, with the benchmark skipped, when it cannot be made.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/app/App.h"

inline bool startHeadlessApp(benchmark::State& state, bool audio = false) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::AppConfig config;
    config.headless = true;
    config.audio = audio;
    std::string error;
    if (!platform::App::create(config, &error)) {
        state.SkipWithError(("no app: " + error).c_str());
        return false;
    }
    return true;
}
