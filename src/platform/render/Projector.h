#pragma once
// Projector: projects a material onto the scene through a frustum (a state record).
#include <memory>

#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class Projector : public Behaviour {
    TESSARY_COMPONENT(Projector, Behaviour)

public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    // Layers not projected onto.
    int ignoreLayers = 0;

    Material* material() const { return material_.get(); }
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

private:
    std::shared_ptr<Material> material_;
};

}  // namespace tessary
