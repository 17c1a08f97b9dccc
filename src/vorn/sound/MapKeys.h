#pragma once
#include <map>

#include "vorn/sound/KeyEnumerator.h"

namespace vorn {

// The keys of a Map as a view: ObjectEnumerator() starts a walk over them.
template <class K, class V, class Less>
class MapKeys {
public:
    explicit MapKeys(const std::map<K, V, Less>& map) : map_(map) {}
    KeyEnumerator<K, V, Less> ObjectEnumerator() const { return KeyEnumerator<K, V, Less>(map_); }

private:
    const std::map<K, V, Less>& map_;
};

}  // namespace vorn
