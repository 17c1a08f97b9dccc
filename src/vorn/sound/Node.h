#pragma once

namespace vorn {

// One entry of a Map, as handed out to code that walks the map.
template <class K, class V>
struct Node {
    const K& key;
    const V& value;
};

}  // namespace vorn
