#include "dumLoading.h"

#include "Game.h"
#include "MainMenuScreen.h"
#include "vorn/Global.h"

void dumLoading::Start() {
    vorn::Screen::Start();
    if (!_global || !_global->_game) return;
    // The title screen's files decode while the fade runs.
    if (_global->_mainMenuScreen) _global->_mainMenuScreen->decodeAhead();
    _global->_game->fadeToScreen(_global->_mainMenuScreen.get());
}
