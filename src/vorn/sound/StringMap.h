#pragma once
#include <string>

#include "vorn/sound/Map.h"

namespace vorn {

// Key order by UTF-16 code units, then by length: a key sorts after every key it starts with.
int compareStringKeys(const std::string& a, const std::string& b);

template <class V>
class StringMap : public Map<std::string, V> {
public:
    StringMap() : Map<std::string, V>(&compareStringKeys) {}
};

}  // namespace vorn
