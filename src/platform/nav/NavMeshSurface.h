#pragma once
// NavMeshSurface: bakes a navigation mesh from the marked geometry (NavMeshSource) of its world
// or of its own subtree, and offers it to path queries (NavMesh.h) while it is enabled.
//
// Geometry: with useGeometry 0 (render meshes) each marked object with a MeshFilter mesh and a
// MeshRenderer gives its triangles; with 1 (physics colliders) each marked box or mesh collider
// gives its surface. Only objects on a layer in layerMask (-1: all) and active in the hierarchy
// count. BuildNavMesh replaces the current data (a failed bake keeps none and logs why);
// RemoveData drops it.
#include <memory>
#include <string>

#include "platform/nav/NavMeshData.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class NavMeshSurface : public Behaviour {
    TESSARY_COMPONENT(NavMeshSurface, Behaviour)

public:
    enum Geometry { RenderMeshes = 0, PhysicsColliders = 1 };
    enum Collect { All = 0, Children = 1 };

    int useGeometry = RenderMeshes;
    int collectObjects = All;
    int layerMask = -1;
    NavBakeSettings settings;
    bool buildOnEnable = false;

    bool BuildNavMesh();
    void RemoveData();
    bool HasData() const { return data_ != nullptr; }
    const NavMeshData* data() const { return data_.get(); }
    const std::string& lastError() const { return lastError_; }

    static void Reflect(ClassBuilder<NavMeshSurface>& c);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<NavMeshData> data_;
    std::string lastError_;
};

}  // namespace tessary
