#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace utilities {

// The Night darkness: a dark layer with a soft oval of light erased from it. It is drawn into its
// own texture at half the screen resolution and shown at twice that size, and it is redrawn only
// when the light moves or changes size.
class Spotlight : public platform::Image {
public:
    // The oval picture, at the root of the data folder.
    static constexpr const char* OVAL_IMG_CLS = "data/spotlight_oval.png";

    Spotlight(float width, float height);
    ~Spotlight() override;

    void create(float alpha = 0.7f, uint32_t color = 0x333333);
    // (x, y): the light's centre in the overlay's own coordinates at screen size; a width or height
    // above 0 sets the light's size on screen, 0 keeps it.
    void updateSpot(float x, float y, float width = 0, float height = 0);
    void dispose() override;

    // How often the buffer has been drawn.
    int redrawCount() const { return redraws_; }
    // Forgets the decoded oval, so that the next overlay reads the file again.
    static void resetForTests();

    float scrWidth = 0, scrHeight = 0;
    float mAlpha = 0.7f;
    platform::RenderTexturePtr mBuffer;
    platform::QuadPtr mOverlay;
    platform::ImagePtr mSpot;

private:
    void drawElements();
    static platform::BitmapDataPtr ovalBitmap();

    int redraws_ = 0;
};
using SpotlightPtr = std::shared_ptr<Spotlight>;

}  // namespace utilities
