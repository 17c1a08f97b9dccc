// Preloaded into the game by cold_start.py: notes the time, the CPU time and a hash of the
// picture of every frame presented, and writes them out when the program ends.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

// Defines SDL_RenderPresent so that, once preloaded, the program's calls land here first: the
// picture is read back and hashed, the real present runs, and a fixed array takes the record that
// the destructor prints at exit.
enum { MAX_FRAMES = 8192 };
static struct Frame {
    double ms, cpuMs;
    uint64_t hash;
} frames[MAX_FRAMES];
static int count;
static uint32_t* pixels;
static size_t pixelCap;

static double clockMs(clockid_t id) {
    struct timespec ts;
    clock_gettime(id, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SDL_RenderPresent(SDL_Renderer* r) {
    static void (*real)(SDL_Renderer*);
    // RTLD_NEXT skips this definition, which would otherwise call itself.
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    int w = 0, h = 0;
    uint64_t hash = 1469598103934665603ull;
    if (SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) {
        const size_t need = (size_t)w * (size_t)h;
        // The buffer only grows; a failed malloc leaves the capacity 0, so the next frame tries
        // again.
        if (need > pixelCap) {
            free(pixels);
            pixels = malloc(need * 4);
            pixelCap = pixels ? need : 0;
        }
        // Read before presenting, since SDL leaves the back buffer undefined afterwards. The mask
        // drops alpha; a failed read keeps the starting hash.
        if (pixels && SDL_RenderReadPixels(r, NULL, SDL_PIXELFORMAT_ARGB8888, pixels, w * 4) == 0)
            for (size_t i = 0; i < need; ++i) hash = (hash ^ (pixels[i] & 0xFFFFFFu)) * 1099511628211ull;
    }
    real(r);
    // Stamped after the present returns; frames past 8192 are still shown but not recorded.
    if (count < MAX_FRAMES) {
        frames[count].ms = clockMs(CLOCK_MONOTONIC);
        frames[count].cpuMs = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        frames[count].hash = hash;
        ++count;
    }
}

__attribute__((destructor)) static void writeFrames(void) {
    const char* path = getenv("GLOAM_PRESENT_TRACE");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (!f) return;
    for (int i = 0; i < count; ++i) fprintf(f, "%.3f %.3f %016llx\n", frames[i].ms, frames[i].cpuMs, (unsigned long long)frames[i].hash);
    fclose(f);
}
