#pragma once
// The camera family of native.LuaUtil: the follow camera (CameraControl) and its colour grading
// (CameraFX), fog, culling masks and the render-to-texture previews (RenderTextureManager and
// temporary textures). Functions that need the follow camera or the preview camera fail with a
// script error when the scene has none.
#include <memory>
#include <string>

#include "actors/CameraFX.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;
class RenderTexture;

struct LuaUtilCamera {
    static Camera* GetCamera(const std::string& tag);
    static Camera* GetWorldCamera();
    static Vector3 GetCameraPosition(bool isLocal);
    static Vector2 GetCameraRotate();
    static void ChangeCameraRotate(float x, float y);
    static void ChangeCameraRotateV2(const Vector2& rotate);
    static void SetLookPlayer(SceneObject* go, float recordData);
    static void ResetLookPlayer();
    static void SetCameraControlInit(bool isInit);
    static void ChangeCameraToFirstPerson(SceneObject* player, float speed, const Vector3& offset);
    static void SetCameraCullingMask(Camera* camera, int mask);
    static void EnableFog(bool isenable);
    static void TweenCameraFx(SceneObject* camera, const CameraFxArgs& startArgs, const CameraFxArgs& endArgs,
                              float duration, LuaFunction complate);
    static void SetCameraFxEnabled(SceneObject* camera, bool enabled);

    static std::shared_ptr<RenderTexture> GetRT();
    static void ReleaseRT();
    static void DestroyRtObj(SceneObject* go);
    static void SetRtObject(SceneObject* go, const Vector3& offset);
    static void SetCameraMode(bool orthographic);
    static void SetRTCameraSize(float size);
    static void SetRtTargetActive(bool active);
    static void SetRTCameraEnable(bool enable);
    static Camera* GetRTCamera();
    static std::shared_ptr<RenderTexture> CreateRt(int width, int height);
    static void ReleaseCreateRt(std::shared_ptr<RenderTexture> rt);
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilCamera();

}  // namespace tessary
