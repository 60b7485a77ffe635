#pragma once
// Meshes drawn as UI graphics, so that they sort and mask with the interface.
//   SuperUIMesh      draws its node's mesh filter mesh (positions, first uv set, sub-mesh 0; every
//                    other vertex attribute zero, colour included) with the mesh renderer's material.
//   SuperUIParticle  draws the current particles of its node's particle system, baked as
//                    camera-facing quads seen by the canvas's camera and brought into the node's
//                    space, with their colours, using the node's renderer material (the plain white
//                    texture without one).
// Both switch their scene renderer off (they are drawn only through the UI), take no pointer hits
// and rebuild every frame, reading the meshes' lists in place (the particles are baked into one
// class-wide mesh), so a rebuild allocates nothing of its own once the vertex lists have grown.
#include <memory>
#include <vector>

#include "platform/fx/ParticleSystem.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Handle.h"
#include "platform/ui/MaskableGraphic.h"

namespace tessary {

class SuperUIMesh : public MaskableGraphic {
    TESSARY_COMPONENT(SuperUIMesh, MaskableGraphic)

public:
    static void Reflect(ClassBuilder<SuperUIMesh>& c);
    std::shared_ptr<Texture> mainTexture() const override;
    bool snapshotMesh() const override { return true; }

    Handle<Renderer> render;

protected:
    void Awake() override;
    void LateUpdate() override { SetVerticesDirty(); }
    void OnPopulateMesh(VertexHelper& vh) override;
};

class SuperUIParticle : public MaskableGraphic {
    TESSARY_COMPONENT(SuperUIParticle, MaskableGraphic)

public:
    static void Reflect(ClassBuilder<SuperUIParticle>& c);
    std::shared_ptr<Texture> mainTexture() const override;
    bool snapshotMesh() const override { return true; }

    Handle<ParticleSystem> ps;
    Handle<Renderer> psr;

protected:
    void Awake() override;
    void Update() override { SetVerticesDirty(); }
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace tessary
