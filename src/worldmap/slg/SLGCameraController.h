#pragma once
// SLGCameraController: the world map's two orthographic cameras moving together - the main camera
// (this object, tilted over the hex map) and the background camera (the sibling "SLGBgCamera",
// looking straight down at the painted background plane on which every hit test here is made).
//
// One state machine, stepped every physics step:
//
//   Init ──> FreeMove ──(SetPlayerRunning)──────> SyncPlayer ───┐  glide ends:
//              ▲   ▲  ──(SyncCameraToPlayer)───> QuickToPlayer ─┤  pointer held -> PreFreeMove
//              │   └────────────────────────────────────────────┘  released     -> FreeMove
//              └──── pointer up ──── PreFreeMove <───────────────┘  (quick glide: cameraSyncToPlayer())
//
// In FreeMove a drag (SetIsDragging from the scripts) pans by the distance on the background plane
// between the press point and the point under the pointer. A glide pans until the background point
// under the screen centre reaches its target, stops shrinking, or the background camera is held at
// its bounds. A pan moves the background camera along its right and up axes (scaled by
// _moveAngel) and the main camera by the same amounts along its right and flattened forward axes.
#include <limits>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;

enum class CameraMoveStatus { PreFreeMove = 0, FreeMove = 1, SyncPlayer = 2, QuickToPlayer = 3 };

class SLGCameraController : public Behaviour {
    TESSARY_COMPONENT(SLGCameraController, Behaviour)

public:
    static void Reflect(ClassBuilder<SLGCameraController>& c);

    // Takes the two cameras, sizes them, puts them at their origins and enters FreeMove. Without a
    // camera on this object or a sibling "SLGBgCamera" with a camera it logs an error and stays idle.
    void Init(float cameraSize);
    void SetCameraSize(float size);
    Camera* GetMainCamera() const;
    Camera* GetBgCamera() const;
    // Records the background point under the pointer as the drag origin (FreeMove, not dragging).
    void OnPointDown();
    void OnPointUp();
    void SetIsDragging(bool isDragging) { _isDragging = isDragging; }
    // Damped glide (SyncPlayer) and quick glide (QuickToPlayer) towards the background point under
    // a world point; ignored when no background collider lies under it.
    void SetPlayerRunning(bool isRunning, const Vector3& targetCellPos, float syncSpeed);
    void SyncCameraToPlayer(const Vector3& playerPos, float syncSpeed);
    static float Range(float input, float max, float min);

    // One physics step of the state machine (what FixedUpdate runs).
    void Step(float stepTime);
    // Pans both cameras (see the top of this file).
    void MoveOffset(float horizontal, float vertical, float stepTime);

    CameraMoveStatus MoveStatus() const { return moveStatus_; }
    bool IsDragging() const { return _isDragging; }
    const Vector3& CenterTargetPos() const { return _centerTargetPos; }
    float Horizontal() const { return _horizontal; }
    float Vertical() const { return _vertical; }

    Vector3 originPosition{18.5f, 100.0f, 11.0f};
    Vector3 originEulerAngle{45.0f, 45.0f, 0.0f};
    Vector3 bgOriginPosition{1.74f, 1.0f, 20.0f};
    int cameraSizeMin = 5;
    int cameraSizeMax = 200;
    float moveSpeed = 120.0f;
    float _bgCameraSizeOffset = 3.0f;
    float _moveAngel = 0.3333333f;
    float _moveAngelOffset = 0.70710677f;
    float _bgCameraMinX = -8.6f;
    float _bgCameraMaxX = 12.0f;
    float _bgCamerMinZ = 13.0f;
    float _bgCameraMaxZ = 27.0f;
    float _dragSpeed = 12.0f;
    float _playerSnycSpeed = 0.15f;
    float _minLength = 0.01f;
    float _maxDragLength = 1.0f;
    Handle<Camera> _camera;
    Handle<Camera> _bgCamera;
    LuaFunction cameraSyncToPlayer;
    bool _isSyncPlayerDamp = false;
    float _syncPlayerMinLength = 0.1f;
    float _syncPlayerMaxLength = 2.0f;

protected:
    void FixedUpdate() override;

private:
    // The background point under a screen point; false when the background camera is missing or
    // the ray hits nothing.
    bool BgHit(const Vector3& screenPoint, Vector3& point) const;
    void StepDrag(float stepTime);
    void StepGlide(float stepTime);
    bool StartGlide(const Vector3& worldPoint, float syncSpeed, CameraMoveStatus status);
    void RecordDirections();

    float _horizontal = 0.0f;
    float _vertical = 0.0f;
    Vector3 _startPosition;
    bool _isDragging = false;
    Vector3 _mainCameraRight;
    Vector3 _mainCameraForward;
    Vector3 _bgCameraRight;
    Vector3 _bgCameraForward;
    Vector3 _centerPos;
    Vector3 _centerTargetPos;
    CameraMoveStatus moveStatus_ = CameraMoveStatus::PreFreeMove;
    float preLength = std::numeric_limits<float>::max();
};

}  // namespace tessary
