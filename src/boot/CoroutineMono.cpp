/*
 * Both components mark their scene object to survive scene changes in Awake; CoroutineMono also
 * publishes itself as the static instance and installs itself in PersistentTaskHost, so tasks
 * started by static code have an owner.
 */
#include "boot/CoroutineMono.h"

#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/World.h"

namespace tessary {

void CoroutineMono::Awake() {
    instance = this;
    DontDestroyOnLoad(sceneObject());
    PersistentTaskHost::Install(this);
}

void CoroutineMono::Reflect(ClassBuilder<CoroutineMono>& c) {
    c.Doc("Persistent host of the resumable tasks started by static code.");
    c.StaticField("instance", &CoroutineMono::instance);
}

void DonotDestroy::Awake() { DontDestroyOnLoad(sceneObject()); }

void DonotDestroy::Reflect(ClassBuilder<DonotDestroy>& c) {
    c.Doc("Keeps its scene object across scene changes.");
}

}  // namespace tessary
