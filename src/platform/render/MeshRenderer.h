#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object; its bounds are that mesh's.
#include "platform/render/Renderer.h"

namespace tessary {

class MeshRenderer : public Renderer {
    TESSARY_COMPONENT(MeshRenderer, Renderer)

public:
    Bounds localBounds() const override;
};

}  // namespace tessary
