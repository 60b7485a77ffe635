/*
 * Finds a behaviour to run tasks on: the installed one while it lives, else one created on demand
 * in the current world. Both are kept as checked handles, so a destroyed host reads as null and
 * Get moves on to the next choice.
 */
#include "platform/scene/PersistentTaskHost.h"

#include "platform/scene/World.h"

namespace tessary {
namespace {

// The host created on demand: a plain behaviour, it only runs tasks.
class TaskHostBehaviour : public Behaviour {
    TESSARY_COMPONENT(TaskHostBehaviour, Behaviour)
};

Handle<Behaviour>& Installed() {
    static Handle<Behaviour> host;
    return host;
}

Handle<Behaviour>& OnDemand() {
    static Handle<Behaviour> host;
    return host;
}

}  // namespace

void PersistentTaskHost::Install(Behaviour* host) { Installed() = host; }

Behaviour* PersistentTaskHost::Get() {
    if (Behaviour* host = Installed().TryGet()) return host;
    World* world = World::Current();
    if (!world) return nullptr;
    // A host belonging to another world doesn't count; a new one takes over the handle.
    if (Behaviour* host = OnDemand().TryGet(); host && host->sceneObject()->world() == world) return host;
    SceneObject* object = world->CreateObject("PersistentTaskHost");
    world->DontDestroyOnLoad(object);
    OnDemand() = object->AddComponent<TaskHostBehaviour>();
    return OnDemand().TryGet();
}

}  // namespace tessary
