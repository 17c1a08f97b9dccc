#pragma once
#include <array>
#include <cstdint>

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

namespace platform {

// A solid rectangle. Alpha 0 still takes touches.
class Quad : public DisplayObject {
public:
    Quad(float width, float height, uint32_t color = 0xFFFFFF);
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb) { assign(color_, rgb); }
    Rect localBounds() const override { return {0, 0, w_, h_}; }
    DisplayObject* hitTest(Point local) override;
    void render(RenderSupport& support, float parentAlpha) override;
    void setSize(float w, float h);

protected:
    float w_, h_;
    uint32_t color_;
};
using QuadPtr = std::shared_ptr<Quad>;

// A textured quad. `color` multiplies the texture (0x000000 draws a silhouette).
class Image : public DisplayObject {
public:
    explicit Image(TexturePtr texture);
    ~Image() override;
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t);  // re-reads the size
    void readjustSize();
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb) { assign(color_, rgb); }
    // Texture coordinates per corner (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right), in
    // 0..1 of the texture; the size stays as it is (half pictures set the size themselves).
    void setTexCoords(int vertex, Point uv);
    Point texCoords(int vertex) const { return texCoords_[vertex]; }
    void setSize(float w, float h);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s) { smoothing_ = s; }
    // Scaled by the player's zoom (the Magic Lens frame): drawn around its transparent middle, and
    // standing at a size on screen, from a copy stretched once to that size.
    void setZoomed(bool zoomed) { zoomed_ = zoomed; }

    Rect localBounds() const override { return {0, 0, w_, h_}; }
    DisplayObject* hitTest(Point local) override;
    void render(RenderSupport& support, float parentAlpha) override;
    void dispose() override;

private:
    void watch(const TexturePtr& texture);
    TexturePtr texture_;
    TexturePtr watched_;  // the render texture whose redraws show here
    float w_ = 0, h_ = 0;
    uint32_t color_ = 0xFFFFFF;
    std::array<Point, 4> texCoords_{Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}};
    bool smoothing_ = true;
    bool zoomed_ = false;
    Point drawnSize_{-1, -1};  // on screen, when last drawn
};
using ImagePtr = std::shared_ptr<Image>;

}  // namespace platform
