/*
 * Moves a token along a list of points by interpolating each leg between its stored start and end
 * against a clock. SetTarget stores the points and StartLeg records the leg's geometry and start
 * time; FixedUpdate then drives Step, which moves the token or, once a leg is complete, opens the
 * next one or reports the end. Walking needs both a non-empty target list and the GoToTarget
 * state. Init clears both, so it belongs before SetTarget and SetState.
 */
#include "worldmap/slg/SLGPlayer.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/script/LuaTable.h"
#include "worldmap/hex/HexCell.h"

namespace tessary {

namespace {

constexpr float kOnPointDistance = 0.01f;
// Below this length the turn target is too small to give a direction.
constexpr float kMinTurn = 1e-6f;

}  // namespace

double SLGPlayer::Now() const { return world()->time().realtimeSinceStartup(); }

void SLGPlayer::FixedUpdate() { Step(static_cast<float>(world()->time().deltaTime())); }

void SLGPlayer::Init(float moveSpeed, float rotateSpeed) {
    _targets.clear();
    _moveSpeed = moveSpeed;
    _rotateSpeed = rotateSpeed;
    _curTargetIndex = 0;
    _moveRate = 0.0f;
    // Looked up once here, so PlayAnimator does nothing until Init has found an Animator.
    _animator = GetComponent<Animator>();
    _curStatus = PlayerStatus::Normal;
}

// Scripts pass a plain int, so it is checked before the cast, and a refused value leaves the state
// as it was. A state change keeps the targets and the leg's start time, so the leg's clock runs on
// during Normal.
void SLGPlayer::SetState(int state) {
    if (state != static_cast<int>(PlayerStatus::Normal) &&
        state != static_cast<int>(PlayerStatus::GoToTarget)) {
        Log::ErrorF("SLGPlayer.SetState: {0} is not a player state (0 Normal, 1 GoToTarget)", state);
        return;
    }
    _curStatus = static_cast<PlayerStatus>(state);
}

void SLGPlayer::PlayAnimator(const std::string& animatorName) {
    if (Animator* animator = _animator.TryGet()) animator->Play(animatorName);
}

void SLGPlayer::SetTarget(const std::vector<Vector3>& points) {
    if (points.empty()) return;
    _targets = points;
    StartLeg(0);
}

void SLGPlayer::SetTarget(const std::vector<HexCell*>& cellPath) {
    // Points are gathered in a local list first, so a null cell can abandon the call before
    // _targets or the current leg change.
    std::vector<Vector3> points;
    points.reserve(cellPath.size());
    for (const HexCell* cell : cellPath) {
        if (!cell) {
            Log::Error("SLGPlayer.SetTarget: the path holds an empty cell; the walk is unchanged");
            return;
        }
        points.push_back(cell->transform()->position());
    }
    if (points.empty()) return;
    _targets = std::move(points);
    // A one-point path under the token is a walk that has already ended (its leg has no length).
    const bool onFirst = Vector3::Distance(_targets.front(), GetPlayerPos()) <= kOnPointDistance;
    StartLeg(onFirst && _targets.size() > 1 ? 1 : 0);
}

void SLGPlayer::SetTargetScript(const LuaTable& list) {
    if (!list.IsValid() || list.Length() == 0) return;
    // Lua lists count from 1. The first element fixes the kind for the whole list: a later element
    // that is not a cell becomes null in a cell list, and the cell overload then refuses the path.
    if (list.Get<Handle<HexCell>>(1)) {
        std::vector<HexCell*> cells;
        for (std::int64_t k = 1; k <= list.Length(); ++k) {
            const std::optional<Handle<HexCell>> cell = list.Get<Handle<HexCell>>(k);
            cells.push_back(cell ? cell->TryGet() : nullptr);
        }
        SetTarget(cells);
        return;
    }
    std::vector<Vector3> points;
    for (std::int64_t k = 1; k <= list.Length(); ++k) {
        const std::optional<Vector3> point = list.Get<Vector3>(k);
        if (!point) {
            Log::ErrorF(
                "SLGPlayer.SetTarget: element {0} is neither a Vector3 nor a HexCell; the walk is unchanged",
                k);
            return;
        }
        points.push_back(*point);
    }
    SetTarget(points);
}

Vector3 SLGPlayer::GetPlayerPos() const { return transform()->position(); }
void SLGPlayer::SetPlayerCell(HexCell* cell) { _curHexCell = cell; }
HexCell* SLGPlayer::GetCurHexCell() const { return _curHexCell.TryGet(); }

// Needs a valid index into _targets. The leg starts at the token's actual position, not at the
// previous target, so a walk can be replaced midway without a jump.
void SLGPlayer::StartLeg(int index) {
    _curTargetIndex = index;
    _moveStartPos = GetPlayerPos();
    _moveEndPos = _targets[static_cast<std::size_t>(index)];
    _moveTotalLenth = Vector3::Distance(_moveStartPos, _moveEndPos);
    _moveRate = 0.0f;
    _moveStartTime = Now();
    _palyerTowards = (_moveEndPos - _moveStartPos).normalized();
}

void SLGPlayer::Step(float stepTime) {
    if (_curStatus != PlayerStatus::GoToTarget || _targets.empty()) return;
    if (_moveRate < 1.0f) {
        // Progress comes from the time since the leg began, not from adding up steps. With speed 2
        // and a leg of 4 units, 0.5 s gives 2 * 0.5 / 4 = 0.25; 3 s gives 1.5, which the clamp
        // below holds at the end point. A leg without length counts as done, which avoids dividing
        // by zero.
        _moveRate = _moveTotalLenth > 0.0f
                        ? static_cast<float>(_moveSpeed * (Now() - _moveStartTime) / _moveTotalLenth)
                        : 1.0f;
        Transform* t = transform();
        t->SetPosition(_moveStartPos + (_moveEndPos - _moveStartPos) * std::min(_moveRate, 1.0f));
        const Vector3 facing = Vector3::Lerp(t->forward(), _palyerTowards, stepTime * _rotateSpeed);
        // Turning straight back can blend to nothing: from (0, 0, 1) towards (0, 0, -1) with 0.05
        // * 10 = 0.5 the result is (0, 0, 0), which is no direction to face.
        if (_palyerTowards.sqrMagnitude() > kMinTurn && facing.sqrMagnitude() > kMinTurn)
            t->SetForward(facing);
        return;
    }
    const int count = static_cast<int>(_targets.size());
    if (_curTargetIndex < count - 1) {
        // Runs on the step after the token was placed on the point. The new leg is set up before
        // the script call, so a SetTarget made inside onArrivePoint is not overwritten.
        StartLeg(_curTargetIndex + 1);
        onArrivePoint.Call(_moveEndPos);
    } else {
        onFinishWalk.Call();
    }
}

namespace {
void SetTargetFromScript(SLGPlayer& p, const LuaTable& list) { p.SetTargetScript(list); }
int CurState(const SLGPlayer& p) { return static_cast<int>(p.CurStatus()); }
}  // namespace

void SLGPlayer::Reflect(ClassBuilder<SLGPlayer>& c) {
    c.Doc("The player's token on the world map: walks along points, one leg per target, each physics step.");
    c.Field("onFinishWalk", &SLGPlayer::onFinishWalk)
        .Doc("called every step after the last point, until SetState(0)");
    c.Field("onArrivePoint", &SLGPlayer::onArrivePoint)
        .Doc("called with the next point each time a point is reached");
    c.Field("_rotateSpeed", &SLGPlayer::_rotateSpeed).Doc("turning rate, per second of step time");
    c.Field("_moveSpeed", &SLGPlayer::_moveSpeed).Doc("world units per real-time second");
    // Registered with a getter alone; scripts change the state through SetState, which checks the
    // value.
    c.Property("_curStatus", &CurState).Doc("0 Normal, 1 GoToTarget");
    c.Property("_curTargetIndex", &SLGPlayer::CurTargetIndex);
    c.Method("Init", &SLGPlayer::Init).Args({"moveSpeed", "rotateSpeed"});
    c.Method("SetState", &SLGPlayer::SetState)
        .Args({"state"})
        .Doc("0 Normal, 1 GoToTarget (the walk runs only then)");
    c.Method("PlayAnimator", &SLGPlayer::PlayAnimator).Args({"animatorName"});
    c.Method("SetTarget", &SetTargetFromScript)
        .Args({"points"})
        .Doc("a list of Vector3, or of HexCell (a path); an empty list changes nothing");
    c.Method("GetPlayerPos", &SLGPlayer::GetPlayerPos);
    c.Method("SetPlayerCell", &SLGPlayer::SetPlayerCell).Args({"cell"});
    c.Method("GetCurHexCell", &SLGPlayer::GetCurHexCell);
}

}  // namespace tessary
