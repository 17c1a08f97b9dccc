#pragma once
#include "platform/display/DisplayObject.h"

namespace platform {

// The root of the display list: a logical 1024 x 600 stage stretched over the window on each
// axis separately. Key, activate, deactivate, close and resize events are sent to it.
class Stage : public DisplayObjectContainer {
public:
    static constexpr int STAGE_WIDTH = 1024;
    static constexpr int STAGE_HEIGHT = 600;
    int stageWidth() const { return STAGE_WIDTH; }
    int stageHeight() const { return STAGE_HEIGHT; }
    // The window's size in native pixels (the "full screen" size of the device).
    int nativeWidth() const { return nativeW_; }
    int nativeHeight() const { return nativeH_; }
    void setNativeSize(int w, int h) { nativeW_ = w; nativeH_ = h; }
    // Topmost visible, touchable object under a stage point, or null.
    DisplayObject* hitTestAt(float stageX, float stageY);

    // Something on the stage changed since the last frame was drawn (or everything must be
    // drawn again); redrawn() marks the picture on screen as current.
    bool needsRedraw() const { return needsRedraw_ || drawnGeneration_ != redrawGeneration(); }
    void redrawn() {
        needsRedraw_ = false;
        drawnGeneration_ = redrawGeneration();
    }

protected:
    void contentChanged() override { needsRedraw_ = true; }

private:
    int nativeW_ = STAGE_WIDTH, nativeH_ = STAGE_HEIGHT;
    bool needsRedraw_ = true;
    uint64_t drawnGeneration_ = 0;
};

}  // namespace platform
