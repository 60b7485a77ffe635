#pragma once
// PoolLooper: the per-frame step of SimpleSceneObjectPool, on its parking root. It sums the scaled
// frame time and runs the pool's expiry check each time the sum reaches CheckTime.
#include "platform/scene/Behaviour.h"

namespace tessary {

class PoolLooper : public Behaviour {
    TESSARY_COMPONENT(PoolLooper, Behaviour)

public:
    double CheckTime = 1.0;
    double _accumTime = 0;

    static void Reflect(ClassBuilder<PoolLooper>& c);

protected:
    void Update() override;
};

}  // namespace tessary
