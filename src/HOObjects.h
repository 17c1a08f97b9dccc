#pragma once
#include <memory>
#include <string>

#include "CubicHermiteInteropolation/BezierPath.h"
#include "PixelPerfectObject.h"
#include "platform/display/DisplayObject.h"

// A scene item, or a list copy of one in the find list: its picture in a display container
// whose pivot is its centre and whose name is the item index.
class HOObjects {
public:
    // (x, y) is the picture's top-left corner; x = -200 marks a list copy built off the scene.
    HOObjects(platform::TexturePtr texture, const std::string& name, unsigned int type, int idx, double x, double y,
              platform::PixelHitAreaPtr hitArea);
    ~HOObjects();
    HOObjects(const HOObjects&) = delete;
    HOObjects& operator=(const HOObjects&) = delete;

    // Releases the picture and the path (the display container is the round's).
    void Kill();
    void setTexture(platform::TexturePtr texture);

    std::shared_ptr<platform::Sprite> display;
    PixelPerfectObjectPtr image;
    std::string itemName;
    int itemIdx = 0;
    unsigned int itemType = 0;
    bool listed = false;
    bool found = false;
    bool onTween = false;
    bool isCoin = false;
    bool isLogo = false;
    bool displayed = false;
    bool itemIsFound = false;
    int placeNumber = 0;
    BezierPathPtr path;
    bool isMultiple = false;

private:
    static constexpr unsigned int AS_HO_ITEM = 1;
    static constexpr unsigned int AS_BG = 2;
    static constexpr unsigned int AS_BG2 = 7;
};
using HOObjectsPtr = std::shared_ptr<HOObjects>;
