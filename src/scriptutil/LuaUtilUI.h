#pragma once
// The UI family of native.LuaUtil: building UI nodes from templates, wiring clicks, tips and
// animation events, pointer queries over the event system, screen and rectangle conversions, and
// placing a tip panel beside the item that was clicked (CalculateTipPosition).
#include <string>
#include <vector>

#include "platform/events/RaycastResult.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;
class Dropdown;
class RectTransform;

struct LuaUtilUI {
    // UI raycast results reused by the pointer queries; empty between calls.
    static std::vector<RaycastResult> list;

    static SceneObject* NewUIObject(SceneObject* template_, Transform* parent);
    static void SetAnchorMax(RectTransform* rect, float x, float y);
    static void SetImageFillAmount(SceneObject* go, float fillAmount);
    static void AddDropDownData(Dropdown* dropdown, const std::string& data);
    static void AddClickEvent(SceneObject* go, LuaFunction func);
    static void AddTipsExtensionAction(SceneObject* go, LuaFunction func, Camera* camera);
    static void AddAnimatorEvent(SceneObject* go, const std::string& name, LuaFunction action, float time);
    static void SetAlphaTransTime(SceneObject* obj, float delayTime, float useTime);
    static bool HitOnUI();
    static bool isNotClickUI();
    static SceneObject* GetHitObject();
    static Vector2 GetScreenPointToRectangle(RectTransform* uiparent, const Vector2& vec, Camera* uicamera);
    static Vector2 GetWorldToScreenPos(const Vector3& worldPos, Camera* worldCamera);
    static Vector3 GetSLGBgMapCellPosition(int x, int z, const Vector3& firstCellPos, const Vector3& xOffset,
                                           const Vector3& zOffset);
    static Vector3 UIPositionToWorldPosition(Camera* uiCamera, const Vector3& uiPosition, Camera* worldCamera);
    static Rect GetAdpaterRect();
    static void CalculateTipPosition(RectTransform* view, RectTransform* anchor, RectTransform* clickItem,
                                     float offsetX, float offsetY);
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilUI();

}  // namespace tessary
