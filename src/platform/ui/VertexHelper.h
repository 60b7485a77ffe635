#pragma once
// VertexHelper: the mesh a graphic builds in OnPopulateMesh - UI vertices and a triangle list.
//
//   vh.Clear();
//   vh.AddVert({0, 0, 0}, color, {0, 0});  ...
//   vh.AddTriangle(0, 1, 2);
//   vh.AddUIVertexQuad(quad);   // 4 vertices, triangles (0, 1, 2) and (2, 3, 0) of the quad
//
// Buffers keep their capacity across Clear, so rebuilding a mesh of the same size allocates
// nothing. A triangle naming a vertex that does not exist is refused with an error.
#include <array>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/text/UIVertex.h"

namespace tessary {

class Mesh;

class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(const Vector3& position, const Color& color, const Vector2& uv0);
    void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
    void AddTriangle(int index0, int index1, int index2);
    // Appends the quad's vertices (in order) and its two triangles.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    // Appends vertices and indices relative to the first appended vertex.
    void AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices);
    // Appends a triangle list: every three vertices make a triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& vertices);

    // Out-of-range indices log an error and leave the vertex unchanged.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);
    // The mesh as a triangle list (three vertices per triangle).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    // Copies positions, colours, uvs and triangles into a render mesh.
    void FillMesh(Mesh& mesh) const;

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace tessary
