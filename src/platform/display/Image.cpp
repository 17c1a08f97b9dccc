/*
 * Draws solid and textured rectangles through RenderSupport, multiplying their own alpha into the
 * parent's. Setters ask for a redraw only when a value really changes. An image also registers
 * itself as a viewer of the render texture behind its picture, and that registration has to follow
 * each texture change and end before the image does.
 */
#include "platform/display/Image.h"

#include "platform/display/RenderSupport.h"

namespace platform {
Quad::Quad(float width, float height, uint32_t color) : w_(width), h_(height), color_(color & 0xFFFFFF) {}

DisplayObject* Quad::hitTest(Point local) { return DisplayObject::hitTest(local); }

void Quad::setSize(float w, float h) {
    if (w == w_ && h == h_) return;
    w_ = w;
    h_ = h;
    setNeedsRedraw();
}

void Quad::render(RenderSupport& support, float parentAlpha) {
    support.drawQuad(w_, h_, color_, parentAlpha * alpha(), blendMode());
}

Image::Image(TexturePtr texture) { setTexture(std::move(texture)); }

// The watched texture was given a plain pointer to this image, so it must be told to forget it.
Image::~Image() { watch(nullptr); }

// Only render textures change their pixels after they are made; an image showing one is told.
void Image::watch(const TexturePtr& texture) {
    TexturePtr root = texture ? texture->root() : nullptr;
    if (root && !dynamic_cast<RenderTexture*>(root.get())) root.reset();
    if (root == watched_) return;
    if (watched_) watched_->removeViewer(this);
    watched_ = std::move(root);
    if (watched_) watched_->addViewer(this);
}

void Image::setTexture(TexturePtr t) {
    // Setting the same texture again still undoes an earlier setSize().
    if (t == texture_) return readjustSize();
    texture_ = std::move(t);
    watch(texture_);
    readjustSize();
    setNeedsRedraw();
}

void Image::readjustSize() { setSize(texture_ ? texture_->width() : 0, texture_ ? texture_->height() : 0); }

void Image::setSize(float w, float h) {
    if (w == w_ && h == h_) return;
    w_ = w;
    h_ = h;
    setNeedsRedraw();
}

void Image::setTexCoords(int vertex, Point uv) {
    if (vertex < 0 || vertex >= 4 || (texCoords_[vertex].x == uv.x && texCoords_[vertex].y == uv.y)) return;
    texCoords_[vertex] = uv;
    setNeedsRedraw();
}

DisplayObject* Image::hitTest(Point local) { return DisplayObject::hitTest(local); }

void Image::render(RenderSupport& support, float parentAlpha) {
    if (!texture_) return;
    if (!zoomed_) return support.drawTexture(*texture_, w_, h_, texCoords_, color_, parentAlpha * alpha(), blendMode());
    const Matrix& m = support.matrix();
    // Only the matrix diagonal counts: a width of 200 under a scale of 1.5 is 300 on screen. A
    // move alone therefore does not count as a resize.
    const Point size{w_ * m.a, h_ * m.d};
    const bool resized = size.x != drawnSize_.x || size.y != drawnSize_.y;
    drawnSize_ = size;
    // Drawn in pieces while it is resized, it is drawn whole once it stands, though nothing else
    // may change then.
    if (resized) setNeedsRedraw();
    support.drawZoomedTexture(*texture_, w_, h_, texCoords_, color_, parentAlpha * alpha(), blendMode(), resized);
}

void Image::dispose() {
    watch(nullptr);
    texture_.reset();
    DisplayObject::dispose();
}

}  // namespace platform
