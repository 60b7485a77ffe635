#pragma once
// TimeManager: calls the scripts' per-frame function `timeevent` (set by the scripts) once per
// frame with no arguments. Destroying the component releases the function.
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class TimeManager : public Behaviour {
    TESSARY_COMPONENT(TimeManager, Behaviour)

public:
    static inline LuaFunction timeevent;

    static void Reflect(ClassBuilder<TimeManager>& c);

protected:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace tessary
