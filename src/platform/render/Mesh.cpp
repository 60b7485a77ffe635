/*
 * Holds mesh data on the CPU: vertices, optional per-vertex streams and one index list per
 * sub-mesh. Vertices must be set first, because streams are checked against their count and
 * triangle indices against their range. An optional stream is either empty, meaning absent, or as
 * long as the vertex list, and changing the vertex count resizes or clears dependent data to keep
 * this true. Failed setters log an error and leave the old data in place. Bounds are derived from
 * the vertices, not from the triangles.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {

// Shared by the setters of all optional streams. An empty array is accepted at any vertex count
// and removes the stream, while any other size must match exactly: with 4 vertices, 0 or 4 values
// pass and 3 fail.
template <class T>
bool Mesh::SetStream(std::vector<T>& stream, std::vector<T> values, const char* what) {
    if (!values.empty() && values.size() != vertices_.size()) {
        Log::Error(
            Format("Mesh.{0} is out of bounds. The supplied array needs to be the same size as the "
                   "Mesh.vertices array.",
                   what));
        return false;
    }
    stream = std::move(values);
    return true;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    // Must be read before the move below, which overwrites the old count.
    const bool sizeChanged = vertices.size() != vertices_.size();
    vertices_ = std::move(vertices);
    UpdateIndexFormat();
    if (sizeChanged) {
        // The other streams follow the new vertex count (new entries are zero), as in engines.
        const std::size_t n = vertices_.size();
        // Absent streams stay absent; resizing them too would turn missing data into zero data.
        if (!normals_.empty()) normals_.resize(n);
        if (!tangents_.empty()) tangents_.resize(n);
        if (!colors_.empty()) colors_.resize(n);
        if (!uv_.empty()) uv_.resize(n);
        if (!uv2_.empty()) uv2_.resize(n);
        bool trianglesValid = true;
        // Growing cannot break an index, but shrinking can. Going from 4 vertices to 3 leaves
        // index 3 without a vertex, so the check fails.
        for (const auto& subMesh : subMeshes_) trianglesValid = trianglesValid && ValidTriangles(subMesh);
        if (!trianglesValid) {
            Log::Error(
                "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                "referenced by the triangles array.");
            // One bad index empties every sub-mesh, including those still in range. The lists are
            // emptied rather than removed, so the sub-mesh count is unchanged.
            for (auto& subMesh : subMeshes_) subMesh.clear();
        }
    }
    RecalculateBounds();
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    return SetStream(normals_, std::move(normals), "normals");
}
bool Mesh::SetTangents(std::vector<Vector4> tangents) {
    return SetStream(tangents_, std::move(tangents), "tangents");
}
bool Mesh::SetColors(std::vector<Color> colors) { return SetStream(colors_, std::move(colors), "colors"); }
bool Mesh::SetUVs(std::vector<Vector2> uv) { return SetStream(uv_, std::move(uv), "uv"); }
bool Mesh::SetUV2s(std::vector<Vector2> uv2) { return SetStream(uv2_, std::move(uv2), "uv2"); }

// Checks range only, against the current vertex count; an empty list passes. Whether the length is
// a multiple of 3 is checked by the callers.
bool Mesh::ValidTriangles(const std::vector<int>& triangles) const {
    const int count = vertexCount();
    return std::all_of(triangles.begin(), triangles.end(), [count](int i) { return i >= 0 && i < count; });
}

// Joins the sub-meshes in order into a new list, so the borders between them are lost and editing
// the result does not affect the mesh.
std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& subMesh : subMeshes_) all.insert(all.end(), subMesh.begin(), subMesh.end());
    return all;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!ValidTriangles(triangles)) {
        Log::Error("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }
    // Collapses the mesh to a single sub-mesh, dropping any others. Use the overload with a
    // sub-mesh index to keep them.
    subMeshes_.assign(1, std::move(triangles));
    return true;
}

// Replaces one existing sub-mesh and leaves the others alone. It does not add sub-meshes, so
// SetSubMeshCount has to make room first.
bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::Error(Format("Failed setting triangles. Submesh index is out of bounds ({0} of {1}).", subMesh,
                          subMeshCount()));
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!ValidTriangles(triangles)) {
        Log::Error("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
    // Bounds cover all vertices, so this gives the same box whichever triangles were set.
    if (calculateBounds) RecalculateBounds();
    return true;
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::Error(Format("Failed getting triangles. Submesh index is out of bounds ({0} of {1}).", subMesh,
                          subMeshCount()));
        return {};
    }
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) {
        Log::Error(Format("Mesh.subMeshCount must not be negative (got {0})", count));
        return;
    }
    // Growing adds empty sub-meshes at the end; shrinking discards the last ones with their
    // triangles. Zero is allowed and leaves no sub-mesh to set by index.
    subMeshes_.resize(static_cast<std::size_t>(count));
}

// Only ever widens the format: a mesh that later shrinks stays at 32 bits until SetIndexFormat
// asks for 16. Exactly kMax16BitVertices vertices still fit in 16 bits.
void Mesh::UpdateIndexFormat() {
    if (vertices_.size() > kMax16BitVertices) indexFormat_ = IndexFormat::UInt32;
}

bool Mesh::SetIndexFormat(IndexFormat format) {
    if (format == IndexFormat::UInt16 && vertices_.size() > kMax16BitVertices) {
        Log::Error(Format("Mesh: 16-bit indices cannot address {0} vertices", vertices_.size()));
        return false;
    }
    indexFormat_ = format;
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box: x values 5 to
    // 7 give a minimum of 5, not 0.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    // One sum per vertex, starting at zero. Vertices shared between triangles, even across
    // sub-meshes, collect all their face normals and so get smooth shading; a hard edge needs
    // duplicated vertices.
    std::vector<Vector3> sums(vertices_.size());
    for (const auto& subMesh : subMeshes_) {
        for (std::size_t i = 0; i + 2 < subMesh.size(); i += 3) {
            const auto a = static_cast<std::size_t>(subMesh[i]);
            const auto b = static_cast<std::size_t>(subMesh[i + 1]);
            const auto c = static_cast<std::size_t>(subMesh[i + 2]);
            // Left-handed space, clockwise front faces: Cross(b - a, c - a) points at the viewer.
            const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            sums[a] += n;
            sums[b] += n;
            sums[c] += n;
        }
    }
    for (Vector3& n : sums) n = n.normalized();
    normals_ = std::move(sums);
}

void Mesh::Clear(bool /*keepVertexLayout*/) {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    uv2_.clear();
    // Leaves one empty sub-mesh, not none, so triangles can be set on index 0 straight away. The
    // index format is not reset.
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>& instances, bool mergeSubMeshes,
                         bool useMatrices) {
    // Results are gathered in locals and stored only at the end, so this mesh may itself be one of
    // the instances being combined.
    std::vector<Vector3> vertices, normals;
    std::vector<Color> colors;
    std::vector<Vector2> uv;
    std::vector<std::vector<int>> subMeshes;
    bool allNormals = true, allColors = true, allUv = true;
    for (const CombineInstance& instance : instances) {
        if (!instance.mesh) continue;
        const Mesh& m = *instance.mesh;
        // A stream survives only if each source mesh has it in full; one mesh without colours
        // drops colours from the result. This needs its own pass, because the answer must be known
        // before the first vertex is copied.
        allNormals = allNormals && m.normals_.size() == m.vertices_.size();
        allColors = allColors && m.colors_.size() == m.vertices_.size();
        allUv = allUv && m.uv_.size() == m.vertices_.size();
    }
    for (const CombineInstance& instance : instances) {
        if (!instance.mesh) {
            Log::Error("Mesh.CombineMeshes: a combine instance has no mesh");
            continue;
        }
        const Mesh& m = *instance.mesh;
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= m.subMeshCount()) {
            Log::Error(Format("Mesh.CombineMeshes: sub-mesh {0} of '{1}' is out of range",
                              instance.subMeshIndex, m.name()));
            continue;
        }
        // Indices of this instance must be shifted by the number of vertices already gathered. If
        // the first mesh has 4 vertices, index 2 of the second becomes 6.
        const int base = static_cast<int>(vertices.size());
        // All vertices of the mesh are copied, even those its chosen sub-mesh does not use, so the
        // indices need only the shift and no remapping. Two instances of one mesh therefore
        // duplicate its vertices.
        for (std::size_t i = 0; i < m.vertices_.size(); ++i) {
            vertices.push_back(useMatrices ? instance.transform.MultiplyPoint3x4(m.vertices_[i])
                                           : m.vertices_[i]);
            if (allNormals) {
                const Vector3 n =
                    useMatrices ? instance.transform.MultiplyVector(m.normals_[i]) : m.normals_[i];
                // Normalised because a matrix with scale changes the length of the vector.
                normals.push_back(n.normalized());
            }
            if (allColors) colors.push_back(m.colors_[i]);
            if (allUv) uv.push_back(m.uv_[i]);
        }
        std::vector<int> indices = m.subMeshes_[static_cast<std::size_t>(instance.subMeshIndex)];
        for (int& index : indices) index += base;
        if (mergeSubMeshes) {
            if (subMeshes.empty()) subMeshes.emplace_back();
            subMeshes[0].insert(subMeshes[0].end(), indices.begin(), indices.end());
        } else {
            // Skipped instances add no sub-mesh, so with merging off the result's sub-mesh numbers
            // can be lower than the instance positions.
            subMeshes.push_back(std::move(indices));
        }
    }
    // Clears streams this function does not combine, such as tangents and uv2, which would no
    // longer match the new vertices.
    Clear();
    vertices_ = std::move(vertices);
    UpdateIndexFormat();
    if (allNormals) normals_ = std::move(normals);
    if (allColors) colors_ = std::move(colors);
    if (allUv) uv_ = std::move(uv);
    // With no usable instance the mesh still ends up with one empty sub-mesh, as after Clear.
    if (subMeshes.empty()) subMeshes.emplace_back();
    subMeshes_ = std::move(subMeshes);
    RecalculateBounds();
}

// Counts the call and touches no mesh data. Passing false later does not make the mesh readable
// again.
void Mesh::UploadMeshData(bool markNoLongerReadable) {
    ++uploadCount_;
    if (markNoLongerReadable) readable_ = false;
}

}  // namespace tessary
