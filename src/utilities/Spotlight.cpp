#include "utilities/Spotlight.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/display/RenderSupport.h"

namespace utilities {
namespace {

platform::BitmapDataPtr& ovalCache() {
    static platform::BitmapDataPtr oval;
    return oval;
}

// The light's pictures made last, by size and darkness: a pinch makes a new one each frame, and
// every Night level starts with the same one.
struct KeptPicture {
    int w = 0, h = 0;
    uint32_t argb = 0;  // the dark layer's colour and opacity
    platform::TexturePtr texture;
};
constexpr std::size_t KEPT_PICTURES = 4;

std::vector<KeptPicture>& keptPictures() {
    static std::vector<KeptPicture> kept;
    return kept;
}

void keep(int w, int h, uint32_t argb, platform::TexturePtr texture) {
    auto& kept = keptPictures();
    if (kept.size() >= KEPT_PICTURES) kept.erase(kept.begin());
    kept.push_back({w, h, argb, std::move(texture)});
}

bool isKept(int w, int h, uint32_t argb) {
    const auto& kept = keptPictures();
    return std::any_of(kept.begin(), kept.end(), [&](const KeptPicture& k) { return k.w == w && k.h == h && k.argb == argb; });
}

// The dark layer's colour and opacity as the light's picture holds them.
uint32_t darkness(float alpha, uint32_t color) {
    return (static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)) << 24) | (color & 0xFFFFFFu);
}

// What a preparation made on its own thread: the oval when it was not decoded yet, and the pictures.
struct Prepared {
    platform::BitmapDataPtr oval;
    std::string error;  // why the oval file could not be read
    struct Picture {
        int w, h;
        uint32_t argb;
        platform::BitmapDataPtr pixels;
    };
    std::vector<Picture> pictures;
};
std::future<Prepared>& preparing() {
    static std::future<Prepared> f;
    return f;
}
int madeHere = 0;

// Stands in for a missing oval file: the same soft disc, opaque to 70% of its radius.
platform::BitmapDataPtr drawnOval() {
    constexpr int SIZE = 256;
    auto bmp = std::make_shared<platform::BitmapData>(SIZE, SIZE, 0);
    const float r = SIZE / 2.0f;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const float d = std::hypot((x + 0.5f - r) / r, (y + 0.5f - r) / r);
            float a = d < 0.7f ? 1.0f : (d < 1 ? 1 - (d - 0.7f) / 0.3f : 0.0f);
            a = a * a * (3 - 2 * a);
            bmp->setPixel32(x, y, (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFFu);
        }
    return bmp;
}

// The dark layer of colour and opacity `argb` with the oval, stretched to w x h, erased from it.
// The oval's alpha is sampled between its pixels, so its soft rim stays soft at any size.
platform::BitmapDataPtr lightPicture(const platform::BitmapData& oval, int w, int h, uint32_t argb) {
    auto out = std::make_shared<platform::BitmapData>(w, h, 0);
    const int ow = oval.width(), oh = oval.height();
    const uint32_t dark = argb >> 24, rgb = argb & 0xFFFFFFu;
    if (ow <= 0 || oh <= 0) {
        std::fill(out->pixels().begin(), out->pixels().end(), argb);
        return out;
    }
    const std::vector<uint32_t>& src = oval.pixels();
    auto alphaAt = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= ow || y >= oh) return 0;
        return static_cast<int>(src[static_cast<std::size_t>(y) * ow + x] >> 24);
    };
    // Horizontal sample positions and weights, the same for every row.
    std::vector<std::array<int, 3>> cols(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const float u = (x + 0.5f) * ow / w - 0.5f;
        const int u0 = static_cast<int>(std::floor(u));
        cols[static_cast<std::size_t>(x)] = {u0, u0 + 1, static_cast<int>(std::lround((u - u0) * 256))};
    }
    std::vector<uint32_t>& px = out->pixels();
    for (int y = 0; y < h; ++y) {
        const float v = (y + 0.5f) * oh / h - 0.5f;
        const int v0 = static_cast<int>(std::floor(v));
        const int fy = static_cast<int>(std::lround((v - v0) * 256));
        uint32_t* row = px.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const auto& c = cols[static_cast<std::size_t>(x)];
            const int top = alphaAt(c[0], v0) * (256 - c[2]) + alphaAt(c[1], v0) * c[2];
            const int bottom = alphaAt(c[0], v0 + 1) * (256 - c[2]) + alphaAt(c[1], v0 + 1) * c[2];
            const int light = (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;  // 0..255
            const uint32_t a = (dark * static_cast<uint32_t>(255 - light) + 127) / 255;
            row[x] = (a << 24) | rgb;
        }
    }
    return out;
}

}  // namespace

