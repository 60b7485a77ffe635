#pragma once
// NpcCollider: a trigger volume below an NPC. Every collider entering or leaving it (the scene's
// collision layers decide which can) runs "NpcTrigger.TriggerEnter()" / "NpcTrigger.TriggerExit()"
// with LuaUtil.TriggerNpcArg set to the NpcTrigger above it. Without one it logs "NpcTrigger is
// null" when created and stays silent.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class NpcTrigger;

class NpcCollider : public Behaviour {
    TESSARY_COMPONENT(NpcCollider, Behaviour)

public:
    Handle<NpcTrigger> npcTrigger;

    static void Reflect(ClassBuilder<NpcCollider>& c);

protected:
    void Awake() override;
    void OnTriggerEnter(Component& other) override;
    void OnTriggerExit(Component& other) override;
};

}  // namespace tessary
