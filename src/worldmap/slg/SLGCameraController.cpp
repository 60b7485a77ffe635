/*
 * Pans two cameras in step, driven by pointer drags, by glides towards a target and by direct
 * script calls. Every movement after Init ends in MoveOffset, which uses axes that
 * RecordDirections captured in Init, so nothing moves until Init has succeeded. Drags and glides
 * work by feedback: each step casts a ray through BgHit to see where the pointer or the screen
 * centre now falls, then pans against the remaining difference. moveStatus_ decides which of the
 * two runs in a step, and StartGlide hands StepGlide its target, speed and a reset preLength.
 */
#include "worldmap/slg/SLGCameraController.h"

#include <cmath>

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

namespace {

constexpr const char* kBgCameraName = "SLGBgCamera";
// How close to a bound the background camera must be for a glide to count as held there.
constexpr float kBoundMargin = 0.1f;
constexpr float kPanScale = 0.2f;

}  // namespace

void SLGCameraController::FixedUpdate() { Step(static_cast<float>(world()->time().deltaTime())); }

void SLGCameraController::Init(float cameraSize) {
    _camera = GetComponent<Camera>();
    _bgCamera = nullptr;
    if (Transform* parent = transform()->parent()) {
        // The lookup goes through the parent, so without one the background camera stays null and
        // Init stops at the check below.
        if (Transform* bg = parent->Find(kBgCameraName))
            _bgCamera = bg->sceneObject()->GetComponent<Camera>();
    }
    if (_camera.IsNull() || _bgCamera.IsNull()) {
        Log::ErrorF("SLGCameraController.Init: needs a camera on {0} and a sibling \"{1}\" with a camera",
                    sceneObject()->name(), kBgCameraName);
        // moveStatus_ keeps its value here; on a fresh controller that is PreFreeMove, in which
        // Step does nothing.
        return;
    }
    SetCameraSize(cameraSize);
    // Must come before RecordDirections, which reads the pan axes from this rotation.
    transform()->SetLocalPositionAndRotation(originPosition, Quaternion::Euler(originEulerAngle));
    _bgCamera.Get()->transform()->SetPosition(bgOriginPosition);
    const Screen& screen = Application::Current().screen();
    // Screen centre in pixels, (960, 540) for a 1920 x 1080 screen. It is taken once, so after a
    // change of screen size glides keep aiming with the old centre until Init runs again.
    _centerPos =
        Vector3(static_cast<float>(screen.width()) / 2.0f, static_cast<float>(screen.height()) / 2.0f, 0.0f);
    RecordDirections();
    _isDragging = false;
    moveStatus_ = CameraMoveStatus::FreeMove;
}

// Captures the pan axes once; turning a camera later does not turn the pan until Init runs again.
void SLGCameraController::RecordDirections() {
    const Transform* main = transform();
    _mainCameraRight = main->right();
    Vector3 forward = main->forward();
    // Dropping y keeps the main camera at its height, and normalizing afterwards keeps the tilt
    // from slowing the pan: (0.5, -0.7, 0.5) becomes about (0.7, 0, 0.7).
    forward.y = 0.0f;
    _mainCameraForward = forward.normalized();
    const Transform* bg = _bgCamera.Get()->transform();
    _bgCameraRight = bg->right();
    // This camera looks straight down, so its up axis is the one that lies in the plane and serves
    // as forward.
    _bgCameraForward = bg->up();
}

// Both sizes derive from the clamped value, so their ratio holds at the limits too: with the
// defaults 30 gives 30 and 10, while 500 is cut to 200 and gives about 66.7 for the background.
void SLGCameraController::SetCameraSize(float size) {
    const float clamped =
        Mathf::Clamp(size, static_cast<float>(cameraSizeMin), static_cast<float>(cameraSizeMax));
    if (Camera* main = _camera.TryGet()) main->SetOrthographicSize(clamped);
    if (Camera* bg = _bgCamera.TryGet()) bg->SetOrthographicSize(clamped / _bgCameraSizeOffset);
}

Camera* SLGCameraController::GetMainCamera() const { return _camera.TryGet(); }
Camera* SLGCameraController::GetBgCamera() const { return _bgCamera.TryGet(); }

// The upper limit comes before the lower one: Range(5, 3, 1) gives 3.
float SLGCameraController::Range(float input, float max, float min) {
    if (input < min) return min;
    if (input > max) return max;
    return input;
}

