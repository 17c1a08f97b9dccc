#pragma once
#include <memory>

#include "platform/display/DisplayObject.h"

namespace platform {

class Filter {
public:
    virtual ~Filter() = default;
};

// Only the invert matrix is used by the game; an image with this filter draws the inverted copy
// of its texture.
class ColorMatrixFilter : public Filter {
public:
    // One filter may be shared by many objects, so a change draws everything again.
    void invert() { set(true); }
    void reset() { set(false); }
    bool isInverted() const { return inverted_; }

private:
    void set(bool inverted) {
        if (inverted == inverted_) return;
        inverted_ = inverted;
        DisplayObject::setAllNeedRedraw();
    }
    bool inverted_ = false;
};
using ColorMatrixFilterPtr = std::shared_ptr<ColorMatrixFilter>;

}  // namespace platform
