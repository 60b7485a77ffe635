#pragma once
// CameraEx: widens its camera's field of view for tall screens, once, when created:
// fov × (screen height / width) × 0.56.
#include "platform/scene/Behaviour.h"

namespace tessary {

class CameraEx : public Behaviour {
    TESSARY_COMPONENT(CameraEx, Behaviour)

protected:
    void Awake() override;
};

}  // namespace tessary