bool SLGCameraController::BgHit(const Vector3& screenPoint, Vector3& point) const {
    const Camera* bg = _bgCamera.TryGet();
    if (!bg) return false;
    RaycastHit hit;
    if (!Physics::Raycast(bg->ScreenPointToRay(screenPoint), hit)) return false;
    // Written only on a hit, so after a false return the caller's point holds nothing usable.
    point = hit.point;
    return true;
}

void SLGCameraController::OnPointDown() {
    // A new origin in the middle of a drag would make the view jump, so presses count only before
    // scripts switch dragging on.
    if (_isDragging || moveStatus_ != CameraMoveStatus::FreeMove) return;
    Vector3 point;
    if (BgHit(Input::mousePosition(), point)) _startPosition = point;
    _isDragging = false;
}

// Releases during a glide are ignored here, because StepGlide reads the button itself when it
// ends. In PreFreeMove the release completes the press that outlasted the glide, and only then can
// a drag move the cameras.
void SLGCameraController::OnPointUp() {
    if (moveStatus_ == CameraMoveStatus::FreeMove) {
        _isDragging = false;
    } else if (moveStatus_ == CameraMoveStatus::PreFreeMove) {
        moveStatus_ = CameraMoveStatus::FreeMove;
    }
}

void SLGCameraController::SetPlayerRunning(bool /*isRunning*/, const Vector3& targetCellPos,
                                           float syncSpeed) {
    StartGlide(targetCellPos, syncSpeed, CameraMoveStatus::SyncPlayer);
}

void SLGCameraController::SyncCameraToPlayer(const Vector3& playerPos, float syncSpeed) {
    StartGlide(playerPos, syncSpeed, CameraMoveStatus::QuickToPlayer);
}

// Projects the world point to the screen with the main camera, then from that pixel onto the plane
// with the background camera. All state is written after both lookups succeed, so a refused
// request leaves a running glide untouched. An accepted one replaces it, and a replaced quick
// glide never calls cameraSyncToPlayer.
bool SLGCameraController::StartGlide(const Vector3& worldPoint, float syncSpeed, CameraMoveStatus status) {
    const Camera* main = _camera.TryGet();
    if (!main) return false;
    Vector3 point;
    if (!BgHit(main->WorldToScreenPoint(worldPoint), point)) return false;
    _centerTargetPos = point;
    _isDragging = false;
    _playerSnycSpeed = syncSpeed;
    // Without this reset the last distance of an earlier glide could make the first step look as
    // if it had stopped shrinking.
    preLength = std::numeric_limits<float>::max();
    moveStatus_ = status;
    return true;
}

void SLGCameraController::Step(float stepTime) {
    switch (moveStatus_) {
        case CameraMoveStatus::PreFreeMove:
            break;
        case CameraMoveStatus::FreeMove:
            if (_isDragging) StepDrag(stepTime);
            break;
        case CameraMoveStatus::SyncPlayer:
        case CameraMoveStatus::QuickToPlayer:
            StepGlide(stepTime);
            break;
    }
}

// Pans against the pointer's offset from the press point, so the ground follows the pointer and
// the offset shrinks as it catches up. The strength is the squared distance, capped: an offset of
// 0.5 along x gives -0.25 * 12 = -3, and from 1 unit upwards it stays at -12.
void SLGCameraController::StepDrag(float stepTime) {
    Vector3 point;
    if (!BgHit(Input::mousePosition(), point)) return;
    const Vector3 d = point - _startPosition;
    const float s = std::min(d.sqrMagnitude(), _maxDragLength);
    const Vector3 n = d.normalized();
    _horizontal = -s * n.x * _dragSpeed;
    _vertical = -s * n.z * _dragSpeed;
    MoveOffset(_horizontal, _vertical, stepTime);
}

