#include "platform/display/Image.h"

#include "platform/display/RenderSupport.h"

namespace platform {
Quad::Quad(float width, float height, uint32_t color) : w_(width), h_(height), color_(color & 0xFFFFFF) {}

DisplayObject* Quad::hitTest(Point local) { return DisplayObject::hitTest(local); }

void Quad::render(RenderSupport& support, float parentAlpha) {
    support.drawQuad(w_, h_, color_, parentAlpha * alpha(), blendMode());
}

Image::Image(TexturePtr texture) { setTexture(std::move(texture)); }

void Image::setTexture(TexturePtr t) {
    texture_ = std::move(t);
    readjustSize();
}

void Image::readjustSize() {
    w_ = texture_ ? texture_->width() : 0;
    h_ = texture_ ? texture_->height() : 0;
}

void Image::setTexCoords(int vertex, Point uv) {
    if (vertex >= 0 && vertex < 4) texCoords_[vertex] = uv;
}

DisplayObject* Image::hitTest(Point local) { return DisplayObject::hitTest(local); }

void Image::render(RenderSupport& support, float parentAlpha) {
    if (!texture_) return;
    support.drawTexture(*texture_, w_, h_, texCoords_, color_, parentAlpha * alpha(), blendMode());
}

void Image::dispose() {
    texture_.reset();
    DisplayObject::dispose();
}

}  // namespace platform
