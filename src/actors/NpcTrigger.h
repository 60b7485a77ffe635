#pragma once
// NpcTrigger: what the scripts know of one NPC - its id, the camera poses for talking to it, its
// animator and timeline, the hand models and marker, radii and a stored pose. Everything is
// authored in the scene or template; scripts read it through the upper-camel-case properties.
// NpcCollider (a trigger volume below the NPC) hands this component to the trigger chunks.
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Animator;
class PlayableDirector;

class NpcTrigger : public Behaviour {
    TESSARY_COMPONENT(NpcTrigger, Behaviour)

public:
    // A stored pose: world position, world Euler angles and local scale.
    struct TTransform {
        Vector3 Position;
        Vector3 EulerAngles;
        Vector3 Scale;
        friend bool operator==(const TTransform&, const TTransform&) = default;
        static void Reflect(ClassBuilder<TTransform>& c);
    };

    int npcId = 0;
    Handle<Transform> cameraTransform;
    Handle<Animator> animator;
    Handle<PlayableDirector> timeline;
    Handle<SceneObject> manHand;
    Handle<SceneObject> womanHand;
    Handle<SceneObject> effect;
    Handle<Transform> flagPoint;
    float triggerRadius = 0.0f;
    float npcRadius = 0.0f;
    int ownerNpcId = -1;
    std::string npcModelPath;
    Handle<Transform> clickNpcCameraTransform;
    TTransform selfInfo;
    long long GhostId = -1;

    // The authored camera pose, else the first camera among the NPC's children (inactive included).
    Transform* CameraTransform() const;
    Transform* NpcTransform() const { return transform(); }

    // Changes the NPC's (and its animator object's) active state only when it differs.
    void SetActive(bool active);
    void SetSelfInfo();
    void SetGhostId(long long id) { GhostId = id; }

    static void Reflect(ClassBuilder<NpcTrigger>& c);
};

}  // namespace tessary
