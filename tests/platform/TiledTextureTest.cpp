#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/assets/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextureData.h"
#include "support/HeadlessApp.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t GROUND = 0xFF00FF00;  // a colour the pattern never has (its blue is never 0 with green 255)

// Neighbouring pixels all differ, so a piece drawn one pixel off shows.
uint32_t patternAt(int x, int y) {
    uint32_t r = static_cast<uint32_t>(x * 37 + y * 11) & 0xFF, g = static_cast<uint32_t>((x * 5) ^ (y * 3)) & 0x7F;
    uint32_t b = (static_cast<uint32_t>(x + y * 7) & 0x7F) | 0x80;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// `block` > 1: squares of one colour, so a sample one texel over mostly finds the same colour.
BitmapDataPtr pattern(int w, int h, int ox = 0, int oy = 0, int block = 1) {
    auto b = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->setPixel32(x, y, patternAt((ox + x) / block, (oy + y) / block));
    return b;
}

class TiledTextureTest : public testsupport::HeadlessAppTest {
protected:
    void ground() {
        stage().removeChildren();
        stage().addChild(std::make_shared<Quad>(1024, 600, GROUND & 0xFFFFFF));
    }
};

// Two draws of the same pixels compared: how many pixels differ, how many have a colour the plain
// draw has nowhere within a pixel of there, and how many of those are holes or strays.
struct Comparison {
    int drawn = 0, differ = 0, far = 0, gaps = 0;
};

}  // namespace

// A region across tile borders draws what the same pixels in one plain texture draw.
TEST_F(TiledTextureTest, RegionsAcrossTileBordersDrawLikeAnUntiledPicture) {
    const int W = 1500, H = 1100;
    TexturePtr big = Texture::fromBitmap(pattern(W, H));
    ASSERT_TRUE(big->data()->tiled());
    EXPECT_EQ(big->data()->tileCount(), 3 * 3);
    const int LEFT = 220, TOP = 300, OFFSET = 500;
    auto compare = [&](const TexturePtr& tiled, const TexturePtr& plain, const std::function<void(Image&)>& setup, int span) {
        ground();
        for (int k = 0; k < 2; ++k) {
            auto img = std::make_shared<Image>(k == 0 ? tiled : plain);
            img->setPivotX(tiled->width() / 2);
            img->setPivotY(tiled->height() / 2);
            setup(*img);
            img->setPosition(static_cast<float>(LEFT + k * OFFSET), static_cast<float>(TOP));
            stage().addChild(img);
        }
        auto px = pixels();
        Comparison r;
        for (int y = TOP - span / 2; y < TOP + span / 2; ++y)
            for (int x = LEFT - span / 2; x < LEFT + span / 2; ++x) {
                uint32_t a = px[static_cast<std::size_t>(y) * 1024 + x];
                uint32_t b = px[static_cast<std::size_t>(y) * 1024 + x + OFFSET];
                r.drawn += b != GROUND;
                r.differ += a != b;
                // Near: each channel within what the plain draw has within a pixel of there (pieces
                // may sample or filter a texel over at the seams).
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8) {
                    int lo = 255, hi = 0, v = static_cast<int>((a >> shift) & 0xFF);
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int n = static_cast<int>((px[static_cast<std::size_t>(y + dy) * 1024 + x + dx + OFFSET] >> shift) & 0xFF);
                            lo = std::min(lo, n);
                            hi = std::max(hi, n);
                        }
                    near = near && v >= lo - 4 && v <= hi + 4;
                }
                r.far += !near;
                r.gaps += !near && (a == GROUND || b == GROUND);
            }
        return r;
    };
    struct Case {
        const char* name;
        std::function<void(Image&)> setup;
    } cases[] = {
        {"plain", [](Image&) {}},
        {"tinted, half see-through", [](Image& i) { i.setColor(0x88CCFF); i.setAlpha(0.6f); }},
        {"part of the region", [](Image& i) {
             i.setTexCoords(0, {0.1f, 0.2f}); i.setTexCoords(1, {0.9f, 0.2f});
             i.setTexCoords(2, {0.1f, 1.0f}); i.setTexCoords(3, {0.9f, 1.0f});
         }},
        {"enlarged", [](Image& i) { i.setScale(2.5f); }},
        {"shrunk", [](Image& i) { i.setScale(0.7f); }},
        {"turned", [](Image& i) { i.setRotation(30); }},
        {"mirrored", [](Image& i) { i.setScaleX(-1); }},
    };
    // An atlas item's size: drawn from a texture of its own, made once.
    TexturePtr item = Texture::fromTexture(big, Rect{480, 490, 70, 50});  // corners in four tiles
    TexturePtr itemPlain = Texture::fromBitmap(pattern(70, 50, 480, 490));
    ASSERT_FALSE(itemPlain->data()->tiled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Comparison r = compare(item, itemPlain, c.setup, 200);
        ASSERT_GT(r.drawn, 1000);
        EXPECT_EQ(r.differ, 0);
    }
    // Bigger than a tile: drawn piece by piece. One to one that is exact; scaled or turned the
    // pieces may sample a texel over from the plain draw, but they meet without holes.
    TexturePtr blocky = Texture::fromBitmap(pattern(W, H, 0, 0, 8));
    TexturePtr wide = Texture::fromTexture(blocky, Rect{300, 400, 600, 300});
    TexturePtr widePlain = Texture::fromBitmap(pattern(600, 300, 300, 400, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("wide, ") + c.name);
        Comparison r = compare(wide, widePlain, [&](Image& i) {
            c.setup(i);
            i.setScaleX(i.scaleX() * 0.3f);
            i.setScaleY(i.scaleY() * 0.3f);
        }, 400);
        ASSERT_GT(r.drawn, 5000);
        EXPECT_LE(r.gaps, 0);
        EXPECT_LE(r.far, r.drawn / 100);
    }
    ground();
    auto img = std::make_shared<Image>(Texture::fromTexture(big, Rect{300, 400, 600, 300}));
    img->setPosition(10, 20);
    stage().addChild(img);
    auto px = pixels();
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x) wrong += px[static_cast<std::size_t>(20 + y) * 1024 + 10 + x] != patternAt(300 + x, 400 + y);
    EXPECT_EQ(wrong, 0);
}

