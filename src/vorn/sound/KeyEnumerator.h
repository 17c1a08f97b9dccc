#pragma once
#include <map>

namespace vorn {

// Walks the keys of a Map in key order: while (e.HasNext()) use(e.NextObject());
template <class K, class V, class Less>
class KeyEnumerator {
public:
    using Inner = std::map<K, V, Less>;
    explicit KeyEnumerator(const Inner& map) : it_(map.begin()), end_(map.end()) {}
    bool HasNext() const { return it_ != end_; }
    const K& NextObject() { return (it_++)->first; }

private:
    typename Inner::const_iterator it_, end_;
};

}  // namespace vorn
