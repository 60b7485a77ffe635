/*
 * Gives the mesh renderers of a group of objects one shared batch root id. The overload taking a
 * single root collects its hierarchy and passes the list to the other one, which does the
 * filtering and counting.
 */
#include "platform/render/StaticBatchingUtility.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

int StaticBatchingUtility::Combine(const std::vector<SceneObject*>& objects, SceneObject* staticBatchRoot) {
    ObjectId root = staticBatchRoot ? staticBatchRoot->objectId() : ObjectId{};
    int joined = 0;
    for (SceneObject* object : objects) {
        if (!object || object->IsDestroyed()) continue;
        auto* renderer = object->GetComponent<MeshRenderer>();
        auto* filter = object->GetComponent<MeshFilter>();
        if (!renderer || !filter || !filter->sharedMesh()) continue;
        // Without a given root, the id comes from the first object that passes the checks above,
        // so skipped objects cannot supply it.
        if (root.IsNull()) root = object->objectId();
        renderer->SetStaticBatchRoot(root);
        ++joined;
    }
    return joined;
}

int StaticBatchingUtility::Combine(SceneObject* root) {
    if (!root) return 0;
    std::vector<SceneObject*> objects;
    std::vector<Transform*> stack{root->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        objects.push_back(t->sceneObject());
        // Pushing the children last to first makes them pop in sibling order.
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
    return Combine(objects, root);
}

}  // namespace tessary
