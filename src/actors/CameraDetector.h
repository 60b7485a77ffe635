#pragma once
// CameraDetector: while it lives, a camera among its children that draws above the scene's main
// camera (greater depth) switches the main camera off; it is switched back on when the detector
// is destroyed.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;

class CameraDetector : public Behaviour {
    TESSARY_COMPONENT(CameraDetector, Behaviour)

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Apply(bool enable);
};

}  // namespace tessary
