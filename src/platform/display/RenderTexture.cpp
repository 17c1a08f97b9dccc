/*
 * Creates and redraws textures whose pixels live in a bitmap in memory. Drawing and clearing
 * change that bitmap at once and then go through upload(), which marks the data dirty, drops the
 * copies derived from the old pixels and reports the change. Inside drawBundled() that last step
 * is put off until the outermost bundle ends.
 */
#include <cmath>

#include "platform/display/CpuRenderSupport.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureData.h"

namespace platform {

// Render textures draw on the CPU: the software renderer knows no erase blend, and tests need
// the same pixels everywhere. The GPU copy is refreshed once per batch.
std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, float scale) {
    std::shared_ptr<RenderTexture> t(new RenderTexture());
    t->scale_ = scale > 0 ? scale : 1.0f;
    // Sizes round up and are at least 1, so a width of 33 at scale 1.5 gives 49.5 and thus 50
    // pixels.
    int pw = std::max(1, static_cast<int>(std::ceil(width * t->scale_)));
    int ph = std::max(1, static_cast<int>(std::ceil(height * t->scale_)));
    t->bitmap_ = std::make_shared<BitmapData>(pw, ph, 0);
    t->region_ = {0, 0, static_cast<float>(pw), static_cast<float>(ph)};
    t->data_ = std::make_shared<TextureData>(t->bitmap_, true);
    t->data_->willChangeInPlace();
    return t;
}

void RenderTexture::clear(uint32_t argb) {
    if (!bitmap_) return;
    std::fill(bitmap_->pixels().begin(), bitmap_->pixels().end(), argb);
    upload();
}

void RenderTexture::draw(DisplayObject& object, float alpha) {
    if (!bitmap_ || !object.visible()) return;
    CpuRenderSupport support(*bitmap_);
    Matrix base;
    base.a = base.d = scale_;
    // Only the object's own transformation applies, not its parents', with the texture's scale
    // outside it.
    support.resetMatrix(base * object.transformationMatrix());
    object.render(support, alpha);
    upload();
}

void RenderTexture::drawBundled(const std::function<void()>& drawing) {
    // A nested bundle finds the flag already set and leaves the upload to the outer one.
    bool outer = !bundling_;
    bundling_ = true;
    if (drawing) drawing();
    if (outer) {
        bundling_ = false;
        if (dirty_) upload();
    }
}

void RenderTexture::upload() {
    if (bundling_) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    if (data_) data_->markDirty();
    invertedStrong_.reset();
    tinted_.reset();
    mirrored_.reset();
    pixelsChanged();
}

}  // namespace platform
