#pragma once

// Helpers shared by the files of HOClass.

#include <algorithm>
#include <string>
#include <vector>

#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "vorn/Global.h"

namespace HOClassHelpers {

inline bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

inline void replaceFirst(std::string& s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
}

inline platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

// The count a group entry starts with ("3 Keys" -> 3); 0 when it names a single item.
inline int leadingCount(const std::string& text) {
    const auto blank = text.find(' ');
    if (blank == std::string::npos) return 0;
    try {
        std::size_t used = 0;
        const int n = std::stoi(text.substr(0, blank), &used);
        return used == blank ? n : 0;
    } catch (...) {
        return 0;
    }
}

inline int backdropIndex() {
    auto* layer = gameLayer();
    auto& wd = TGlobalClass::_windowDisplay;
    if (!layer || !wd || !wd->_blackScreen) return -1;
    return layer->getChildIndex(wd->_blackScreen.get());
}

// Puts `obj` (a child of the game layer) one below the backdrop's index, as flights and bursts go.
inline void underBackdrop(platform::DisplayObject* obj) {
    auto* layer = gameLayer();
    if (!layer || layer->getChildIndex(obj) < 0) return;
    const int b = backdropIndex();
    if (b < 0) return;
    layer->setChildIndex(obj, std::max(0, b - 1));
}

}  // namespace HOClassHelpers