void SLGCameraController::StepGlide(float stepTime) {
    Vector3 point;
    // On a miss the step is skipped and the glide stays active.
    if (!BgHit(_centerPos, point)) return;
    const Vector3 d = point - _centerTargetPos;
    const float s = d.sqrMagnitude();
    const Vector3 n = d.normalized();
    const Vector3 bg = _bgCamera.Get()->transform()->position();
    const bool nearX = bg.x < _bgCameraMinX + kBoundMargin || bg.x > _bgCameraMaxX - kBoundMargin;
    const bool nearZ = bg.z < _bgCamerMinZ + kBoundMargin || bg.z > _bgCameraMaxZ - kBoundMargin;
    // Both lengths are squared: the default 0.01 means 0.1 units from the target. A distance that
    // no longer shrinks ends the glide too, which stops it from swinging around the target.
    const bool arrived = s < _minLength || s >= preLength;
    // Held means no useful motion is left: both axes are at a bound, or one is and the remaining
    // direction has almost no part along the other. At x = -8.55 (within 0.1 of -8.6) with n.z =
    // 0.05 the glide ends.
    const bool held = (nearX && nearZ) || (nearX && std::fabs(n.z) < kBoundMargin) ||
                      (nearZ && std::fabs(n.x) < kBoundMargin);
    if (arrived || held) {
        // Read before moveStatus_ is overwritten. The callback runs last, so a script can start a
        // new glide from it without this step overwriting the new state.
        const bool quick = moveStatus_ == CameraMoveStatus::QuickToPlayer;
        moveStatus_ = Input::GetMouseButton(0) ? CameraMoveStatus::PreFreeMove : CameraMoveStatus::FreeMove;
        if (quick) cameraSyncToPlayer.Call();
        return;
    }
    preLength = s;
    const float cx = Mathf::Clamp(n.x, -1.0f, 1.0f);
    const float cz = Mathf::Clamp(n.z, -1.0f, 1.0f);
    float speed = _playerSnycSpeed;
    // Damping multiplies the gain by the squared distance, kept within the two limits. With gain
    // 0.15 and limits 0.1 and 2, s = 0.5 gives 0.075 and s = 9 gives 0.3; the lower limit keeps
    // the end of the glide from crawling. Quick glides use the plain gain.
    if (moveStatus_ == CameraMoveStatus::SyncPlayer && _isSyncPlayerDamp) {
        if (s < _syncPlayerMinLength) {
            speed = _syncPlayerMinLength * _playerSnycSpeed;
        } else if (s > _syncPlayerMaxLength) {
            speed = _syncPlayerMaxLength * _playerSnycSpeed;
        } else {
            speed = s * _playerSnycSpeed;
        }
    }
    _horizontal = -cx * speed;
    _vertical = -cz * speed;
    MoveOffset(_horizontal, _vertical, stepTime);
}

void SLGCameraController::MoveOffset(float horizontal, float vertical, float stepTime) {
    Camera* bgCamera = _bgCamera.TryGet();
    if (!bgCamera) return;
    float h = horizontal * kPanScale;
    float v = vertical * kPanScale;
    Transform* bg = bgCamera->transform();
    const Vector3 p = bg->position();
    // Both factors scale the background's forward part: v = 0.6 moves it 0.6 * 0.3333 * 0.7071,
    // about 0.14.
    auto targetOf = [&](float hh, float vv) {
        return p + _bgCameraRight * (hh * _moveAngel) +
               _bgCameraForward * (vv * _moveAngel * _moveAngelOffset);
    };
    Vector3 target = targetOf(h, v);
    // A camera already past a bound may still move back inside; one inside may step once past it.
    const bool xBlocked = (h < 0 && target.x < _bgCameraMinX && p.x < _bgCameraMinX) ||
                          (h > 0 && target.x > _bgCameraMaxX && p.x > _bgCameraMaxX);
    // The signs of h and v stand for directions on world x and z, so these tests need the
    // background camera's right axis to point to +x and its up axis to +z.
    const bool zBlocked = (v > 0 && target.z > _bgCameraMaxZ && p.z > _bgCameraMaxZ) ||
                          (v < 0 && target.z < _bgCamerMinZ && p.z < _bgCamerMinZ);
    if (xBlocked) h = 0.0f;
    if (zBlocked) v = 0.0f;
    // The free axis still moves. The main camera uses the same h and v below, so both cameras stop
    // on a blocked axis together.
    if (xBlocked || zBlocked) target = targetOf(h, v);
    // With the default rate of 120 a step of 0.02 s gives 2.4, cut to 1, so the whole offset is
    // applied; only steps under 1/120 s apply part of it.
    const float t = Mathf::Clamp01(stepTime * moveSpeed);
    bg->SetPosition(Vector3::Lerp(p, target, t));
    Transform* main = transform();
    const Vector3 q = main->position() + _mainCameraRight * h + _mainCameraForward * v;
    main->SetPosition(Vector3::Lerp(main->position(), q, t));
}

namespace {
// From scripts a pan takes the current step time (the physics step inside one).
void Pan(SLGCameraController& c, float horizontal, float vertical) {
    // Bypasses the state machine, so a script pan also acts during a glide.
    c.MoveOffset(horizontal, vertical, static_cast<float>(c.world()->time().deltaTime()));
}
}  // namespace

