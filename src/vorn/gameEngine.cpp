/*
 * Creates the shared screen state on first use; resetForTests destroys it, so pointers from
 * getInstance must not be kept across a reset.
 */
#include "vorn/gameEngine.h"

#include <memory>

namespace vorn {

struct gameEngine::Token {};

namespace {
std::unique_ptr<gameEngine>& slot() {
    static std::unique_ptr<gameEngine> instance;
    return instance;
}
}  // namespace

gameEngine* gameEngine::getInstance() {
    if (!slot()) slot() = std::make_unique<gameEngine>(Token{});
    return slot().get();
}

void gameEngine::resetForTests() { slot().reset(); }

}  // namespace vorn
