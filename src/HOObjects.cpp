/*
 * Wraps a picture in a display container placed by its centre, so that scaling and turning the
 * container keep the picture in place. The constructor also mirrors scene pictures in mirror mode,
 * and Kill takes the picture and path apart.
 */
#include "HOObjects.h"

#include "TGlobalClass.h"

HOObjects::HOObjects(platform::TexturePtr texture, const std::string& name, unsigned int type, int idx, double x,
                     double y, platform::PixelHitAreaPtr hitArea)
    : itemName(name), itemIdx(idx), itemType(type) {
    display = std::make_shared<platform::Sprite>();
    // Normal items are listed or not; which way they are hit is set once the list is drawn.
    const bool noHitArea = type == AS_HO_ITEM || type == AS_BG2;
    image = std::make_shared<PixelPerfectObject>(std::move(texture), noHitArea ? nullptr : hitArea);
    if (type == AS_BG2) image->setTouchable(false);
    (void)AS_BG;

    const float w = image->width();
    const float h = image->height();
    if (TGlobalClass::gameMode == ConstClass::MIRROR_MODE && x != -200) {
        // A scale of -1 draws to the left of the image's own x, so moving it by w brings it back
        // to 0 to w. The given x then serves as the right edge: with x 300 and w 40 the picture
        // covers 260 to 300 and its centre is at 280.
        image->setScaleX(-1);
        image->setX(w);
        x -= w;
    }
    display->addChild(image);
    display->setPivotX(w / 2);
    display->setPivotY(h / 2);
    display->setPosition(static_cast<float>(x + w / 2), static_cast<float>(y + h / 2));
    display->setName(std::to_string(idx));
    path = std::make_shared<BezierPath>();
}

HOObjects::~HOObjects() {
    if (path) path->kill();
}

// Clearing each pointer after its release makes a second call harmless and turns a later
// setTexture into a no-op.
void HOObjects::Kill() {
    if (image) {
        image->removeFromParent(true);
        image.reset();
    }
    if (path) {
        path->kill();
        path->removeFromParent(true);
        path.reset();
    }
}

void HOObjects::setTexture(platform::TexturePtr texture) {
    if (image) {
        image->setTexture(std::move(texture));
        image->readjustSize();
    }
}
