#pragma once
// MultiKeyDictionary<K1, K2, V>: a map from a first key to an inner map from a second key to a value.
//
//   MultiKeyDictionary<int, std::string, float> d;
//   d[3]["speed"] = 1.5f;                // the inner map of 3 is created on first access
//   d.ContainsKey(4, "speed");           // false, and creates nothing
#include <map>
#include <utility>

namespace tessary {

template <class K1, class K2, class V>
class MultiKeyDictionary {
public:
    using Inner = std::map<K2, V>;

    // The inner map of k1, created empty and stored on first access (the same map every time).
    Inner& operator[](const K1& k1) { return outer_[k1]; }
    bool ContainsKey(const K1& k1, const K2& k2) const {
        auto it = outer_.find(k1);
        return it != outer_.end() && it->second.count(k2) != 0;
    }
    bool ContainsKey(const K1& k1) const { return outer_.count(k1) != 0; }
    bool Remove(const K1& k1) { return outer_.erase(k1) != 0; }
    void Clear() { outer_.clear(); }
    std::size_t Count() const { return outer_.size(); }

    auto begin() { return outer_.begin(); }
    auto end() { return outer_.end(); }
    auto begin() const { return outer_.begin(); }
    auto end() const { return outer_.end(); }

private:
    std::map<K1, Inner> outer_;
};

}  // namespace tessary
