// Loading a full-screen picture and a 2048 x 2048 atlas while frames run: the longest main-thread
// time of one frame must stay small (goal: 8 ms), because decoding runs on the worker and only
// the uploads run on the frame, within their budget.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/App.h"
#include "HeadlessApp.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Random.h"
#include "platform/display/Texture.h"

using namespace platform;

namespace {

// `shift` moves the atlas items off the 512-pixel grid, so most of them cross tile borders.
std::string makeFiles(int shift = 0) {
    char tmpl[] = "/tmp/gloam-loadbench-XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    std::string dir = tmpl;
    RandomGenerator rng(7);
    // Noise with soft structure: PNG cannot shrink it much, so decoding does real work.
    auto paint = [&](int w, int h) {
        BitmapData b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t n = static_cast<uint32_t>(rng.next() * 64);
                uint32_t r = (x * 255 / w + n) & 0xFF, g = (y * 255 / h + n) & 0xFF, bl = ((x ^ y) + n) & 0xFF;
                b.setPixel32(x, y, 0xFF000000u | (r << 16) | (g << 8) | bl);
            }
        return b;
    };
    paint(1024, 600).savePng(dir + "/HO1_BG.eag");
    paint(2048, 2048).savePng(dir + "/HO1_A.ean");
    std::ofstream xml(dir + "/HO1_A.xml");
    xml << "<TextureAtlas imagePath=\"HO1_A.ean\">\n";
    for (int i = 0; i < 64; ++i)
        xml << "  <SubTexture name=\"item" << i << ",nm\" x=\"" << std::min(1792, (i % 8) * 256 + shift) << "\" y=\""
            << std::min(1792, (i / 8) * 256 + shift) << "\" width=\"256\" height=\"256\"/>\n";
    xml << "</TextureAtlas>\n";
    return dir;
}

void loadWhileStepping(benchmark::State& state, int shift) {
    if (!startHeadlessApp(state)) return;
    const std::string dir = makeFiles(shift);
    double worstMs = 0;
    long frames = 0;
    for (auto _ : state) {
        AssetManager assets(1.0f);
        assets.enqueue(dir + "/HO1_BG.eag");
        assets.enqueue(dir + "/HO1_A.ean", dir + "/HO1_A.xml");
        bool done = false;
        assets.loadQueue([&](double p) { done = p >= 1.0; });
        while (!done) {
            auto t0 = std::chrono::steady_clock::now();
            App::instance().step(1.0 / 60.0);
            auto t1 = std::chrono::steady_clock::now();
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
            ++frames;
        }
        if (!assets.getTexture("HO1_BG") || !assets.getTextureAtlas("HO1_A")) {
            state.SkipWithError("the assets did not load");
            break;
        }
    }
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["frames_per_load"] = static_cast<double>(frames) / std::max<int64_t>(1, state.iterations());
    App::destroy();
    std::filesystem::remove_all(dir);
}

void BM_LoadPictureAndAtlasWhileStepping(benchmark::State& state) { loadWhileStepping(state, 0); }
BENCHMARK(BM_LoadPictureAndAtlasWhileStepping)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the atlas items across tile borders: each gets a texture of its own while loading.
void BM_LoadAtlasWithItemsAcrossTilesWhileStepping(benchmark::State& state) { loadWhileStepping(state, 128); }
BENCHMARK(BM_LoadAtlasWithItemsAcrossTilesWhileStepping)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
