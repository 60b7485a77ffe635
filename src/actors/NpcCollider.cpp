/*
 * Forwards trigger-volume contacts to script. Awake looks up the NpcTrigger above once, and each
 * contact publishes it and runs the matching chunk through Notify.
 */
#include "actors/NpcCollider.h"

#include "actors/NpcTrigger.h"
#include "actors/ScriptChunk.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "script/LuaUtil.h"

namespace tessary {
namespace {

// The chunks take no parameter, so the NPC travels through a shared static that must be set before
// Run; the next contact overwrites it.
void Notify(const Handle<NpcTrigger>& trigger, ScriptChunk& chunk) {
    if (!trigger.TryGet()) return;
    LuaUtil::TriggerNpcArg = trigger;
    chunk.Run();
}

}  // namespace

void NpcCollider::Awake() {
    npcTrigger = sceneObject()->GetComponentInParent<NpcTrigger>(true);
    if (!npcTrigger.TryGet()) Log::Error("NpcTrigger is null");
}

void NpcCollider::OnTriggerEnter(Component&) {
    // One chunk object serves all NpcColliders, built at the first entry.
    static ScriptChunk chunk("NpcTrigger.TriggerEnter()");
    Notify(npcTrigger, chunk);
}

void NpcCollider::OnTriggerExit(Component&) {
    static ScriptChunk chunk("NpcTrigger.TriggerExit()");
    Notify(npcTrigger, chunk);
}

void NpcCollider::Reflect(ClassBuilder<NpcCollider>& c) {
    c.Doc("Trigger volume of an NPC: runs NpcTrigger.TriggerEnter() / TriggerExit().");
    c.Field("npcTrigger", &NpcCollider::npcTrigger).Doc("the NpcTrigger found in the parents when created");
}

}  // namespace tessary
