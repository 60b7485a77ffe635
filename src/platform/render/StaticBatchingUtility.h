#pragma once
// StaticBatchingUtility: marks renderers as one static batch under a root (a record: nothing is
// merged, but each renderer knows its batch root).
#include <vector>

namespace tessary {

class SceneObject;

class StaticBatchingUtility {
public:
    // Every MeshRenderer with a MeshFilter mesh on the given objects joins the batch of
    // `staticBatchRoot` (null: no root, the batch id is the first object's). Returns how many joined.
    static int Combine(const std::vector<SceneObject*>& objects, SceneObject* staticBatchRoot);
    // The same for the root and all its descendants.
    static int Combine(SceneObject* root);
};

}  // namespace tessary
