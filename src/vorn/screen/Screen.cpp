/*
 * Both entry points record the screen as current; overrides must call them to keep that.
 */
#include "vorn/screen/Screen.h"

#include "vorn/gameEngine.h"

namespace vorn {

void Screen::Start() { gameEngine::getInstance()->_currentScreen = this; }

void Screen::PreStart() { gameEngine::getInstance()->_currentScreen = this; }

}  // namespace vorn
