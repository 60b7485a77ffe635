// [scriptutil] Every function of the camera, movement, raycast, animation, effect, UI and tween
// families is reachable under native.LuaUtil and described in the emitted Lua API; the documented
// results on missing objects; the colour-grading tween and temporary render textures.
#include <gtest/gtest.h>

#include <sstream>

#include "ScriptUtilFixture.h"
#include "actors/CameraFX.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/script/LuaApi.h"

namespace tessary {

namespace {

using LuaUtilSceneTest = testing::ScriptUtilFixture;

// Each name is looked up literally, both in the Lua table and in the emitted API text, so it must
// match the binding letter for letter. A function missing from this list is not covered by the
// test below.
constexpr const char* kFunctions[] = {
    // camera and render-to-texture
    "GetCamera", "GetWorldCamera", "GetCameraPosition", "GetCameraRotate", "ChangeCameraRotate",
    "ChangeCameraRotateV2", "SetLookPlayer", "ResetLookPlayer", "SetCameraControlInit", "ChangeCameraToFirstPerson",
    "SetCameraCullingMask", "EnableFog", "TweenCameraFx", "SetCameraFxEnabled", "GetRT", "ReleaseRT", "DestroyRtObj",
    "SetRtObject", "SetCameraMode", "SetRTCameraSize", "SetRtTargetActive", "SetRTCameraEnable", "GetRTCamera",
    "CreateRt", "ReleaseCreateRt",
    // movement and navigation
    "DefaultWaypointMove", "WaypointChangeSpeed", "GetPlayerPoint", "RegisterPlayerPointChanged",
    "ClearPlayerPointChanged", "LockPlayerRotation", "SetMoveAction", "SetAdventureHandStatusChanged", "MoveTarget",
    "StopMove", "SetAgentMoveSpeed", "SetMoveTargetWaitTime", "GetNavMeshPath", "GetNavigation",
    // raycasts
    "RaycastMainCamera", "GetRayCast", "RaycastNonAlloc", "Drag",
    // animation, NPCs and effects
    "ProcessDead", "Revive", "Frozen", "SetAnimationTrigger", "HasAnimClip", "GetAnimClipLength",
    "GetCurAnimatorStatusTime", "GetTimeLineDuration", "PlaySkeletonAnimation", "PlayUiSkeletonAnimation",
    "GetSkeletonAnimationLength", "SetEnviromentTrigger", "SetNpcHook", "RemoveNpcHook", "SetNpcActive", "GetAllNpc",
    "SetPixelProcess", "SetPixelProcessStatus", "ClosePixelProcess", "ChangeDayTime", "ChangeAdventureScreenMaterial",
    "ChangeAdventureScreenMaterialTween", "SetAdventureScreenMaterialDefault", "GetAdventureScreenMaterialColor",
    "SetAdventureScreenMaterialColor", "SetVideoCallback", "PlayVideo",
    // UI building and queries
    "NewUIObject", "SetAnchorMax", "SetImageFillAmount", "AddDropDownData", "AddClickEvent", "AddTipsExtensionAction",
    "AddAnimatorEvent", "SetAlphaTransTime", "HitOnUI", "isNotClickUI", "GetHitObject", "GetScreenPointToRectangle",
    "GetWorldToScreenPos", "GetSLGBgMapCellPosition", "UIPositionToWorldPosition", "GetAdpaterRect",
    "CalculateTipPosition",
    // tweens
    "TweenScaleTo", "TweenPositionTo", "TweenAlphaTo", "SetTweenAnchorPos", "SetTweenTo", "SetScaleAndPos",
    "SetDoScale", "SetScaleAndCallBack",
};

TEST_F(LuaUtilSceneTest, EveryFunctionIsReachableAndDescribed) {
    // The API text is emitted once and then searched for every name.
    std::ostringstream api;
    EmitLuaApi(api);
    for (const char* name : kFunctions) {
        SCOPED_TRACE(name);
        // Indexing a table with an absent key gives nil in Lua, so a missing function shows up as
        // "nil" against "function" under its own trace, and the loop goes on to the next name.
        EXPECT_EQ(Eval<std::string>(std::string("type(native.LuaUtil.") + name + ")"), "function");
        // The closing "(" keeps a name from matching the start of a longer one: without it,
        // "ChangeCameraRotate" would be found in "ChangeCameraRotateV2" and "GetRT" in
        // "GetRTCamera".
        EXPECT_NE(api.str().find(std::string("function native.LuaUtil.") + name + "("), std::string::npos);
    }
    // These lie outside the LuaUtil table, so only their description in the text is checked.
    for (const char* name : {"SimulateExecuteEvents.ExecuteClick(", "SimulateExecuteEvents.CanExecute("})
        EXPECT_NE(api.str().find(name), std::string::npos) << name;
    for (const char* name : {"class native.LuaField", "class native.AutoPvp"})
        EXPECT_NE(api.str().find(name), std::string::npos) << name;
}

TEST_F(LuaUtilSceneTest, MissingObjectsGiveTheDocumentedResults) {
    // Covers three outcomes. Queries return a neutral value: an empty table, false, 0, -1, nil or
    // a fully transparent black. Some actions do nothing and at most log. The last group raises a
    // script error, which pcall catches so that the snippet can go on and look for the function or
    // component name in the message. `plain` is an object without the needed components, while nil
    // is no object at all; the two can take different paths. next(t) == nil tests for emptiness
    // whatever the keys are.
    Run(R"(
        local U = native.LuaUtil
        local plain = native.SceneObject.Create('plain')
        assert(next(U.GetAllNpc(nil)) == nil and next(U.GetAllNpc(plain)) == nil)
        assert(U.HasAnimClip(nil, 'run') == false and U.GetAnimClipLength(nil, 'run') == 0)
        assert(U.GetTimeLineDuration(plain) == 0 and U.GetSkeletonAnimationLength(nil, 'idle') == 0)
        assert(U.SetAdventureScreenMaterialDefault(nil, plain) == -1)
        assert(U.SetAdventureScreenMaterialDefault(plain, plain) == -1)
        assert(U.SetAdventureScreenMaterialColor(nil, plain, native.Color(1, 0, 0, 1)) == -1)
        assert(U.SetAdventureScreenMaterialColor(plain, plain, native.Color(1, 0, 0, 1)) == -1)
        assert(U.GetAdventureScreenMaterialColor(plain, 3) == native.Color(0, 0, 0, 0))
        assert(U.GetCamera('NoSuchTag') == nil)
        U.SetEnviromentTrigger(1)          -- no Enviroment in the scene: nothing
        U.ChangeDayTime(nil, true)
        U.ChangeDayTime(plain, true)
        U.SetCameraFxEnabled(plain, true)
        U.TweenCameraFx(plain, native.CameraFxArgs(1, 1, 1, 0, 0, 0), native.CameraFxArgs(2, 2, 2, 1, 1, 1), 1, nil)
        -- Missing components the row does not excuse are script errors naming the function.
        local ok, err = pcall(U.GetWorldCamera)
        assert(not ok and tostring(err):find('GetWorldCamera'), tostring(err))
        ok, err = pcall(U.ProcessDead, plain)
        assert(not ok and tostring(err):find('AnimationEventView'), tostring(err))
        ok, err = pcall(U.SetAnimationTrigger, plain, 'run')
        assert(not ok and tostring(err):find('Animator'), tostring(err))
        assert(not pcall(U.GetRT))
    )");
    // The two ChangeDayTime calls fail at different points: nil has no object to name, while for
    // `plain` the object exists and its name is part of the message.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ChangeDayTime go is null"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ChangeDayTime runner is null. name:plain"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "plain; fx is null"));
}

TEST_F(LuaUtilSceneTest, TweenCameraFxBlendsTheSixValuesAndCallsBack) {
    SceneObject* cam = world.CreateObject("FxCamera");
    cam->AddComponent<Camera>();
    auto* fx = cam->AddComponent<CameraFX>();
    // Disabled first, so that the enabled() check after the script proves that TweenCameraFx
    // switches the effect on.
    fx->SetEnabled(false);
    Global("cam", cam);
    Run(R"(
        done = 0
        native.LuaUtil.TweenCameraFx(cam, native.CameraFxArgs(1, 1, 1, 0, 0, 0), native.CameraFxArgs(2, 3, 0, 1, -1, 0.5),
                                     0.2, function() done = done + 1 end)
    )");
    EXPECT_TRUE(fx->enabled());
    // No frame has run yet: the starting values are in place as soon as the call returns.
    EXPECT_EQ(fx->brightness, 1.0f);
    // Half of the 0.2 duration. The checks ask only for a value strictly between 1 and 2, so they
    // do not depend on the easing curve.
    Frame(0.1);
    EXPECT_GT(fx->brightness, 1.0f);
    EXPECT_LT(fx->brightness, 2.0f);
    // Four more steps of 0.05 bring the total to 0.3, past the end at 0.2. A `done` of exactly 1
    // thus also shows that the extra frames do not call back again.
    Frame(0.05, 4);
    EXPECT_EQ(Eval<int>("done"), 1);
    // The target was CameraFxArgs(2, 3, 0, 1, -1, 0.5). The last three arguments are blue, red and
    // green in that order, and their distinct values would expose a swap.
    const CameraFxArgs end = fx->GetArgs();
    EXPECT_FLOAT_EQ(end.brightness, 2.0f);
    EXPECT_FLOAT_EQ(end.contrast, 3.0f);
    EXPECT_FLOAT_EQ(end.saturation, 0.0f);
    EXPECT_FLOAT_EQ(end.blue, 1.0f);
    EXPECT_FLOAT_EQ(end.red, -1.0f);
    EXPECT_FLOAT_EQ(end.green, 0.5f);
    // Finishing the tween leaves the effect on; it takes the explicit call below to switch it off.
    EXPECT_TRUE(fx->enabled());
    Run("native.LuaUtil.SetCameraFxEnabled(cam, false)");
    EXPECT_FALSE(fx->enabled());
}

TEST_F(LuaUtilSceneTest, TemporaryRenderTextures) {
    Run(R"(
        local rt = native.LuaUtil.CreateRt(64, 32)
        assert(rt.width == 64 and rt.height == 32)
        native.LuaUtil.ReleaseCreateRt(rt)
    )");
    // The count belongs to the RenderTexture class, not to one texture, so a temporary texture
    // still held elsewhere in the process would fail this check too.
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 0);
}

}  // namespace
}  // namespace tessary
