/*
 * Gives scripts control over the follow camera, its colour effects, fog and the off-screen preview
 * camera. Most functions fetch CameraControl or RenderTextureManager through a small helper and
 * forward the call; the rest act on the camera, object or texture passed in. No pointer to a
 * manager is kept between calls. TweenCameraFx goes on working after it returns: its tween keeps
 * writing to the effect and finally calls a script function. Textures from CreateRt go back
 * through ReleaseCreateRt, while the preview texture has its own pair, GetRT and ReleaseRT.
 */
#include "scriptutil/LuaUtilCamera.h"

#include <stdexcept>

#include "actors/CameraControl.h"
#include "actors/PlayerMoveAgent.h"
#include "assets/RenderTextureManager.h"
#include "platform/log/Log.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/World.h"
#include "platform/tween/SceneTweenTarget.h"
#include "platform/tween/Tweens.h"
#include "script/LuaUtil.h"

namespace tessary {

namespace {

// Asks for the instance on every call, so callers get a reference and need no null test. The
// function name goes into the message to show which script call failed.
CameraControl& Control(const char* function) {
    CameraControl* control = CameraControl::Instance();
    if (!control) throw std::runtime_error(std::string("LuaUtil.") + function + ": the scene has no CameraControl");
    return *control;
}

// The counterpart of Control for the preview functions: all of them from GetRT to GetRTCamera go
// through it, so none has to test for a missing manager.
RenderTextureManager& Previews(const char* function) {
    RenderTextureManager* manager = RenderTextureManager::GetInstance();
    if (!manager)
        throw std::runtime_error(std::string("LuaUtil.") + function + ": the scene has no RenderTextureManager");
    return *manager;
}

// The argument name becomes part of the message, for example "LuaUtil.TweenCameraFx: camera is
// nil".
SceneObject& Require(SceneObject* go, const char* function, const char* argument) {
    if (!go) throw std::invalid_argument(std::string("LuaUtil.") + function + ": " + argument + " is nil");
    return *go;
}

// Blends the six values separately: 0.5 to 1.5 at t = 0.25 gives 0.5 + 0.25 * 1 = 0.75. t is not
// clamped, so a value outside 0 to 1 extrapolates. The constructor takes its values by position,
// with blue before red and green, so this order must be kept.
CameraFxArgs Lerp(const CameraFxArgs& a, const CameraFxArgs& b, float t) {
    auto mix = [t](float x, float y) { return x + t * (y - x); };
    return CameraFxArgs(mix(a.brightness, b.brightness), mix(a.contrast, b.contrast),
                        mix(a.saturation, b.saturation), mix(a.blue, b.blue), mix(a.red, b.red),
                        mix(a.green, b.green));
}

}  // namespace

// Gives null in three cases: no current world, no object with the tag, or no Camera on the object
// found. Only the one object that FindWithTag returns is examined.
Camera* LuaUtilCamera::GetCamera(const std::string& tag) {
    World* world = World::Current();
    SceneObject* tagged = world ? world->FindWithTag(tag) : nullptr;
    return tagged ? tagged->GetComponent<Camera>() : nullptr;
}

// Can still return null: Control guarantees the object, not that it carries a Camera.
Camera* LuaUtilCamera::GetWorldCamera() { return Control("GetWorldCamera").sceneObject()->GetComponent<Camera>(); }

Vector3 LuaUtilCamera::GetCameraPosition(bool isLocal) {
    Transform* t = Control("GetCameraPosition").transform();
    return isLocal ? t->localPosition() : t->position();
}

Vector2 LuaUtilCamera::GetCameraRotate() { return Control("GetCameraRotate").GetCameraRotate(); }

void LuaUtilCamera::ChangeCameraRotate(float x, float y) {
    Control("ChangeCameraRotate").ChangeCameraRotate(Vector2(x, y));
}

// The same operation as ChangeCameraRotate, for scripts that already hold a Vector2, such as the
// one GetCameraRotate returns.
void LuaUtilCamera::ChangeCameraRotateV2(const Vector2& rotate) {
    Control("ChangeCameraRotateV2").ChangeCameraRotate(rotate);
}

void LuaUtilCamera::SetLookPlayer(SceneObject* go, float recordData) {
    Control("SetLookPlayer").SetLookAtObject(go, recordData);
}

void LuaUtilCamera::ResetLookPlayer() { Control("ResetLookPlayer").ResetObject(); }

void LuaUtilCamera::SetCameraControlInit(bool isInit) { Control("SetCameraControlInit").SetInitialize(isInit); }

void LuaUtilCamera::ChangeCameraToFirstPerson(SceneObject* player, float speed, const Vector3& offset) {
    // Checked before the camera is touched, so a nil player throws and leaves the view unchanged.
    SceneObject& p = Require(player, "ChangeCameraToFirstPerson", "player");
    Control("ChangeCameraToFirstPerson").ChangeCameraToFirstPerson(offset);
    // A mover left enabled could go on driving the player along its path while the agent moves it.
    // A player without a mover is fine.
    if (auto* mover = p.GetComponent<WaypointMover>()) mover->SetEnabled(false);
    auto* agent = p.GetComponent<PlayerMoveAgent>();
    // An agent already present is reused, so a repeated call updates the speed instead of adding a
    // second component.
    if (!agent) agent = p.AddComponent<PlayerMoveAgent>();
    agent->moveSpeed = speed;
}

void LuaUtilCamera::SetCameraCullingMask(Camera* camera, int mask) {
    if (!camera) throw std::invalid_argument("LuaUtil.SetCameraCullingMask: camera is nil");
    camera->SetCullingMask(mask);
}

void LuaUtilCamera::EnableFog(bool isenable) {
    // Writes only on a change, so repeating the same value does not touch the render settings.
    if (RenderSettings::fog() != isenable) RenderSettings::SetFog(isenable);
}

void LuaUtilCamera::TweenCameraFx(SceneObject* camera, const CameraFxArgs& startArgs, const CameraFxArgs& endArgs,
                                  float duration, LuaFunction complate) {
    // Applies the start values at once, then runs a progress number from 0 to 1 over duration.
    // Each step blends from the two fixed end points and not from the current colours, so no error
    // builds up. With brightness going from 1 to 2, progress 0.5 sets 1.5.
    SceneObject& go = Require(camera, "TweenCameraFx", "camera");
    CameraFX* fx = go.GetComponent<CameraFX>();
    if (!fx) {
        Log::Error(go.name() + "; fx is null");
        // No tween will start, so OnComplete cannot release the function; it is released here
        // without being called.
        complate.Release();
        return;
    }
    // The start values go in before the effect is enabled, so it does not come on with values left
    // from earlier use.
    fx->SetArgs(startArgs);
    fx->SetEnabled(true);
    // The getter and setter outlive this call and share the number, so it lives on the heap and
    // goes away with the last lambda that holds it.
    auto progress = std::make_shared<float>(0.0f);
    // A handle and not the raw pointer, because the effect may be destroyed while the tween runs;
    // a step then finds nothing and changes nothing.
    Handle<CameraFX> target(fx);
    Tweens::To([progress] { return *progress; },
               [progress, target, startArgs, endArgs](float t) {
                   *progress = t;
                   if (CameraFX* live = target.TryGet()) live->SetArgs(Lerp(startArgs, endArgs, t));
               },
               1.0f, duration)
        .SetTarget(target)
        .OnComplete([complate]() mutable {
            // The call has to come first, since Release gives up the function that Call needs.
            complate.Call();
            complate.Release();
        });
}

void LuaUtilCamera::SetCameraFxEnabled(SceneObject* camera, bool enabled) {
    SceneObject& go = Require(camera, "SetCameraFxEnabled", "camera");
    if (CameraFX* fx = go.GetComponent<CameraFX>()) {
        fx->SetEnabled(enabled);
    } else {
        // A missing effect is only logged, as in TweenCameraFx, whereas a nil camera throws.
        Log::Error(go.name() + "; fx is null");
    }
}

std::shared_ptr<RenderTexture> LuaUtilCamera::GetRT() { return Previews("GetRT").Get3DRenderTexture(); }

void LuaUtilCamera::ReleaseRT() { Previews("ReleaseRT").ReleaseRT(); }

void LuaUtilCamera::DestroyRtObj(SceneObject* go) { Previews("DestroyRtObj").DestroyObject(go); }

void LuaUtilCamera::SetRtObject(SceneObject* go, const Vector3& offset) {
    Previews("SetRtObject").Set3DObject(go, offset.x, offset.y, offset.z);
}

void LuaUtilCamera::SetCameraMode(bool orthographic) { Previews("SetCameraMode").SetCameraMode(orthographic); }

void LuaUtilCamera::SetRTCameraSize(float size) { Previews("SetRTCameraSize").SetCameraSize(size); }

void LuaUtilCamera::SetRtTargetActive(bool active) { Previews("SetRtTargetActive").SetAllActive(active); }

void LuaUtilCamera::SetRTCameraEnable(bool enable) { Previews("SetRTCameraEnable").SetCameraEnable(enable); }

Camera* LuaUtilCamera::GetRTCamera() { return Previews("GetRTCamera").camera(); }

std::shared_ptr<RenderTexture> LuaUtilCamera::CreateRt(int width, int height) {
    auto rt = RenderTexture::GetTemporary(width, height, 1, RenderTextureFormat::ARGB32,
                                          RenderTextureReadWrite::Default);
    // An empty result is passed on as it is. Otherwise both modes are set each time, since a
    // texture from a pool may still carry the settings of its last use.
    if (rt) {
        rt->SetFilterMode(FilterMode::Bilinear);
        rt->SetWrapMode(TextureWrapMode::Clamp);
    }
    return rt;
}

void LuaUtilCamera::ReleaseCreateRt(std::shared_ptr<RenderTexture> rt) {
    // Meant for textures from CreateRt; an empty pointer is ignored. Other copies of the pointer
    // stay alive after this, so scripts must stop using the texture once it has been handed back.
    if (rt) RenderTexture::ReleaseTemporary(rt);
}

void RegisterLuaUtilCamera() {
    // The names in Args are matched to parameters by position, so TweenCameraFx, for instance,
    // must list its five in the order of the C++ signature.
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilCamera;
        c.StaticMethod("GetCamera", &S::GetCamera).Args({"tag"}).Doc("the camera of the object with that tag, or nil");
        c.StaticMethod("GetWorldCamera", &S::GetWorldCamera).Doc("the camera of the CameraControl object");
        c.StaticMethod("GetCameraPosition", &S::GetCameraPosition).Args({"isLocal"});
        c.StaticMethod("GetCameraRotate", &S::GetCameraRotate).Doc("(yaw pivot's yaw, pitch pivot's pitch)");
        c.StaticMethod("ChangeCameraRotate", &S::ChangeCameraRotate).Args({"x", "y"});
        c.StaticMethod("ChangeCameraRotateV2", &S::ChangeCameraRotateV2).Args({"rotate"});
        c.StaticMethod("SetLookPlayer", &S::SetLookPlayer).Args({"go", "recordData"});
        c.StaticMethod("ResetLookPlayer", &S::ResetLookPlayer);
        c.StaticMethod("SetCameraControlInit", &S::SetCameraControlInit).Args({"isInit"});
        c.StaticMethod("ChangeCameraToFirstPerson", &S::ChangeCameraToFirstPerson)
            .Args({"player", "speed", "offset"})
            .Doc("first person at offset; the player's waypoint mover stops, its PlayerMoveAgent gets speed");
        c.StaticMethod("SetCameraCullingMask", &S::SetCameraCullingMask).Args({"camera", "mask"});
        c.StaticMethod("EnableFog", &S::EnableFog).Args({"isenable"});
        c.StaticMethod("TweenCameraFx", &S::TweenCameraFx)
            .Args({"camera", "startArgs", "endArgs", "duration", "complate"})
            .Doc("tweens the CameraFX values of the camera's object from startArgs to endArgs");
        c.StaticMethod("SetCameraFxEnabled", &S::SetCameraFxEnabled).Args({"camera", "enabled"});
        c.StaticMethod("GetRT", &S::GetRT).Doc("the preview camera's render texture");
        c.StaticMethod("ReleaseRT", &S::ReleaseRT);
        c.StaticMethod("DestroyRtObj", &S::DestroyRtObj).Args({"go"});
        c.StaticMethod("SetRtObject", &S::SetRtObject).Args({"go", "offset"});
        c.StaticMethod("SetCameraMode", &S::SetCameraMode).Args({"orthographic"});
        c.StaticMethod("SetRTCameraSize", &S::SetRTCameraSize).Args({"size"});
        c.StaticMethod("SetRtTargetActive", &S::SetRtTargetActive).Args({"active"});
        c.StaticMethod("SetRTCameraEnable", &S::SetRTCameraEnable).Args({"enable"});
        c.StaticMethod("GetRTCamera", &S::GetRTCamera);
        c.StaticMethod("CreateRt", &S::CreateRt)
            .Args({"width", "height"})
            .Doc("a temporary ARGB32 texture, bilinear, clamped");
        c.StaticMethod("ReleaseCreateRt", &S::ReleaseCreateRt).Args({"rt"}).Doc("back to the temporary pool");
    });
}

}  // namespace tessary
