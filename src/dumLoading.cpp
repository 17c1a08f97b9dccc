#include "dumLoading.h"

#include "Game.h"
#include "MainMenuScreen.h"
#include "vorn/Global.h"

void dumLoading::Start() {
    vorn::Screen::Start();
    if (_global && _global->_game) _global->_game->fadeToScreen(_global->_mainMenuScreen.get());
}
