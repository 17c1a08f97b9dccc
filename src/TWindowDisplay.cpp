#include "TWindowDisplay.h"

#include "TNonStateButton.h"
#include "vorn/Global.h"

TWindowDisplay::TWindowDisplay() { _global = vorn::Global::getInstance(); }

TWindowDisplay::~TWindowDisplay() = default;

void TWindowDisplay::loadAssets() {
    _blackScreen = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    _blackScreen->setAlpha(0.8f);
    _blackScreen->setVisible(false);
    if (_global->_gameS) _global->_gameS->addChild(_blackScreen);
    _global->windowLoaded = true;
}

void TWindowDisplay::showWindow(unsigned int state) {
    activeState = state;
    if (_blackScreen) _blackScreen->setVisible(true);
}

void TWindowDisplay::hideAllWindow(int sceneId) {
    if (_blackScreen) _blackScreen->setVisible(false);
}

void TWindowDisplay::initializeWindow(int sceneId) {
    if (_blackScreen && _global->_gameS) {
        _global->_gameS->addChild(_blackScreen);
        _blackScreen->setVisible(false);
    }
}

void TWindowDisplay::Kill(int sceneId) {}

void TWindowDisplay::reloadText() {}
