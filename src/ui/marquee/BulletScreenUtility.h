#pragma once
// Helpers of the bullet screen: a weighted random choice and destroying a node's children.
#include <utility>
#include <vector>

#include "platform/random/Random.h"

namespace tessary {

class SceneObject;
template <class T>
class ClassBuilder;

class BulletScreenUtility {
public:
    static void Reflect(ClassBuilder<BulletScreenUtility>& c);

    // Index of the entry whose interval [running sum, running sum + weight) holds r, r uniform in
    // [0, S] with S the sum of the weights; the last entry also takes its upper end, so with all
    // weights 0 the last entry is chosen. Negative weights count as 0. -1 for no entries.
    static int RandomIndexByWeight(const std::vector<float>& weights, Random& random = Random::Default());

    template <class K>
    static const K* RandomObjectByWeight(const std::vector<std::pair<K, float>>& entries,
                                         Random& random = Random::Default()) {
        std::vector<float> weights;
        weights.reserve(entries.size());
        for (const auto& entry : entries) weights.push_back(entry.second);
        const int index = RandomIndexByWeight(weights, random);
        return index < 0 ? nullptr : &entries[static_cast<std::size_t>(index)].first;
    }

    // Destroys the object's children, last first.
    static void DestroyAllChildren(SceneObject* obj);
};

}  // namespace tessary
