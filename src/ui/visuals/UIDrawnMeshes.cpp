/*
 * Copies scene geometry into the vertex helper of a UI graphic. Awake switches the node's renderer
 * off but keeps a handle to it as the source of material and texture. Each frame marks the
 * vertices dirty, which leads to OnPopulateMesh refilling the helper from the mesh filter's mesh
 * or from a fresh particle bake. Both classes share the triangle copy and the texture lookup.
 */
#include "ui/visuals/UIDrawnMeshes.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"

namespace tessary {
namespace {

// Shared by every instance: rebuilds never overlap (main thread, one graphic at a time). The mesh's
// own lists are read in place and the vertex helper keeps its capacity, so nothing else is needed.
struct Scratch {
    Mesh bake;
};

// The bake held here is valid only until the next particle graphic rebuilds, so no reference into
// it may outlive OnPopulateMesh.
Scratch& SharedScratch() {
    static Scratch scratch;
    return scratch;
}

void AddTriangles(VertexHelper& vh, const std::vector<int>& indices, int vertexCount) {
    // Writing i + 2 on the left avoids an unsigned underflow for an empty list, and drops an
    // incomplete last triple: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // One bad index drops its triangle only. Indices can be passed on unchanged because the
        // callers clear the helper first, so its vertices are numbered from 0 like the mesh's.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        vh.AddTriangle(a, b, c);
    }
}

// A missing renderer, material or texture all end in null, which lets the callers choose their own
// fallback.
std::shared_ptr<Texture> MainTextureOf(const Renderer* r) {
    const Material* m = r ? r->sharedMaterial() : nullptr;
    return m ? m->mainTexture() : nullptr;
}

}  // namespace

// ---- SuperUIMesh
void SuperUIMesh::Awake() {
    SetRaycastTarget(false);
    Renderer* r = sceneObject()->GetComponent<MeshRenderer>();
    render = Handle<Renderer>(r);
    if (r) {
        r->SetEnabled(false);
        // The material is taken over once, here, while mainTexture asks the renderer on each call.
        // A material swapped on the renderer later therefore reaches this graphic only through its
        // texture.
        if (r->sharedMaterialPtr()) SetMaterial(r->sharedMaterialPtr());
    }
}

std::shared_ptr<Texture> SuperUIMesh::mainTexture() const {
    if (auto t = MainTextureOf(render.TryGet())) return t;
    return MaskableGraphic::mainTexture();
}

void SuperUIMesh::OnPopulateMesh(VertexHelper& vh) {
    // Clearing comes before the early return, so a node that has lost its mesh draws nothing
    // rather than its previous shape.
    vh.Clear();
    const MeshFilter* filter = sceneObject()->GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh) return;
    const std::vector<Vector3>& positions = mesh->vertices();
    const std::vector<Vector2>& uvs = mesh->uv();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        UIVertex v;
        v.position = positions[i];
        v.color = Color(0, 0, 0, 0);
        // The uv list may be shorter than the positions; the bounds test avoids reading past its
        // end.
        v.uv0 = i < uvs.size() ? uvs[i] : Vector2();
        vh.AddVert(v);
    }
    AddTriangles(vh, mesh->SubMeshIndices(0), static_cast<int>(positions.size()));
}

// ---- SuperUIParticle
void SuperUIParticle::Awake() {
    SetRaycastTarget(false);
    ps = Handle<ParticleSystem>(sceneObject()->GetComponent<ParticleSystem>());
    Renderer* r = sceneObject()->GetComponent<Renderer>();
    psr = Handle<Renderer>(r);
    if (r) {
        r->SetEnabled(false);
        if (r->sharedMaterialPtr()) SetMaterial(r->sharedMaterialPtr());
    }
}

std::shared_ptr<Texture> SuperUIParticle::mainTexture() const {
    if (auto t = MainTextureOf(psr.TryGet())) return t;
    return Texture2D::whiteTexture();
}

void SuperUIParticle::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const ParticleSystem* system = ps.TryGet();
    const Canvas* c = canvas();
    // The canvas is required because the bake needs its camera to turn the quads towards.
    if (!system || !c) return;
    Scratch& s = SharedScratch();
    system->BakeMesh(s.bake, c->worldCamera());
    // The bake is in world space: bring it into the node's space (position, rotation and lossy scale).
    const Transform* t = transform();
    // The node's transform applies again when the graphic is drawn, so it has to be taken out
    // first. For an unrotated node at x = 10 with scale 2, a particle at world x = 14 becomes (14
    // - 10) / 2 = 2.
    const Matrix4x4 toLocal = Matrix4x4::TRS(t->position(), t->rotation(), t->lossyScale()).inverse();
    const std::vector<Vector3>& positions = s.bake.vertices();
    const std::vector<Color>& colors = s.bake.colors();
    const std::vector<Vector2>& uvs = s.bake.uv();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        UIVertex v;
        v.position = toLocal.MultiplyPoint3x4(positions[i]);
        // White stands in for a missing colour, which leaves the texture untinted.
        v.color = i < colors.size() ? colors[i] : Color::white();
        v.uv0 = i < uvs.size() ? uvs[i] : Vector2();
        vh.AddVert(v);
    }
    // The bake writes one sub-mesh: its indices are all the triangles.
    AddTriangles(vh, s.bake.SubMeshIndices(0), static_cast<int>(positions.size()));
}

// ---- reflection
void SuperUIMesh::Reflect(ClassBuilder<SuperUIMesh>& c) {
    c.Doc("Draws its node's mesh filter mesh as a UI graphic.");
    c.Field("render", &SuperUIMesh::render, kUsageScript).Doc("the node's mesh renderer (switched off)");
}

void SuperUIParticle::Reflect(ClassBuilder<SuperUIParticle>& c) {
    c.Doc("Draws the current particles of its node's particle system as a UI graphic.");
    c.Field("ps", &SuperUIParticle::ps, kUsageScript);
    c.Field("psr", &SuperUIParticle::psr, kUsageScript);
}

}  // namespace tessary
