#pragma once
#include <memory>

namespace platform {

class Filter {
public:
    virtual ~Filter() = default;
};

// Only the invert matrix is used by the game; an image with this filter draws the inverted copy
// of its texture.
class ColorMatrixFilter : public Filter {
public:
    void invert() { inverted_ = true; }
    void reset() { inverted_ = false; }
    bool isInverted() const { return inverted_; }

private:
    bool inverted_ = false;
};
using ColorMatrixFilterPtr = std::shared_ptr<ColorMatrixFilter>;

}  // namespace platform
