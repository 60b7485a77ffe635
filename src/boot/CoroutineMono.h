#pragma once
// CoroutineMono: the persistent host of the resumable tasks that static code starts (the update
// flow's states, asset loads). When created it becomes `instance` and marks its scene object to
// survive scene changes.
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class CoroutineMono : public Behaviour {
    TESSARY_COMPONENT(CoroutineMono, Behaviour)

public:
    static inline Handle<CoroutineMono> instance;

    static void Reflect(ClassBuilder<CoroutineMono>& c);

protected:
    void Awake() override;
};

// DonotDestroy: marks its scene object to survive scene changes; no fields.
class DonotDestroy : public Behaviour {
    TESSARY_COMPONENT(DonotDestroy, Behaviour)

public:
    static void Reflect(ClassBuilder<DonotDestroy>& c);

protected:
    void Awake() override;
};

}  // namespace tessary
