#pragma once
// Mesh: vertex streams and triangle lists per sub-mesh, as plain data (nothing is uploaded).
//
// Streams other than vertices (normals, colors, uv, uv2, tangents) are either empty or exactly
// vertexCount long; a stream of another length logs an error and is not set. Triangle lists hold
// three indices per triangle, each below vertexCount; a bad list logs an error and is not set.
// indexFormat is 16-bit until the mesh has more than 65535 vertices, when it switches to 32-bit by
// itself; it can also be set (16-bit is refused while the vertices need 32).
// A new vertex count resizes the other non-empty streams (new entries zero); fewer vertices than the
// triangles reference logs an error and clears the triangles.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace tessary {

enum class IndexFormat { UInt16 = 0, UInt32 = 1 };

class Mesh;

// One part of Mesh::CombineMeshes: a mesh, its sub-mesh and the matrix that places it.
struct CombineInstance {
    const Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4 transform = Matrix4x4::identity();
};

class Mesh {
public:
    static constexpr std::size_t kMax16BitVertices = 65535;

    Mesh() = default;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<Vector3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<Vector3> vertices);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& normals() const { return normals_; }
    bool SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector4>& tangents() const { return tangents_; }
    bool SetTangents(std::vector<Vector4> tangents);
    const std::vector<Color>& colors() const { return colors_; }
    bool SetColors(std::vector<Color> colors);
    const std::vector<Vector2>& uv() const { return uv_; }
    bool SetUVs(std::vector<Vector2> uv);
    const std::vector<Vector2>& uv2() const { return uv2_; }
    bool SetUV2s(std::vector<Vector2> uv2);

    // All sub-meshes' indices, in sub-mesh order.
    std::vector<int> triangles() const;
    // Replaces everything with one sub-mesh.
    bool SetTriangles(std::vector<int> triangles);
    bool SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds = true);
    // Empty (and an error) for a sub-mesh index out of range.
    std::vector<int> GetTriangles(int subMesh) const;
    // The same without a copy (an empty list for a sub-mesh index out of range, without an error):
    // for code that reads the indices every frame.
    const std::vector<int>& SubMeshIndices(int subMesh) const {
        static const std::vector<int> kNone;
        return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[static_cast<std::size_t>(subMesh)] : kNone;
    }
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Grows with empty sub-meshes or drops the last ones (0 drops all); negative counts log an error.
    void SetSubMeshCount(int count);

    IndexFormat indexFormat() const { return indexFormat_; }
    bool SetIndexFormat(IndexFormat format);

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
    // The box of the vertices (a zero box at the origin without vertices).
    void RecalculateBounds();
    // Per vertex, the normalised sum of the area-weighted normals of its triangles (left-handed
    // winding: clockwise seen from the front gives a normal towards the viewer).
    void RecalculateNormals();
    // Drops every stream and triangle; keepVertexLayout is accepted for the engine API's sake.
    void Clear(bool keepVertexLayout = true);

    // Appends the instances' vertices (transformed) and triangles; mergeSubMeshes puts every
    // triangle into one sub-mesh, else each instance becomes a sub-mesh. useMatrices = false
    // keeps the vertices as they are.
    void CombineMeshes(const std::vector<CombineInstance>& instances, bool mergeSubMeshes = true,
                       bool useMatrices = true);

    // Records only: dynamic hint, readable flag and uploads.
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }
    bool isReadable() const { return readable_; }
    void UploadMeshData(bool markNoLongerReadable);
    int uploadCount() const { return uploadCount_; }

private:
    template <class T>
    bool SetStream(std::vector<T>& stream, std::vector<T> values, const char* what);
    bool ValidTriangles(const std::vector<int>& triangles) const;
    void UpdateIndexFormat();

    std::string name_;
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<Vector2> uv2_;
    std::vector<std::vector<int>> subMeshes_{1};
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    bool dynamic_ = false;
    bool readable_ = true;
    int uploadCount_ = 0;
};

}  // namespace tessary
