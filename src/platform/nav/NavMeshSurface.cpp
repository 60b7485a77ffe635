/*
 * Walks scene objects, gathers the world-space triangles of those marked for navigation and bakes
 * them into one mesh that the component owns. BuildNavMesh picks the starting objects, CollectInto
 * recurses from them and appends to one shared BakeInput, and NavMeshData::Bake turns the result
 * into data_ or an error text. Enabling adds the surface to NavMesh and may bake; disabling takes
 * it out again but keeps the data.
 */
#include "platform/nav/NavMeshSurface.h"

#include <vector>

#include "platform/log/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// Filled in step over one bake: three indices and one area per triangle, so areas.size() must
// equal indices.size() / 3 after each object.
struct BakeInput {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<std::uint8_t> areas;
};

void AppendMesh(const Mesh& mesh, const Matrix4x4& m, BakeInput& g) {
    const int base = static_cast<int>(g.vertices.size());
    for (const Vector3& v : mesh.vertices()) g.vertices.push_back(m.MultiplyPoint3x4(v));
    // The determinant of the upper 3x3 part is negative when the transform mirrors. With scale
    // (-1, 1, 1) it is -1, and triangle 0, 1, 2 is stored as 0, 2, 1, so its facing survives the
    // mirroring.
    const float det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                      m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                      m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    const int n = mesh.vertexCount();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int> tris = mesh.GetTriangles(s);
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            // Indices count from this mesh's own first vertex, so they are checked before base is
            // added; one bad index drops the whole triangle.
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            g.indices.push_back(base + a);
            g.indices.push_back(base + (det < 0 ? c : b));  // a mirror flips the winding back
            g.indices.push_back(base + (det < 0 ? b : c));
        }
    }
}

void CollectInto(const SceneObject& go, const NavMeshSurface& surface, BakeInput& g) {
    if (!go.activeInHierarchy()) return;
    // Masking the layer with 31 keeps the shift within the int; mask 5 accepts layers 0 and 2. A
    // refused layer leaves out just this object, while the inactive test above ends the walk for
    // the whole subtree.
    const bool layerOk = surface.layerMask == -1 || ((surface.layerMask >> (go.layer() & 31)) & 1) != 0;
    const NavMeshSource* source = layerOk ? go.transform()->GetComponentInParent<NavMeshSource>() : nullptr;
    // When the source found is disabled, the object is left out and no other source is looked for.
    if (source && source->isActiveAndEnabled()) {
        if (surface.useGeometry == NavMeshSurface::RenderMeshes) {
            const auto* filter = go.GetComponent<MeshFilter>();
            const auto* renderer = go.GetComponent<MeshRenderer>();
            if (filter && filter->sharedMesh() && renderer && renderer->enabled())
                AppendMesh(*filter->sharedMesh(), go.transform()->localToWorldMatrix(), g);
        } else {
            for (const Collider* c : go.GetComponents<Collider>())
                if (c->isActiveAndEnabled()) c->AppendWorldTriangles(g.vertices, g.indices);
        }
        // Only the triangles just appended get this area, since resize leaves existing entries
        // alone: with 12 areas stored and 14 triangles now, entries 12 and 13 are filled.
        g.areas.resize(g.indices.size() / 3, static_cast<std::uint8_t>(source->area()));
    }
    const Transform* t = go.transform();
    for (int i = 0; i < t->childCount(); ++i) CollectInto(*t->GetChild(i)->sceneObject(), surface, g);
}

}  // namespace

void NavMeshSurface::OnEnable() {
    NavMesh::AddSurface(this);
    if (buildOnEnable && !data_) BuildNavMesh();
}

void NavMeshSurface::OnDisable() { NavMesh::RemoveSurface(this); }

bool NavMeshSurface::BuildNavMesh() {
    // The old mesh goes first, so a failed bake leaves no data, and pointers taken earlier from
    // data() dangle from here on.
    data_.reset();
    BakeInput g;
    if (collectObjects == Children) {
        CollectInto(*sceneObject(), *this, g);
    } else {
        for (SceneObject* root : world()->rootObjects()) CollectInto(*root, *this, g);
    }
    lastError_.clear();
    data_ = NavMeshData::Bake(g.vertices, g.indices, g.areas, settings, lastError_);
    if (!data_) Log::Error(Format("NavMeshSurface '{0}': bake failed: {1}", name(), lastError_));
    return data_ != nullptr;
}

void NavMeshSurface::RemoveData() { data_.reset(); }

void NavMeshSurface::Reflect(ClassBuilder<NavMeshSurface>& c) {
    c.Doc("Bakes a navigation mesh from the marked geometry of its world or subtree.");
    c.Field("useGeometry", &NavMeshSurface::useGeometry).Doc("0 render meshes, 1 physics colliders");
    c.Field("collectObjects", &NavMeshSurface::collectObjects).Doc("0 the whole world, 1 this object's subtree");
    c.Field("layerMask", &NavMeshSurface::layerMask).Doc("layers whose objects count; -1 all");
    c.Field("buildOnEnable", &NavMeshSurface::buildOnEnable);
    // The settings sit in a nested struct, hence the accessor lambdas. They only store the value,
    // which takes effect at the next BuildNavMesh.
    c.Property(
         "agentRadius", +[](const NavMeshSurface& s) { return s.settings.agentRadius; },
         +[](NavMeshSurface& s, float v) { s.settings.agentRadius = v; })
        .Usage(kUsageDefault);
    c.Property(
         "agentHeight", +[](const NavMeshSurface& s) { return s.settings.agentHeight; },
         +[](NavMeshSurface& s, float v) { s.settings.agentHeight = v; })
        .Usage(kUsageDefault);
    c.Property(
         "agentClimb", +[](const NavMeshSurface& s) { return s.settings.agentClimb; },
         +[](NavMeshSurface& s, float v) { s.settings.agentClimb = v; })
        .Usage(kUsageDefault);
    c.Property(
         "agentSlope", +[](const NavMeshSurface& s) { return s.settings.agentSlope; },
         +[](NavMeshSurface& s, float v) { s.settings.agentSlope = v; })
        .Usage(kUsageDefault)
        .Doc("degrees");
    c.Property(
         "voxelSize", +[](const NavMeshSurface& s) { return s.settings.voxelSize; },
         +[](NavMeshSurface& s, float v) { s.settings.voxelSize = v; })
        .Usage(kUsageDefault)
        .Doc("0: a third of the radius");
    c.Method("BuildNavMesh", &NavMeshSurface::BuildNavMesh).Doc("bakes again, replacing the current data");
    c.Method("RemoveData", &NavMeshSurface::RemoveData);
    c.Property("hasData", &NavMeshSurface::HasData);
    c.Property("lastError", &NavMeshSurface::lastError);
}

}  // namespace tessary