// A big atlas goes up tile by tile across frames; it is handed out, and progress reaches 1, only
// once every tile is on the GPU.
TEST_F(TiledTextureTest, BigAtlasIsHandedOutOnlyWhenEveryTileIsUp) {
    char tmpl[] = "/tmp/gloam-tiles-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_TRUE(pattern(2048, 1200)->savePng(dir + "/big.ean"));
    std::ofstream(dir + "/big.xml") << "<TextureAtlas imagePath=\"big.ean\">"
                                       "<SubTexture name=\"lamp\" x=\"1000\" y=\"500\" width=\"60\" height=\"40\"/>"
                                       "</TextureAtlas>";
    AssetManager assets(1.0f);
    assets.enqueue(dir + "/big.ean", dir + "/big.xml");
    std::vector<double> progress;
    assets.loadQueue([&](double p) { progress.push_back(p); });
    SDL_Renderer* renderer = TextureData::renderer();
    ASSERT_NE(renderer, nullptr);

    // No budget: one step (a file or one tile) per frame.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int pumpsWhileUploading = 0;
    while (assets.isLoading() && std::chrono::steady_clock::now() < end) {
        AssetManager::pumpAll(0.0);
        TextureAtlasPtr atlas = assets.getTextureAtlas("big");
        if (!atlas) {
            EXPECT_TRUE(progress.empty() || progress.back() < 1.0);
            EXPECT_FALSE(assets.getTexture("lamp"));
            std::this_thread::yield();
            ++pumpsWhileUploading;
            continue;
        }
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1.0);
        EXPECT_TRUE(atlas->texture()->data()->tiled());
        EXPECT_EQ(atlas->texture()->data()->nextUploadBytes(renderer), 0u);
    }
    ASSERT_FALSE(assets.isLoading());
    EXPECT_GE(pumpsWhileUploading, 4 * 3 - 1);  // the other eleven tiles took a frame each
    ASSERT_TRUE(assets.getTextureAtlas("big"));

    ground();
    auto img = std::make_shared<Image>(assets.getTexture("lamp"));  // across the tiles' corner at (1024, 512)
    img->setPosition(100, 100);
    stage().addChild(img);
    auto px = pixels();
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) wrong += px[static_cast<std::size_t>(100 + y) * 1024 + 100 + x] != patternAt(1000 + x, 500 + y);
    EXPECT_EQ(wrong, 0);
    fs::remove_all(dir);
}
