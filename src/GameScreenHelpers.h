/*
 * Gives the screen's source files short routes to shared text, sound and window services. Sound
 * and window requests do nothing while their target is absent, so callers need no check; code
 * using the pointers from sounds() or dialogs() directly must test them.
 */
#pragma once

// Helpers shared by the files of GameScreen.

#include <string>

#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "platform/assets/AssetManager.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

namespace GameScreenHelpers {

inline constexpr int SCENE_COUNT = 15;

inline std::string text(const std::string& key) { return TGlobalClass::getText(key); }

inline vorn::SoundAsset* sounds() { return vorn::Global::getInstance()->_soundAsset.get(); }

inline void playSFX(const std::string& name) {
    if (auto* s = sounds()) s->playSFX(name);
}

inline TWindowDisplay* dialogs() { return TGlobalClass::_windowDisplay.get(); }

inline void showWindow(unsigned int state) {
    if (auto* wd = dialogs()) wd->showWindow(state);
}

inline std::string stemOf(const std::string& file) { return platform::AssetManager::stemOf(file); }

}  // namespace GameScreenHelpers
