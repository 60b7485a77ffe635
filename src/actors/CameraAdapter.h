#pragma once
// CameraAdapter: on screens less tall than 1.6 × their width its camera draws into a centred
// vertical band (width screenRate × 0.56 of the screen), so the scene keeps the framing it was
// authored for.
#include "platform/scene/Behaviour.h"

namespace tessary {

class CameraAdapter : public Behaviour {
    TESSARY_COMPONENT(CameraAdapter, Behaviour)

public:
    static constexpr float adatperfix = 1.6f;
    float screenRate = 0.0f;
    bool isWideScreen = false;

    static void Reflect(ClassBuilder<CameraAdapter>& c);

protected:
    void Start() override;
};

}  // namespace tessary
