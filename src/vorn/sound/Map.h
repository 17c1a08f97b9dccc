#pragma once
#include <functional>
#include <map>

#include "vorn/sound/MapKeys.h"
#include "vorn/sound/Node.h"

namespace vorn {

// An ordered map whose key order is given by a compare function (negative, 0 or positive).
template <class K, class V>
class Map {
public:
    using CompareFn = int (*)(const K&, const K&);
    struct Less {
        CompareFn compare;
        bool operator()(const K& a, const K& b) const { return compare(a, b) < 0; }
    };

    explicit Map(CompareFn compare) : compare_(compare), map_(Less{compare}) {}
    virtual ~Map() = default;

    int Compare(const K& a, const K& b) const { return compare_(a, b); }

    // Replaces the value of an equal key (false) or inserts a new entry (true).
    bool Set(const K& key, V value) {
        auto [it, inserted] = map_.insert_or_assign(key, std::move(value));
        return inserted;
    }
    // The value of an equal key, or a default (null) value.
    V Get(const K& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? V{} : it->second;
    }
    bool Contains(const K& key) const { return map_.count(key) != 0; }
    int Count() const { return static_cast<int>(map_.size()); }
    bool IsEmpty() const { return map_.empty(); }
    MapKeys<K, V, Less> Keys() const { return MapKeys<K, V, Less>(map_); }

    template <class F>
    void forEach(F&& fn) const {
        for (const auto& [k, v] : map_) fn(Node<K, V>{k, v});
    }

private:
    CompareFn compare_;
    std::map<K, V, Less> map_;
};

}  // namespace vorn
