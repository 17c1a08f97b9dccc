// Frame cost of a busy stage through the software renderer: 300 atlas images (some rotated,
// tinted, mirrored or clipped) and 40 text fields on the 1024 x 600 stage.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/app/App.h"
#include "HeadlessApp.h"
#include "platform/core/Random.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

extern "C" const unsigned char gloam_font_mulan[];
extern "C" const unsigned char gloam_font_mulan_end[];

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counts every allocation of the process so the benchmark can report allocations per frame.
// (GCC takes free() in a replaced operator delete for a mismatch once both are inlined.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace platform;

constexpr int ATLAS = 512, CELL = 64;

// A picture of 8 x 8 cells, each a coloured disc on a transparent ground.
TextureAtlasPtr makeAtlas() {
    auto bmp = std::make_shared<BitmapData>(ATLAS, ATLAS, 0);
    std::string xml = "<TextureAtlas imagePath=\"bench.ean\">";
    for (int cy = 0; cy < ATLAS / CELL; ++cy)
        for (int cx = 0; cx < ATLAS / CELL; ++cx) {
            uint32_t rgb = static_cast<uint32_t>(Random::next() * 0xFFFFFF);
            for (int y = 0; y < CELL; ++y)
                for (int x = 0; x < CELL; ++x) {
                    float dx = x - CELL / 2.0f, dy = y - CELL / 2.0f;
                    if (dx * dx + dy * dy < CELL * CELL / 4.0f) bmp->setPixel32(cx * CELL + x, cy * CELL + y, 0xFF000000 | rgb);
                }
            xml += "<SubTexture name=\"item " + std::to_string(cy * 8 + cx) + "\" x=\"" + std::to_string(cx * CELL) +
                   "\" y=\"" + std::to_string(cy * CELL) + "\" width=\"64\" height=\"64\"/>";
        }
    xml += "</TextureAtlas>";
    return std::make_shared<TextureAtlas>(Texture::fromBitmap(bmp), xml, "bench");
}

void buildStage(Stage& stage, const TextureAtlasPtr& atlas) {
    auto background = std::make_shared<Quad>(1024, 600, 0x334455);
    stage.addChild(background);
    auto lens = std::make_shared<Sprite>();
    lens->setClipRect(Rect{300, 100, 400, 400});
    stage.addChild(lens);
    for (int i = 0; i < 300; ++i) {
        auto img = std::make_shared<Image>(atlas->getTexture("item " + std::to_string(i % 64)));
        img->setPivotX(32);
        img->setPivotY(32);
        img->setPosition(static_cast<float>(Random::next() * 1024), static_cast<float>(Random::next() * 600));
        if (i % 5 == 0) img->setRotation(static_cast<float>(Random::next() * 360));
        if (i % 7 == 0) img->setColor(0x000000);
        if (i % 11 == 0) img->setScaleX(-1);
        if (i % 3 == 0) lens->addChild(img);
        else stage.addChild(img);
    }
    for (int i = 0; i < 40; ++i) {
        auto text = std::make_shared<TextField>(180, 40, "Find the lantern " + std::to_string(i), "mulan", 22, 0xFFFFFF);
        text->setPosition(static_cast<float>((i % 5) * 200), static_cast<float>((i / 5) * 70 + 20));
        stage.addChild(text);
    }
}

void BM_RenderFrame(benchmark::State& state) {
    if (!startHeadlessApp(state)) return;
    Random::seed(7);
    TextField::registerFont("mulan", gloam_font_mulan, static_cast<std::size_t>(gloam_font_mulan_end - gloam_font_mulan));
    TextField::setDefaultFont("mulan");
    buildStage(App::instance().stage(), makeAtlas());
    App::instance().stepFrames(10);  // uploads and text caches settle
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        // The stage stands still, and a frame in which nothing changed is not drawn: ask for it.
        App::instance().requestRedraw();
        App::instance().step(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.load() - before) / std::max(1L, frames);
    App::destroy();
    TextField::resetFonts();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
