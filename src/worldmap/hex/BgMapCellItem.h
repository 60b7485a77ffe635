#pragma once
// BgMapCellItem: one tile of the painted background map - its column, row and texture id, and the
// tile's mesh renderer (taken when the component wakes), whose material SetMat swaps.
#include <memory>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Material;

class BgMapCellItem : public Behaviour {
    TESSARY_COMPONENT(BgMapCellItem, Behaviour)

public:
    static void Reflect(ClassBuilder<BgMapCellItem>& c);

    void Awake() override;
    void Init(int x, int z, int textureId);
    // Stores the texture id and gives the tile's renderer `mat` (nothing when it has no renderer).
    void SetMat(int textureId, std::shared_ptr<Material> mat);
    MeshRenderer* renderer() const { return _renderer.TryGet(); }

    int X = 0;
    int Z = 0;
    int TextureId = 0;

private:
    Handle<MeshRenderer> _renderer;
};

}  // namespace tessary
