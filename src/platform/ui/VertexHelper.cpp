/*
 * Collects vertices and a triangle index list, and converts between indexed and flat triangle
 * form. The adding methods append vertices first and then route every triangle through
 * AddTriangle, which checks it against the current vertex count. Readers of the index list rely on
 * that check and do none themselves.
 */
#include "platform/ui/VertexHelper.h"

#include "platform/log/Log.h"
#include "platform/render/Mesh.h"

namespace tessary {

void VertexHelper::AddVert(const Vector3& position, const Color& color, const Vector2& uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    vertices_.push_back(v);
}

void VertexHelper::AddTriangle(int index0, int index1, int index2) {
    const int count = currentVertCount();
    // All three indices are checked before any is stored, so a refused triangle leaves nothing
    // behind and the list stays a multiple of three.
    if (index0 < 0 || index1 < 0 || index2 < 0 || index0 >= count || index1 >= count || index2 >= count) {
        Log::Error(Format("VertexHelper: triangle ({0}, {1}, {2}) names a vertex outside 0..{3}", index0,
                          index1, index2, count - 1));
        return;
    }
    indices_.push_back(index0);
    indices_.push_back(index1);
    indices_.push_back(index2);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    // Taken before the vertices go in, so it is the index of the first new one. With 8 vertices
    // present the triangles are (8, 9, 10) and (10, 11, 8).
    const int start = currentVertCount();
    for (const UIVertex& v : quad) vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices) {
    const int start = currentVertCount();
    // The vertices must be in place before AddTriangle checks against the count. The source must
    // not be this helper's own list, since insert cannot take a range from the vector it grows.
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        AddTriangle(start + indices[i], start + indices[i + 1], start + indices[i + 2]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& vertices) {
    // One or two trailing vertices are dropped: 7 vertices give two triangles.
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const int start = currentVertCount();
        vertices_.push_back(vertices[i]);
        vertices_.push_back(vertices[i + 1]);
        vertices_.push_back(vertices[i + 2]);
        AddTriangle(start, start + 1, start + 2);
    }
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
    if (index < 0 || index >= currentVertCount()) {
        Log::Error(
            Format("VertexHelper: vertex {0} does not exist ({1} vertices)", index, currentVertCount()));
        return;
    }
    vertex = vertices_[static_cast<std::size_t>(index)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
    if (index < 0 || index >= currentVertCount()) {
        Log::Error(
            Format("VertexHelper: vertex {0} does not exist ({1} vertices)", index, currentVertCount()));
        return;
    }
    vertices_[static_cast<std::size_t>(index)] = vertex;
}

// Replaces the stream's contents and repeats shared vertices: a quad of 4 vertices and 6 indices
// yields 6 entries.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_) stream.push_back(vertices_[static_cast<std::size_t>(i)]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    positions.reserve(vertices_.size());
    colors.reserve(vertices_.size());
    uvs.reserve(vertices_.size());
    for (const UIVertex& v : vertices_) {
        positions.push_back(v.position);
        colors.push_back(v.color);
        uvs.push_back(v.uv0);
    }
    // Clearing first removes the previous contents; triangles are set last, once the vertices they
    // name exist. The local arrays are moved, while the helper keeps its own indices.
    mesh.Clear();
    mesh.SetVertices(std::move(positions));
    mesh.SetColors(std::move(colors));
    mesh.SetUVs(std::move(uvs));
    mesh.SetTriangles(indices_);
}

}  // namespace tessary