void SLGCameraController::Reflect(ClassBuilder<SLGCameraController>& c) {
    c.Doc(
        "The world map's main and background cameras: drag pan and glides back to the player, per physics "
        "step.");
    c.Field("originPosition", &SLGCameraController::originPosition)
        .Doc("main camera local position after Init");
    c.Field("originEulerAngle", &SLGCameraController::originEulerAngle)
        .Doc("main camera local rotation after Init");
    c.Field("bgOriginPosition", &SLGCameraController::bgOriginPosition)
        .Doc("background camera position after Init");
    c.Field("cameraSizeMin", &SLGCameraController::cameraSizeMin);
    c.Field("cameraSizeMax", &SLGCameraController::cameraSizeMax);
    c.Field("moveSpeed", &SLGCameraController::moveSpeed)
        .Doc("interpolation rate of camera moves, per second");
    c.Field("_bgCameraSizeOffset", &SLGCameraController::_bgCameraSizeOffset)
        .Doc("background size = main size / this");
    c.Field("_moveAngel", &SLGCameraController::_moveAngel)
        .Doc("background motion relative to the main camera");
    c.Field("_moveAngelOffset", &SLGCameraController::_moveAngelOffset)
        .Doc("extra scale along the background up axis");
    c.Field("_bgCameraMinX", &SLGCameraController::_bgCameraMinX);
    c.Field("_bgCameraMaxX", &SLGCameraController::_bgCameraMaxX);
    c.Field("_bgCamerMinZ", &SLGCameraController::_bgCamerMinZ);
    c.Field("_bgCameraMaxZ", &SLGCameraController::_bgCameraMaxZ);
    c.Field("_dragSpeed", &SLGCameraController::_dragSpeed);
    c.Field("_playerSnycSpeed", &SLGCameraController::_playerSnycSpeed)
        .Doc("glide gain (set by each glide request)");
    c.Field("_minLength", &SLGCameraController::_minLength)
        .Doc("squared distance under which a glide has arrived");
    c.Field("_maxDragLength", &SLGCameraController::_maxDragLength)
        .Doc("cap on the squared drag distance per step");
    c.Field("_camera", &SLGCameraController::_camera).Doc("main camera (set by Init)");
    c.Field("_bgCamera", &SLGCameraController::_bgCamera).Doc("background camera (set by Init)");
    c.Field("cameraSyncToPlayer", &SLGCameraController::cameraSyncToPlayer)
        .Doc("called when a quick glide ends");
    c.Field("_isSyncPlayerDamp", &SLGCameraController::_isSyncPlayerDamp)
        .Doc("damped glide speed follows the distance");
    c.Field("_syncPlayerMinLength", &SLGCameraController::_syncPlayerMinLength);
    c.Field("_syncPlayerMaxLength", &SLGCameraController::_syncPlayerMaxLength);
    c.Property("CameraMoveStatus", &SLGCameraController::MoveStatus).Doc("the current state");
    c.Property("IsDragging", &SLGCameraController::IsDragging);
    c.Method("Init", &SLGCameraController::Init).Args({"cameraSize"});
    c.Method("SetCameraSize", &SLGCameraController::SetCameraSize).Args({"size"});
    c.Method("GetMainCamera", &SLGCameraController::GetMainCamera);
    c.Method("GetBgCamera", &SLGCameraController::GetBgCamera);
    c.Method("OnPointDown", &SLGCameraController::OnPointDown);
    c.Method("OnPointUp", &SLGCameraController::OnPointUp);
    c.Method("SetIsDragging", &SLGCameraController::SetIsDragging).Args({"isDragging"});
    c.Method("SetPlayerRunning", &SLGCameraController::SetPlayerRunning)
        .Args({"isRunning", "targetCellPos", "syncSpeed"})
        .Doc("damped glide towards the background point under a world point");
    c.Method("SyncCameraToPlayer", &SLGCameraController::SyncCameraToPlayer)
        .Args({"playerPos", "syncSpeed"})
        .Doc("quick glide towards a world point; cameraSyncToPlayer() when it ends");
    // Bound to Pan, not to the member, so scripts pass two numbers and no step time.
    c.Method("MoveOffset", &Pan).Args({"horizontal", "vertical"}).Doc("pans both cameras by one step");
    c.StaticMethod("Range", &SLGCameraController::Range).Args({"input", "max", "min"});
}

}  // namespace tessary
