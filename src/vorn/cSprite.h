#pragma once
#include <memory>

#include "platform/display/Image.h"

namespace vorn {

// An image with the tag fields the screens use to tell their widgets apart.
class cSprite : public platform::Image {
public:
    explicit cSprite(platform::TexturePtr texture) : platform::Image(std::move(texture)) {}

    bool aktif = false;
    bool selected = false;
    int idx = 0;
};
using cSpritePtr = std::shared_ptr<cSprite>;

}  // namespace vorn

using vorn::cSprite;
using vorn::cSpritePtr;
