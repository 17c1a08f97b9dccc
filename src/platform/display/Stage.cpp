/*
 * Finds the object under a stage point by undoing the stage's own transform before the usual hit
 * test.
 */
#include "platform/display/Stage.h"

namespace platform {

DisplayObject* Stage::hitTestAt(float stageX, float stageY) {
    return hitTest(transformationMatrix().inverted().transform({stageX, stageY}));
}

}  // namespace platform
