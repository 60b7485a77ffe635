#pragma once
// CoinFlyCell: the component on a coin template. It owns the coin's two-hop flight (a tween
// sequence of local moves) and destroys the coin when the flight ends, completed or killed.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/tween/Tween.h"

namespace tessary {

class CoinFlyCell : public Behaviour {
    TESSARY_COMPONENT(CoinFlyCell, Behaviour)

public:
    static void Reflect(ClassBuilder<CoinFlyCell>& c);

    // Flies through targetPos[0] then targetPos[1], `speed` seconds each. Fewer than two points:
    // the coin flies to the points it has (none: it ends at once).
    void ToFlyCell(const std::vector<Vector3>& targetPos, float speed);
    // Kills the flight without completing it (the coin is destroyed at once).
    void KillCellFly();
    bool IsFlying() const { return sequence.IsActive(); }

    Sequence sequence;

protected:
    void OnDestroy() override { KillCellFly(); }
};

}  // namespace tessary
