#pragma once
// SLGPlayer: the player's token on the world map. Given a list of points (or the cells of a found
// path) and put into GoToTarget, it walks leg by leg every physics step, timed by the real-time
// clock (so the time scale does not change its pace; turning uses the step time):
//   leg k: from where the token stands to _targets[k]; on arrival it starts leg k + 1 and calls
//   onArrivePoint(next point), and after the last leg it calls onFinishWalk() - on every step until
//   the scripts set the state back to Normal.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Animator;
class HexCell;
class LuaTable;

enum class PlayerStatus { Normal = 0, GoToTarget = 1 };

class SLGPlayer : public Behaviour {
    TESSARY_COMPONENT(SLGPlayer, Behaviour)

public:
    static void Reflect(ClassBuilder<SLGPlayer>& c);

    void Init(float moveSpeed, float rotateSpeed);
    // 0 Normal, 1 GoToTarget; any other value is refused with an error.
    void SetState(int state);
    void PlayAnimator(const std::string& animatorName);
    // A non-empty list of points becomes the walk, starting at its first point.
    void SetTarget(const std::vector<Vector3>& points);
    // A non-empty cell path: the cells' world positions, skipping the first when the token already
    // stands on it (within 0.01) and another point follows.
    void SetTarget(const std::vector<HexCell*>& cellPath);
    // From scripts: a list of Vector3 or of HexCell, told apart by the first element.
    void SetTargetScript(const LuaTable& list);
    Vector3 GetPlayerPos() const;
    void SetPlayerCell(HexCell* cell);
    HexCell* GetCurHexCell() const;

    // One physics step of the walk (what FixedUpdate runs).
    void Step(float stepTime);

    PlayerStatus CurStatus() const { return _curStatus; }
    int CurTargetIndex() const { return _curTargetIndex; }
    const std::vector<Vector3>& Targets() const { return _targets; }

    LuaFunction onFinishWalk;
    LuaFunction onArrivePoint;
    float _rotateSpeed = 10.0f;
    float _moveSpeed = 1.0f;

protected:
    void FixedUpdate() override;

private:
    void StartLeg(int index);
    double Now() const;

    PlayerStatus _curStatus = PlayerStatus::Normal;
    Handle<Animator> _animator;
    int _curTargetIndex = 0;
    Vector3 _palyerTowards;
    Vector3 _moveStartPos;
    Vector3 _moveEndPos;
    float _moveTotalLenth = 0.0f;
    float _moveRate = 0.0f;
    double _moveStartTime = 0.0;
    std::vector<Vector3> _targets;
    Handle<HexCell> _curHexCell;
};

}  // namespace tessary
