#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace platform {

// A decoded picture in memory: straight (non-premultiplied) ARGB, 0xAARRGGBB, row-major.
class BitmapData {
public:
    BitmapData(int width, int height, uint32_t fill = 0);
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t getPixel32(int x, int y) const;  // 0 outside
    void setPixel32(int x, int y, uint32_t argb);
    std::vector<uint32_t>& pixels() { return pixels_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // Decodes PNG (or any SDL_image format) bytes; null on failure.
    static std::shared_ptr<BitmapData> decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
    static std::shared_ptr<BitmapData> load(const std::string& path, std::string* error = nullptr);
    bool savePng(const std::string& path) const;

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};
using BitmapDataPtr = std::shared_ptr<BitmapData>;

class TextureData;  // the GPU side, owned by the renderer (display/RenderSupport.h)
class DisplayObject;

// A texture or a region of one. Logical size = pixel size / scale (1 for hd, 0.8 for sd).
// Shared ownership: a texture stays valid while anything on screen holds it, after a purge too.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    virtual ~Texture();
    float width() const;   // logical
    float height() const;
    float scale() const { return scale_; }
    // The region of the root texture, in the root's pixels.
    const Rect& region() const { return region_; }
    std::shared_ptr<Texture> root() const;
    // The root's pixels, where kept (sub-texture hit areas, inverted copies, CPU paths).
    BitmapDataPtr rootBitmap() const;
    bool isPlaceholder() const { return placeholder_; }

    // `keepBitmap` keeps the pixels in memory as well (needed for CPU effects and restores).
    static std::shared_ptr<Texture> fromBitmap(BitmapDataPtr bitmap, float scale = 1.0f, bool keepBitmap = true);
    // A region of `parent`, in the parent root's pixels.
    static std::shared_ptr<Texture> fromTexture(const std::shared_ptr<Texture>& parent, const Rect& region);
    // A small, clearly visible stand-in for a picture that is missing.
    static std::shared_ptr<Texture> placeholder();
    // A copy with the colours inverted (the colour-matrix invert), cached per source texture.
    std::shared_ptr<Texture> invertedCopy();
    // A copy with the colours multiplied by `rgb` as a tinted draw multiplies them: a picture
    // always drawn darkened is darkened once. Made when the same colour is asked for twice in a
    // row (a fading tint gets none) and kept for that colour; null when there is none (yet).
    std::shared_ptr<Texture> tintedCopy(uint32_t rgb);
    // A copy mirrored left to right, kept: a picture always drawn mirrored (the Mirrored scene)
    // is then drawn as a plain copy. Null when the pixels are not kept.
    std::shared_ptr<Texture> mirroredCopy();
    // A copy stretched to w x h pixels with the software renderer's own filtering: drawn unscaled
    // it shows what the renderer's filtered scaled draw shows, which stretches the picture anew
    // every time. The copy of the size asked for last is kept. Null when the pixels are not kept.
    std::shared_ptr<Texture> stretchedCopy(int w, int h);
    // A rectangle of fully transparent pixels grown from the region's middle as far as it goes
    // (the window of a frame), in the region's pixels; empty when the middle is not transparent or
    // the pixels are not kept. Worked out once.
    const Rect& hole();

    // Internal, for the renderer.
    TextureData* data() const;
    void dispose();
    bool isDisposed() const;

    // Display objects showing this root texture, told when its pixels change.
    void addViewer(DisplayObject* viewer);
    void removeViewer(DisplayObject* viewer);

protected:
    // The pixels changed: every viewer shows them at the next frame.
    void pixelsChanged();
    std::vector<DisplayObject*> viewers_;
    Texture() = default;
    std::shared_ptr<TextureData> data_;
    std::shared_ptr<Texture> root_;  // null for a root texture
    BitmapDataPtr bitmap_;           // pixels of a root texture, when kept
    Rect region_;
    float scale_ = 1.0f;
    bool placeholder_ = false;
    std::weak_ptr<Texture> inverted_;
    std::shared_ptr<Texture> invertedStrong_;
    std::shared_ptr<Texture> tinted_;
    std::shared_ptr<Texture> mirrored_;
    std::shared_ptr<Texture> stretched_;
    Rect hole_;
    bool holeFound_ = false;
    uint32_t tintedRgb_ = 0, tintAsked_ = 0xFFFFFFFFu;
};
using TexturePtr = std::shared_ptr<Texture>;

// Named sub-textures of one picture. Names are matched exactly: they hold commas, blanks and even
// trailing blanks, and are never trimmed.
class TextureAtlas {
public:
    // No region of a sheet reaches beyond this, in the sheet's pixels.
    static constexpr double MAX_EXTENT = 16384;
    TextureAtlas(TexturePtr texture, const std::string& descriptionXml, const std::string& sourceName = "");
    // A missing name logs once and gives the placeholder texture, never null.
    TexturePtr getTexture(const std::string& name) const;
    bool hasTexture(const std::string& name) const;
    std::vector<std::string> getNames() const;
    Rect getRegion(const std::string& name) const;  // in the atlas picture's pixels
    const TexturePtr& texture() const { return texture_; }

private:
    TexturePtr texture_;
    std::string sourceName_;
    std::map<std::string, Rect> regions_;
    mutable std::map<std::string, TexturePtr> cache_;
};
using TextureAtlasPtr = std::shared_ptr<TextureAtlas>;

class DisplayObject;

// An off-screen texture that keeps its content between redraws. Drawing happens in batches.
class RenderTexture : public Texture {
public:
    static std::shared_ptr<RenderTexture> create(int width, int height, float scale = 1.0f);
    void clear(uint32_t argb = 0);  // transparent by default
    // Draws `object` with its own transform into the texture (normal, erase and the other blends).
    void draw(DisplayObject& object, float alpha = 1.0f);
    // Groups several draws; the texture is uploaded once at the end.
    void drawBundled(const std::function<void()>& drawing);

private:
    RenderTexture() = default;
    bool bundling_ = false;
    bool dirty_ = false;
    void upload();
};
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace platform