namespace {

// The oval from its file, or the drawn one (with the reason) when the file cannot be read.
platform::BitmapDataPtr readOval(const std::string& path, std::string& error) {
    platform::BitmapDataPtr oval = platform::BitmapData::load(path, &error);
    return oval ? oval : drawnOval();
}

void ovalUnread(const std::string& error) {
    platform::log::warnOnce(std::string(Spotlight::OVAL_IMG_CLS) + " could not be read (" + error +
                            "); the Night light uses a drawn oval");
}

// Takes over what a preparation made, once it is done (waiting for it when it is not).
void takePrepared() {
    auto& job = preparing();
    if (!job.valid()) return;
    Prepared made = job.get();
    if (!ovalCache() && made.oval) {
        ovalCache() = made.oval;
        if (!made.error.empty()) ovalUnread(made.error);
    }
    for (auto& p : made.pictures)
        if (!isKept(p.w, p.h, p.argb)) keep(p.w, p.h, p.argb, platform::Texture::fromBitmap(p.pixels, 1.0f, true));
}

}  // namespace

platform::BitmapDataPtr Spotlight::ovalBitmap() {
    takePrepared();
    auto& oval = ovalCache();
    if (!oval) {
        std::string error;
        oval = readOval(platform::AssetManager::resolve(OVAL_IMG_CLS), error);
        if (!error.empty()) ovalUnread(error);
    }
    return oval;
}

void Spotlight::prepare(float alpha, uint32_t color, int lightWidth, int lightHeight) {
    takePrepared();
    const uint32_t argb = darkness(alpha, color);
    platform::BitmapDataPtr oval = ovalCache();
    if (oval && isKept(oval->width() * 2, oval->height() * 2, argb) && isKept(lightWidth, lightHeight, argb)) return;
    const std::string path = oval ? std::string() : platform::AssetManager::resolve(OVAL_IMG_CLS);
    preparing() = std::async(std::launch::async, [oval, path, argb, lightWidth, lightHeight]() mutable {
        Prepared made;
        if (!oval) oval = made.oval = readOval(path, made.error);
        for (auto [w, h] : {std::pair{oval->width() * 2, oval->height() * 2}, std::pair{lightWidth, lightHeight}})
            if (w > 0 && h > 0) made.pictures.push_back({w, h, argb, lightPicture(*oval, w, h, argb)});
        return made;
    });
}

void Spotlight::resetForTests() {
    if (preparing().valid()) preparing().get();
    ovalCache().reset();
    keptPictures().clear();
    madeHere = 0;
}

int Spotlight::picturesMadeHere() { return madeHere; }

Spotlight::Spotlight(float width, float height) : platform::Image(nullptr), scrWidth(width), scrHeight(height) {
    setSize(width / 2, height / 2);
}

Spotlight::~Spotlight() = default;

void Spotlight::create(float alpha, uint32_t color) {
    if (isDisposed()) return;
    mAlpha = alpha;
    mOverlay = std::make_shared<platform::Quad>(scrWidth / 2, scrHeight / 2, color);
    mSpot = std::make_shared<platform::Image>(platform::Texture::fromBitmap(ovalBitmap(), 1.0f, true));
    mSpot->setPivotX(mSpot->texture()->width() / 2);
    mSpot->setPivotY(mSpot->texture()->height() / 2);
    mSpot->setPosition(scrWidth / 4, scrHeight / 4);
    mSpot->setBlendMode(platform::BlendMode::ERASE);
    drawElements();
    setTouchable(false);
    setScale(2);
}

// A light picture being made off the main thread for a size the zoom reached.
struct Spotlight::Making {
    int w, h;
    uint32_t argb;
    std::future<platform::BitmapDataPtr> pixels;
};

void Spotlight::updateSpot(float x, float y, float width, float height) {
    if (isDisposed() || !mSpot) return;
    const float oldW = mSpot->width(), oldH = mSpot->height();
    mSpot->setPosition(x / 2, y / 2);
    if (width > 0) mSpot->setWidth(width / 2);
    if (height > 0) mSpot->setHeight(height / 2);
    // A light that only moves keeps its picture.
    if (mSpot->width() != oldW || mSpot->height() != oldH) drawElements();
}

void Spotlight::zoomSpot(float x, float y, float width, float height) {
    if (isDisposed() || !mSpot) return;
    const float oldW = mSpot->width(), oldH = mSpot->height();
    mSpot->setPosition(x / 2, y / 2);
    mSpot->setWidth(width / 2);
    mSpot->setHeight(height / 2);
    if (mSpot->width() != oldW || mSpot->height() != oldH) drawElements(true);
}

