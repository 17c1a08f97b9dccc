#include "utilities/Spotlight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"

namespace utilities {
namespace {

platform::BitmapDataPtr& ovalCache() {
    static platform::BitmapDataPtr oval;
    return oval;
}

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

platform::RenderTexturePtr halfBuffer(float width, float height) {
    return platform::RenderTexture::create(std::max(1, static_cast<int>(std::ceil(width / 2))),
                                           std::max(1, static_cast<int>(std::ceil(height / 2))));
}

}  // namespace

platform::BitmapDataPtr Spotlight::ovalBitmap() {
    auto& oval = ovalCache();
    if (!oval) {
        std::string error;
        oval = platform::BitmapData::load(platform::AssetManager::resolve(OVAL_IMG_CLS), &error);
        if (!oval) {
            platform::log::warnOnce(std::string(OVAL_IMG_CLS) + " could not be read (" + error +
                                    "); the Night light uses a drawn oval");
            oval = drawnOval();
        }
    }
    return oval;
}

void Spotlight::resetForTests() { ovalCache().reset(); }

Spotlight::Spotlight(float width, float height)
    : platform::Image(halfBuffer(width, height)), scrWidth(width), scrHeight(height) {
    mBuffer = std::static_pointer_cast<platform::RenderTexture>(texture());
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

void Spotlight::updateSpot(float x, float y, float width, float height) {
    if (isDisposed() || !mSpot) return;
    const float oldX = mSpot->x(), oldY = mSpot->y(), oldW = mSpot->width(), oldH = mSpot->height();
    mSpot->setPosition(x / 2, y / 2);
    if (width > 0) mSpot->setWidth(width / 2);
    if (height > 0) mSpot->setHeight(height / 2);
    // The finger reports every small move; a light that stays put keeps its picture.
    if (mSpot->x() == oldX && mSpot->y() == oldY && mSpot->width() == oldW && mSpot->height() == oldH) return;
    drawElements();
}

void Spotlight::drawElements() {
    if (!mBuffer || !mOverlay || !mSpot) return;
    mBuffer->clear();
    mBuffer->drawBundled([this] {
        mBuffer->draw(*mOverlay, mAlpha);
        mBuffer->draw(*mSpot);
    });
    ++redraws_;
}

void Spotlight::dispose() {
    if (isDisposed()) return;
    if (mBuffer) mBuffer->dispose();
    mBuffer.reset();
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
