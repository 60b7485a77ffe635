/*
 * Moves a coin through up to two local positions and destroys it when its tween sequence ends.
 * ToFlyCell builds the sequence, whose OnKill callback cleans up after a finished flight as well
 * as one stopped by KillCellFly.
 */
#include "ui/effects/CoinFlyCell.h"

#include <algorithm>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"

namespace tessary {

void CoinFlyCell::ToFlyCell(const std::vector<Vector3>& targetPos, float speed) {
    KillCellFly();
    const Handle<SceneObject> coin = sceneObject()->GetHandle();
    const Handle<CoinFlyCell> self(this);
    // A negative speed counts as 0, so a hop never gets a negative duration.
    const float hop = std::max(0.0f, speed);
    sequence = Tweens::Sequence();
    const Handle<Transform> t(transform());
    for (std::size_t i = 0; i < targetPos.size() && i < 2; ++i) sequence.Append(TweenLocalMove(t, targetPos[i], hop));
    // Handles are captured instead of pointers, since the cell or the coin may already be gone
    // when the callback runs.
    sequence.SetTarget(t).OnKill([coin, self] {
        if (CoinFlyCell* cell = self.TryGet()) cell->sequence = Sequence();
        if (SceneObject* obj = coin.TryGet()) Destroy(obj);
    });
}

void CoinFlyCell::KillCellFly() {
    if (sequence.IsActive()) sequence.Kill(false);
    sequence = Sequence();
}

void CoinFlyCell::Reflect(ClassBuilder<CoinFlyCell>& c) {
    c.Doc("A coin's two-hop flight; the coin is destroyed when it ends.");
    c.Method("ToFlyCell", &CoinFlyCell::ToFlyCell).Args({"targetPos", "speed"});
    c.Method("KillCellFly", &CoinFlyCell::KillCellFly);
    // The property named sequence gives the bool from IsFlying, not the sequence itself.
    c.Property("sequence", &CoinFlyCell::IsFlying).Doc("true while the coin flies");
}

}  // namespace tessary
