/*
 * Throttles the scene-object pool's expiry check.
 */
#include "assets/PoolLooper.h"

#include "assets/SimpleSceneObjectPool.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/time/Time.h"

namespace tessary {

void PoolLooper::Update() {
    _accumTime += Time::deltaTime();
    if (_accumTime < CheckTime) return;
    // Starting again from zero drops the overshoot: with CheckTime 1.0, a sum of 1.3 loses 0.3,
    // and one very long frame still gives a single check.
    _accumTime = 0;
    SimpleSceneObjectPool::Instance()->CheckExpiry();
}

void PoolLooper::Reflect(ClassBuilder<PoolLooper>& c) {
    c.Doc("Runs the scene-object pool's expiry check every CheckTime seconds of game time.");
    c.Field("CheckTime", &PoolLooper::CheckTime);
    c.Field("_accumTime", &PoolLooper::_accumTime, kUsageScript);
}

}  // namespace tessary
