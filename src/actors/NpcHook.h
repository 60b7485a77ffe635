#pragma once
// NpcHook: makes an NPC wander idly round a centre. Once started (StartStatus) and while not
// disabled it alternates: Move - walk at moveSpeed to a random point within moveRadius of the
// centre (same height), facing it, animator trigger "run"; Idle - stand for a random time in
// [minDuration, maxDuration], trigger "idle". A step never carries the NPC past its target, so it
// ends exactly there even with a long frame or a high speed.
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Animator;

class NpcHook : public Behaviour {
    TESSARY_COMPONENT(NpcHook, Behaviour)

public:
    enum class NpcIdleStatus : int { None = 0, Idle = 1, Move = 2 };

    float moveRadius = 0.0f;
    float minMoveDistance = 0.0f;  // kept for the scripts
    float minDuration = 0.0f;
    float maxDuration = 0.0f;
    float moveSpeed = 0.0f;

    NpcIdleStatus _status = NpcIdleStatus::None;
    float _startTime = 0.0f;
    float _endTime = 0.0f;
    Vector3 _centerPosition;
    Vector3 _targetPosition;
    float _minDistance = 0.1f;
    Handle<Animator> _animator;
    bool _isStart = false;

    bool isDisable() const { return isDisable_; }
    void SetIsDisable(bool value) { isDisable_ = value; }

    void SetCenterPosition(const Vector3& c) { _centerPosition = c; }
    void StartStatus();

    static void Reflect(ClassBuilder<NpcHook>& c);

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool StatusFinished();
    void EnterMove();
    void EnterIdle();
    void PlayTrigger(const char* name);

    bool isDisable_ = false;
};

}  // namespace tessary
