#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace utilities {

// The Night darkness: a dark layer with a soft oval of light erased from it. The overlay keeps
// the light's place and size at half the screen resolution (it is shown at twice its size), but
// draws at full resolution: the dark layer as plain bands around the light, and the light as a
// picture of its own size on screen. Moving the light only places that picture again; a new
// size makes a new one, and the pictures of the sizes used last are kept for the next level.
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
    // As updateSpot, while a zoom moves the light's size every frame: a size not kept draws the
    // last picture stretched, and its exact picture is made off the main thread and shown once
    // made (a few frames after the zoom stops, at the latest).
    void zoomSpot(float x, float y, float width, float height);
    void render(platform::RenderSupport& support, float parentAlpha) override;
    void dispose() override;

    // Makes, off the main thread, the pictures an overlay of this darkness asks for first: the
    // oval at its own size (create) and a light of the given size on screen, so that the level
    // that builds the overlay a moment later finds them made. Those kept already are not made.
    static void prepare(float alpha, uint32_t color, int lightWidth, int lightHeight);

    // How often the light's picture has been made.
    int redrawCount() const { return redraws_; }
    // How many light pictures the frame loop's thread had to make itself (none were ready).
    static int picturesMadeHere();
    // Forgets the decoded oval and the kept pictures, so that the next overlay starts afresh.
    static void resetForTests();

    float scrWidth = 0, scrHeight = 0;
    float mAlpha = 0.7f;
    // The light's picture at its size on screen: the dark layer with the oval erased.
    platform::TexturePtr mBuffer;
    // The dark layer: its colour, over the overlay's size (half resolution).
    platform::QuadPtr mOverlay;
    // The oval, centred on the light; its place and size are the light's at half resolution.
    platform::ImagePtr mSpot;

private:
    void drawElements(bool zooming = false);
    // The light's size on screen, in whole pixels.
    int lightWidth() const;
    int lightHeight() const;
    void showPicture(const platform::TexturePtr& picture);
    static platform::BitmapDataPtr ovalBitmap();
    // The picture being made for the zoom's size, taken when made (or at once, `now`); true
    // while one is still being made.
    bool takeZoomedPicture(bool now);

    struct Making;
    std::shared_ptr<Making> making_;
    int redraws_ = 0;
};
using SpotlightPtr = std::shared_ptr<Spotlight>;

}  // namespace utilities
