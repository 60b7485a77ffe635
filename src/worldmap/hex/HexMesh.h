#pragma once
// HexMesh: builds one coloured mesh for all cells of a block (six vertices, four triangles per cell,
// drawn at the solid corners so thin gaps separate the hexagons) and hands the same mesh to the
// mesh collider on its object, so taps can be ray-cast onto cells.
#include <memory>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class HexCell;
class MeshCollider;

class HexMesh : public Behaviour {
    TESSARY_COMPONENT(HexMesh, Behaviour)

public:
    static void Reflect(ClassBuilder<HexMesh>& c);

    void Awake() override;
    // Replaces the mesh with a new empty one named "Hex Mesh" on the object's mesh filter.
    void CreateMesh();
    // Rebuilds the mesh from the cells (null entries skipped); more than 65,535 vertices switch the
    // mesh to 32-bit indices.
    void Triangulate(const std::vector<Handle<HexCell>>& cells);

    const std::shared_ptr<Mesh>& mesh() const { return _hexMesh; }

private:
    std::shared_ptr<Mesh> _hexMesh;
    Handle<MeshCollider> _meshCollider;
    // Build buffers shared by every block: builds are synchronous and never overlap.
    static inline std::vector<Vector3> _vertices;
    static inline std::vector<int> _triangles;
    static inline std::vector<Color> _colors;
};

}  // namespace tessary
