/*
 * Remembers which background tile a scene object shows and swaps its material through the renderer
 * found on the same object at Awake.
 */
#include "worldmap/hex/BgMapCellItem.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

void BgMapCellItem::Awake() { _renderer = Handle<MeshRenderer>(GetComponent<MeshRenderer>()); }

void BgMapCellItem::Init(int x, int z, int textureId) {
    X = x;
    Z = z;
    TextureId = textureId;
}

// Before Awake the renderer handle is empty, so a call made then stores the id but applies no
// material. Init only records numbers and leaves the material as it is.
void BgMapCellItem::SetMat(int textureId, std::shared_ptr<Material> mat) {
    TextureId = textureId;
    if (MeshRenderer* r = _renderer.TryGet()) r->SetMaterial(std::move(mat));
}

void BgMapCellItem::Reflect(ClassBuilder<BgMapCellItem>& c) {
    c.Doc("One tile of the painted background map.");
    c.Field("X", &BgMapCellItem::X);
    c.Field("Z", &BgMapCellItem::Z);
    c.Field("TextureId", &BgMapCellItem::TextureId);
    c.Method("Init", &BgMapCellItem::Init).Args({"x", "z", "textureId"});
    c.Method("SetMat", &BgMapCellItem::SetMat).Args({"textureId", "mat"});
}

}  // namespace tessary
