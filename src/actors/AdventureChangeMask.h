#pragma once
// AdventureChangeMask: a trigger volume that changes the screen tint. Every collider entering it
// runs "NpcTrigger.TriggerChangeMask()" with LuaUtil.triggerArgs[0] = the mask's UID and [1] = its
// Color. Each mask takes the next id of a process-wide counter when it is made (1, 2, ... up to
// 2147483638, then 1 again).
#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class AdventureChangeMask : public Behaviour {
    TESSARY_COMPONENT(AdventureChangeMask, Behaviour)

public:
    AdventureChangeMask() : _uid(Get()) {}

    Color color = Color::white();
    bool isDefault = false;
    int _uid;

    static inline int uid = 0;
    static int Get();

    static void Reflect(ClassBuilder<AdventureChangeMask>& c);

protected:
    void OnTriggerEnter(Component& other) override;
};

}  // namespace tessary
