/*
 * Copies the projection settings and the material pointer after the Behaviour state, so both
 * projectors share one Material; source must be a Projector, since the static_cast is unchecked.
 */
#include "platform/render/Projector.h"

namespace tessary {

void Projector::CopyFrom(const Component& source, const CloneMap& map) {
    Behaviour::CopyFrom(source, map);
    const auto& o = static_cast<const Projector&>(source);
    nearClipPlane = o.nearClipPlane;
    farClipPlane = o.farClipPlane;
    fieldOfView = o.fieldOfView;
    aspectRatio = o.aspectRatio;
    orthographic = o.orthographic;
    orthographicSize = o.orthographicSize;
    ignoreLayers = o.ignoreLayers;
    material_ = o.material_;
}

}  // namespace tessary
