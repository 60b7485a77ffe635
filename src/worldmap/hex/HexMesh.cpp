/*
 * Draws all cells of a block as one mesh and shares that mesh with the filter and the collider.
 * Triangulate collects vertices, colours and indices in static buffers, which it clears at the
 * start of each build, and then replaces the mesh contents.
 */
#include "worldmap/hex/HexMesh.h"

#include "platform/physics/MeshCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {

void HexMesh::Awake() {
    CreateMesh();
    _meshCollider = Handle<MeshCollider>(GetComponent<MeshCollider>());
}

void HexMesh::CreateMesh() {
    _hexMesh = std::make_shared<Mesh>();
    _hexMesh->SetName("Hex Mesh");
    if (MeshFilter* filter = GetComponent<MeshFilter>()) filter->SetSharedMesh(_hexMesh);
}

void HexMesh::Triangulate(const std::vector<Handle<HexCell>>& cells) {
    // Covers a build that runs before Awake; the collider handle is still empty then and gets no
    // mesh.
    if (!_hexMesh) CreateMesh();
    _vertices.clear();
    _triangles.clear();
    _colors.clear();
    for (const Handle<HexCell>& h : cells) {
        const HexCell* cell = h.TryGet();
        if (!cell) continue;
        // Indices count from this cell's first vertex: 0 for the first drawn cell, 6 for the
        // second. Skipped cells leave no gap.
        const int b = static_cast<int>(_vertices.size());
        const Vector3 centre = cell->transform()->localPosition();
        for (int d = 0; d < 6; ++d) {
            _vertices.push_back(centre + *HexMetrics::GetFirstSolidCorner(static_cast<HexDirection>(d)));
            _colors.push_back(cell->Color_);
        }
        // A fan from the first corner covers the hexagon without a centre vertex: (0, 1, 2), (0,
        // 2, 3), (0, 3, 4), (0, 4, 5).
        for (int t = 1; t <= 4; ++t) {
            _triangles.push_back(b);
            _triangles.push_back(b + t);
            _triangles.push_back(b + t + 1);
        }
    }
    // Clearing first keeps old triangles from pointing past a shorter vertex list.
    _hexMesh->Clear();
    _hexMesh->SetVertices(_vertices);
    _hexMesh->SetTriangles(_triangles);
    _hexMesh->SetColors(_colors);
    _hexMesh->RecalculateNormals();
    if (MeshCollider* collider = _meshCollider.TryGet()) collider->SetSharedMesh(_hexMesh);
}

namespace {
int VertexCount(const HexMesh& m) { return m.mesh() ? m.mesh()->vertexCount() : 0; }
bool WideIndices(const HexMesh& m) { return m.mesh() && m.mesh()->indexFormat() == IndexFormat::UInt32; }
}  // namespace

void HexMesh::Reflect(ClassBuilder<HexMesh>& c) {
    c.Doc("Builds the coloured mesh of a hex block and gives it to the block's mesh collider.");
    c.Property("vertexCount", &VertexCount).Doc("vertices of the current mesh (six per cell)");
    c.Property("wideIndices", &WideIndices).Doc("true when the mesh uses 32-bit indices");
    c.Method("CreateMesh", &HexMesh::CreateMesh);
}

}  // namespace tessary
