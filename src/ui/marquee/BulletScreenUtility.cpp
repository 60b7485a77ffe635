/*
 * Draws an index by weight in one pass over running sums, and empties a node by destroying its
 * direct children.
 */
#include "ui/marquee/BulletScreenUtility.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

int BulletScreenUtility::RandomIndexByWeight(const std::vector<float>& weights, Random& random) {
    if (weights.empty()) return -1;
    float sum = 0.0f;
    for (const float w : weights) sum += w > 0.0f ? w : 0.0f;
    const float r = random.Range(0.0f, sum);
    float start = 0.0f;
    const int last = static_cast<int>(weights.size()) - 1;
    // Weights {2, -1, 3} sum to 5: r = 2 misses [0, 2), misses the empty interval at 2 and falls
    // through to the last index, 2.
    for (int i = 0; i < last; ++i) {
        const float w = weights[static_cast<std::size_t>(i)] > 0.0f ? weights[static_cast<std::size_t>(i)] : 0.0f;
        if (r >= start && r < start + w) return i;
        start += w;
    }
    return last;
}

void BulletScreenUtility::DestroyAllChildren(SceneObject* obj) {
    if (!obj) return;
    Transform* t = obj->transform();
    // Counting down keeps the remaining indices valid even if a child leaves the list at once.
    for (int i = t->childCount() - 1; i >= 0; --i) Destroy(t->GetChild(i)->sceneObject());
}

}  // namespace tessary
