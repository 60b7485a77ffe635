/*
 * Reads the bounds through sharedMesh(), so no mesh copy is made; without a filter or a mesh the
 * result is a default Bounds.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

Bounds MeshRenderer::localBounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter && filter->sharedMesh() ? filter->sharedMesh()->bounds() : Bounds();
}

}  // namespace tessary
