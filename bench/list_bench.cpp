// Building a Half Baked find list: every list copy finds the visible part of its half in the
// scene atlas's pixels once, when the list is built. This measures that search for every normal
// item of a generated scene atlas, all four halves each, against one frame (16.7 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HOClass.h"
#include "platform/app/App.h"
#include "HeadlessApp.h"
#include "platform/assets/AssetManager.h"
#include "platform/display/Texture.h"

using namespace platform;

namespace {

void BM_HalfBoundsOfEveryItemOfASceneAtlas(benchmark::State& state) {
    setenv("GLOAMSTEAD_DATA", GLOAM_BENCH_DATA_DIR, 0);
    if (!startHeadlessApp(state)) return;
    std::string error;
    const std::string stem = AssetManager::dataDir() + "/graphic/hd/HO1_B";
    auto bitmap = BitmapData::load(stem + ".ean", &error);
    std::ifstream in(stem + ".xml");
    std::stringstream xml;
    xml << in.rdbuf();
    if (!bitmap || xml.str().empty()) {
        state.SkipWithError(("no scene atlas at " + stem + ": " + error).c_str());
        App::destroy();
        return;
    }
    TextureAtlas atlas(Texture::fromBitmap(bitmap), xml.str(), "HO1_B");
    std::vector<TexturePtr> items;
    for (const auto& name : atlas.getNames())
        if (name.find(",nm") != std::string::npos) items.push_back(atlas.getTexture(name));
    float sum = 0;
    for (auto _ : state) {
        for (const auto& t : items)
            for (int half = 0; half < 4; ++half) sum += HOClass::halfOpaqueBounds(t, half).width;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["us_per_item"] = benchmark::Counter(static_cast<double>(items.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    App::destroy();
}
BENCHMARK(BM_HalfBoundsOfEveryItemOfASceneAtlas)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
