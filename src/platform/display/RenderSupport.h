#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

namespace platform {

// The drawing context handed down the display tree. It keeps the current transform (local ->
// target pixels), clip and mask state. Display objects draw through it; nothing else touches SDL.
class RenderSupport {
public:
    virtual ~RenderSupport() = default;

    const Matrix& matrix() const { return matrices_.back(); }
    void pushMatrix(const Matrix& local) { matrices_.push_back(matrices_.back() * local); }
    void popMatrix() { matrices_.pop_back(); }
    void resetMatrix(const Matrix& m) { matrices_.assign(1, m); }

    // A textured quad of local size (w, h) with per-corner texture coordinates (0..1 of the
    // texture's region: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right), tinted.
    virtual void drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv,
                             uint32_t tint, float alpha, BlendMode blend) = 0;
    // As drawTexture, for a picture the player's zoom scales: it may be drawn around its transparent
    // middle, and unless it is `resized` (its size on screen changed since it was drawn last),
    // from a copy stretched once to its size.
    virtual void drawZoomedTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv,
                                   uint32_t tint, float alpha, BlendMode blend, bool resized) {
        drawTexture(texture, w, h, uv, tint, alpha, blend);
    }
    // A solid quad of local size (w, h).
    virtual void drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) = 0;
    // Clip rectangle in local coordinates (intersected with the current one); pop restores.
    virtual void pushClipRect(const Rect& local) = 0;
    virtual void popClipRect() = 0;
    // Children drawn between push and pop show only where `maskLocal` covers (an unrotated rect).
    virtual void pushMask(const Rect& maskLocal) = 0;
    virtual void popMask() = 0;
    // Draws the first `count` children of a container that caches their picture from that
    // picture (made anew when stale), with `alpha` as the container's alpha. False: the
    // renderer keeps no picture of them; draw them as usual.
    virtual bool drawCached(DisplayObjectContainer& container, int count, float alpha) { return false; }
    // Whether this pass shows pictures being made off the main thread as they will be, waiting
    // for them (a read-back of the stage): what draws from such a picture waits for it too.
    virtual bool waitsForPictures() const { return false; }

    // Under an inverting filter (on the object or an ancestor) every draw is inverted: pictures
    // draw their inverted copy, solid quads the inverted colour.
    void pushInvert() { ++invertDepth_; }
    void popInvert() { --invertDepth_; }
    bool inverted() const { return invertDepth_ > 0; }

protected:
    // The texture a draw samples: under an inverting filter its inverted copy, which `keep` holds
    // for the length of the draw.
    const Texture& drawnTexture(const Texture& texture, TexturePtr& keep) const {
        if (!inverted()) return texture;
        keep = const_cast<Texture&>(texture).invertedCopy();
        return *keep;
    }

    std::vector<Matrix> matrices_ = std::vector<Matrix>(1);
    int invertDepth_ = 0;
};

// What a renderer keeps of a cached container's picture between frames.
class RenderCache {
public:
    virtual ~RenderCache() = default;
};

namespace detail {
// Draws a texture at a native-pixel rectangle above the stage (text input). Valid only while the
// app renders its overlay pass.
void drawNativeTexture(const TexturePtr& texture, const Rect& nativeDst, float alpha);
}  // namespace detail

}  // namespace platform