int Spotlight::lightWidth() const { return std::max(1, static_cast<int>(std::lround(mSpot->width() * 2))); }
int Spotlight::lightHeight() const { return std::max(1, static_cast<int>(std::lround(mSpot->height() * 2))); }

void Spotlight::drawElements(bool zooming) {
    if (!mOverlay || !mSpot) return;
    takePrepared();
    const int w = lightWidth(), h = lightHeight();
    const uint32_t argb = darkness(mAlpha, mOverlay->color());
    auto& kept = keptPictures();
    auto it = std::find_if(kept.begin(), kept.end(), [&](const KeptPicture& k) { return k.w == w && k.h == h && k.argb == argb; });
    if (it != kept.end()) {
        std::rotate(it, it + 1, kept.end());  // the one used last goes to the end
        showPicture(kept.back().texture);
        return;
    }
    if (zooming && mBuffer && mBuffer->width() > 0) {
        // Made in the frame it would cost that frame more than the zoom's own draw: the last
        // picture is drawn stretched meanwhile. One is made at a time, for the size of its start.
        if (!making_) {
            auto oval = ovalBitmap();
            making_ = std::make_shared<Making>(Making{w, h, argb, std::async(std::launch::async, [oval, w, h, argb] {
                                                          return lightPicture(*oval, w, h, argb);
                                                      })});
        }
        return;
    }
    keep(w, h, argb, platform::Texture::fromBitmap(lightPicture(*ovalBitmap(), w, h, argb), 1.0f, true));
    ++madeHere;
    showPicture(keptPictures().back().texture);
}

void Spotlight::showPicture(const platform::TexturePtr& picture) {
    mBuffer = picture;
    setTexture(mBuffer);
    setSize(scrWidth / 2, scrHeight / 2);  // the overlay's own size stays, whatever the light's
    ++redraws_;
}

bool Spotlight::takeZoomedPicture(bool now) {
    while (making_) {
        if (!now && making_->pixels.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
        const std::shared_ptr<Making> made = std::move(making_);
        platform::BitmapDataPtr pixels = made->pixels.get();
        if (!isKept(made->w, made->h, made->argb)) keep(made->w, made->h, made->argb, platform::Texture::fromBitmap(pixels, 1.0f, true));
        // Shown when the zoom still stands at its size; otherwise the next size is made.
        drawElements(true);
    }
    return false;
}

void Spotlight::render(platform::RenderSupport& support, float parentAlpha) {
    if (!mBuffer || !mOverlay || !mSpot) return;
    // Until the zoom's picture is made the next frame is asked for, which may show it.
    if (takeZoomedPicture(support.waitsForPictures())) setNeedsRedraw();
    const float a = parentAlpha * alpha();
    // Screen pixels of the overlay, at whole pixels so that the bands meet the light exactly.
    const float sw = scrWidth, sh = scrHeight;
    const float w = static_cast<float>(lightWidth()), h = static_cast<float>(lightHeight());
    const float l = std::round(mSpot->x() * 2 - w / 2), t = std::round(mSpot->y() * 2 - h / 2);
    auto place = [&](float x, float y) {
        platform::Matrix m;
        m.tx = x / 2;
        m.ty = y / 2;
        support.pushMatrix(m);
    };
    auto band = [&](float x, float y, float bw, float bh) {
        if (bw <= 0 || bh <= 0) return;
        place(x, y);
        support.drawQuad(bw / 2, bh / 2, mOverlay->color(), a * mAlpha, platform::BlendMode::NORMAL);
        support.popMatrix();
    };
    support.pushClipRect({0, 0, sw / 2, sh / 2});
    band(0, 0, sw, t);
    band(0, t + h, sw, sh - (t + h));
    band(0, t, l, h);
    band(l + w, t, sw - (l + w), h);
    place(l, t);
    // Drawn around its transparent middle; stretched, it stands in for the exact one being made.
    const bool stretched = mBuffer->width() != w || mBuffer->height() != h;
    support.drawZoomedTexture(*mBuffer, w / 2, h / 2, {platform::Point{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 0xFFFFFF, a,
                              platform::BlendMode::NORMAL, stretched);
    support.popMatrix();
    support.popClipRect();
}

void Spotlight::dispose() {
    if (isDisposed()) return;
    making_.reset();
    mBuffer.reset();  // the picture itself stays kept for the next level
    if (mSpot) {
        if (mSpot->texture()) mSpot->texture()->dispose();
        mSpot->dispose();
    }
    mSpot.reset();
    if (mOverlay) mOverlay->dispose();
    mOverlay.reset();
    platform::Image::dispose();
}

}  // namespace utilities
