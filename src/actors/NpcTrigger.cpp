/*
 * Carries out the few active operations of an NPC record and publishes its data to scripts.
 * CameraTransform resolves a camera pose on demand, SetActive switches the NPC together with its
 * animator's object, and SetSelfInfo applies the stored pose to the transform. Reflect exposes
 * most of the data twice, as a field under its C++ name and as a getter-only property.
 */
#include "actors/NpcTrigger.h"

#include "platform/anim/Animator.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {

// The fallback search is not cached, so it runs on each call while cameraTransform does not
// resolve. The result is null when the NPC has no camera among its children either, and callers
// have to handle that.
Transform* NpcTrigger::CameraTransform() const {
    if (Transform* t = cameraTransform.TryGet()) return t;
    const Camera* camera = sceneObject()->GetComponentInChildren<Camera>(true);
    return camera ? camera->transform() : nullptr;
}

void NpcTrigger::SetActive(bool active) {
    // Compares the object's own flag, not whether its parents are active. When it already matches,
    // the animator's object is not touched either: if only that object was switched off,
    // SetActive(true) on an active NPC leaves it off.
    if (sceneObject()->activeSelf() == active) return;
    sceneObject()->SetActive(active);
    // The animator is a separate handle that may point outside this object's hierarchy, so its
    // object gets its own switch.
    if (Animator* a = animator.TryGet()) a->sceneObject()->SetActive(active);
}

// Nothing checks whether selfInfo was filled in, so it must hold a full pose before this is
// called. Position and angles are applied in world space, the scale relative to the parent.
void NpcTrigger::SetSelfInfo() {
    Transform* t = transform();
    t->SetPosition(selfInfo.Position);
    t->SetEulerAngles(selfInfo.EulerAngles);
    t->SetLocalScale(selfInfo.Scale);
}

// RegisterNpcAndEffectsTypes registers this under the name NpcTriggerTTransform, ahead of
// NpcTrigger, whose selfInfo field has this type.
void NpcTrigger::TTransform::Reflect(ClassBuilder<TTransform>& c) {
    c.ValueType();
    c.Doc("A stored pose: world position, world Euler angles, local scale.");
    c.Constructor<>();
    c.Field("Position", &TTransform::Position);
    c.Field("EulerAngles", &TTransform::EulerAngles);
    c.Field("Scale", &TTransform::Scale);
}

void NpcTrigger::Reflect(ClassBuilder<NpcTrigger>& c) {
    c.Doc("An NPC as the scripts see it; its NpcCollider volumes run the NpcTrigger chunks.");
    c.Field("npcId", &NpcTrigger::npcId);
    c.Field("cameraTransform", &NpcTrigger::cameraTransform);
    c.Field("animator", &NpcTrigger::animator);
    c.Field("timeline", &NpcTrigger::timeline);
    c.Field("manHand", &NpcTrigger::manHand);
    c.Field("womanHand", &NpcTrigger::womanHand);
    c.Field("effect", &NpcTrigger::effect);
    c.Field("flagPoint", &NpcTrigger::flagPoint);
    c.Field("triggerRadius", &NpcTrigger::triggerRadius);
    c.Field("npcRadius", &NpcTrigger::npcRadius);
    c.Field("ownerNpcId", &NpcTrigger::ownerNpcId);
    c.Field("npcModelPath", &NpcTrigger::npcModelPath);
    c.Field("clickNpcCameraTransform", &NpcTrigger::clickNpcCameraTransform);
    c.Field("selfInfo", &NpcTrigger::selfInfo);
    c.Field("GhostId", &NpcTrigger::GhostId);
    // The properties from here on read their source at the time of the call, so a change made
    // through a field shows up at once. The unary plus turns each lambda into a plain function
    // pointer. selfInfo and GhostId have no such twin.
    c.Property("NpcId", +[](const NpcTrigger& n) { return n.npcId; });
    // Differs from the cameraTransform field by more than its capital: the field can be empty
    // while this still finds a child camera. The raw pointer is wrapped in a Handle, the form the
    // other object properties return.
    c.Property("CameraTransform", +[](const NpcTrigger& n) { return Handle<Transform>(n.CameraTransform()); })
        .Doc("the authored pose, else the first camera among the children");
    c.Property("Animator", +[](const NpcTrigger& n) { return n.animator; });
    c.Property("Timeline", +[](const NpcTrigger& n) { return n.timeline; });
    c.Property("ManHand", +[](const NpcTrigger& n) { return n.manHand; });
    c.Property("WomanHand", +[](const NpcTrigger& n) { return n.womanHand; });
    c.Property("Effect", +[](const NpcTrigger& n) { return n.effect; });
    c.Property("FlagPoint", +[](const NpcTrigger& n) { return n.flagPoint; });
    c.Property("TriggerRadius", +[](const NpcTrigger& n) { return n.triggerRadius; });
    c.Property("NpcRadius", +[](const NpcTrigger& n) { return n.npcRadius; });
    c.Property("OwnerNpcId", +[](const NpcTrigger& n) { return n.ownerNpcId; });
    c.Property("NpcModelPath", +[](const NpcTrigger& n) { return n.npcModelPath; });
    c.Property("ClickNpcCameraTransform", +[](const NpcTrigger& n) { return n.clickNpcCameraTransform; });
    c.Property("NpcTransform", +[](const NpcTrigger& n) { return Handle<Transform>(n.NpcTransform()); });
    c.Method("SetActive", &NpcTrigger::SetActive).Args({"active"});
    c.Method("SetSelfInfo", &NpcTrigger::SetSelfInfo);
    c.Method("SetGhostId", &NpcTrigger::SetGhostId).Args({"id"});
}

}  // namespace tessary
