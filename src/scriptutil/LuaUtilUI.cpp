/*
 * Backs the script calls that build, wire, query and place UI. The pointer queries share one
 * static result list: RaycastPointer fills it, the query reads what it needs, then empties it
 * before returning, so two queries must not overlap. The wiring functions hand a script function
 * to a UI component, which calls it later. The conversions and the tip placement work out a
 * position from their arguments, the cameras and the current rectangles, and keep nothing.
 */
#include "scriptutil/LuaUtilUI.h"

#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/events/EventHandlers.h"
#include "platform/events/EventSystem.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/events/PointerEventData.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilArgs.h"
#include "ui/visuals/ColorBlend.h"
#include "ui/visuals/PlayUIAnimation.h"
#include "ui/widgets/UITipsExtension.h"

namespace tessary {

// Kept as one static vector because clearing a vector keeps its capacity, so repeated pointer
// queries seldom need to allocate.
std::vector<RaycastResult> LuaUtilUI::list;

namespace {

using luautil::Require;

// Raycasts the pointer position through the current event system into `list`; false without one.
bool RaycastPointer() {
    // Cleared before the early return, so that the list is empty, not stale, when there is no
    // event system.
    LuaUtilUI::list.clear();
    EventSystem* events = EventSystem::current();
    if (!events) return false;
    PointerEventData data(events);
    const Vector3 mouse = Input::mousePosition();
    data.position = Vector2(mouse.x, mouse.y);
    events->RaycastAll(data, LuaUtilUI::list);
    return true;
}

}  // namespace

// Only place, rotation and scale are reset; whatever else the template holds comes along in the
// copy.
SceneObject* LuaUtilUI::NewUIObject(SceneObject* template_, Transform* parent) {
    SceneObject* made = Instantiate(Require(template_, "NewUIObject", "template"), parent, false);
    if (!made) return nullptr;
    Transform* t = made->transform();
    // A RectTransform is placed relative to its anchors, so zero is set as anchored position: a
    // copy anchored to a corner lands on that corner. A plain Transform has no anchors and gets
    // local zero.
    if (RectTransform* rect = RectTransform::Of(t)) {
        rect->SetAnchoredPosition3D(Vector3::zero());
    } else {
        t->SetLocalPosition(Vector3::zero());
    }
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale(Vector3::one());
    return made;
}

void LuaUtilUI::SetAnchorMax(RectTransform* rect, float x, float y) {
    Require(rect, "SetAnchorMax", "rect").SetAnchorMax(Vector2(x, y));
}

void LuaUtilUI::SetImageFillAmount(SceneObject* go, float fillAmount) {
    if (Image* image = Require(go, "SetImageFillAmount", "go").GetComponent<Image>())
        image->SetFillAmount(fillAmount);
}

void LuaUtilUI::AddDropDownData(Dropdown* dropdown, const std::string& data) {
    // AddOptions takes a list, so the one string is wrapped in a vector; calling this repeatedly
    // builds up the options in call order.
    Require(dropdown, "AddDropDownData", "dropdown").AddOptions(std::vector<std::string>{data});
}

void LuaUtilUI::AddClickEvent(SceneObject* go, LuaFunction func) {
    Button* button = Require(go, "AddClickEvent", "go").GetComponent<Button>();
    if (!button) throw std::runtime_error("LuaUtil.AddClickEvent: " + go->name() + " has no Button");
    // Without this, setting up the same button again would stack listeners and one click would run
    // several functions. It also drops listeners that other code has added.
    button->onClick.RemoveAllListeners();
    // Held for the button's life: every click calls it.
    button->onClick.AddListener([func] { func.Call(); });
}

void LuaUtilUI::AddTipsExtensionAction(SceneObject* go, LuaFunction func, Camera* camera) {
    UITipsExtension* tips = Require(go, "AddTipsExtensionAction", "go").GetComponent<UITipsExtension>();
    // A missing component is only logged here, unlike in AddClickEvent, so the script carries on
    // without the action.
    if (!tips) {
        Log::Error("UITipsExtension is not found on " + go->name());
        return;
    }
    // The camera is stored before the action is installed, so the action is never in place with
    // the camera of an earlier call.
    tips->uicamera = camera;
    tips->SetDownAction(std::move(func));
}

// The first call adds the PlayUIAnimation and later calls register further events on the same one.
// A null object is ignored without a log entry, and the action is then never run.
void LuaUtilUI::AddAnimatorEvent(SceneObject* go, const std::string& name, LuaFunction action, float time) {
    if (!go) return;
    PlayUIAnimation* play = go->GetComponent<PlayUIAnimation>();
    if (!play) play = go->AddComponent<PlayUIAnimation>();
    play->AddEvent(name, std::move(action), time);
}

void LuaUtilUI::SetAlphaTransTime(SceneObject* obj, float delayTime, float useTime) {
    AlphaUITrans* fade = Require(obj, "SetAlphaTransTime", "obj").GetComponentInChildren<AlphaUITrans>();
    if (!fade) throw std::runtime_error("LuaUtil.SetAlphaTransTime: no AlphaUITrans on or below " + obj->name());
    fade->SetDelayTime(delayTime, useTime);
}

bool LuaUtilUI::HitOnUI() {
    // RaycastPointer must stand on the left of the test, because it is what fills the list.
    const bool hit = RaycastPointer() && !list.empty();
    // Emptied at once so that the list does not hold on to scene objects that may be destroyed
    // before the next query.
    list.clear();
    return hit;
}

// Without an event system HitOnUI is false, so this answers true and the pointer counts as free of
// UI.
bool LuaUtilUI::isNotClickUI() { return !HitOnUI(); }

SceneObject* LuaUtilUI::GetHitObject() {
    // The first result is the topmost one. Its object pointer is copied out before the list is
    // cleared, as the result itself is gone after that.
    SceneObject* hit = RaycastPointer() && !list.empty() ? list.front().object() : nullptr;
    list.clear();
    if (!hit) return nullptr;
    // The raycast often hits a child graphic, such as the label of a button. The lookup climbs
    // from there to the nearest object that handles events, so the script gets the button; a
    // graphic with no handler above it is returned itself.
    SceneObject* handler = ExecuteEvents::GetEventHandler<IEventSystemHandler>(hit);
    return handler ? handler : hit;
}

Vector2 LuaUtilUI::GetScreenPointToRectangle(RectTransform* uiparent, const Vector2& vec, Camera* uicamera) {
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(Require(uiparent, "GetScreenPointToRectangle",
                                                                     "uiparent"),
                                                             vec, uicamera, local);
    return local;
}

Vector2 LuaUtilUI::GetWorldToScreenPos(const Vector3& worldPos, Camera* worldCamera) {
    return RectTransformUtility::WorldToScreenPoint(worldCamera, worldPos);
}

// Every second row shifts the column back by one. For x 3 and z 5, z / 2 is 2, so the cell lies at
// firstCellPos + 1 * xOffset + 5 * zOffset. For z -3 the quotient is -1, not -2, so x 0 gives
// column 1; a floor division would move the cells of odd negative rows.
Vector3 LuaUtilUI::GetSLGBgMapCellPosition(int x, int z, const Vector3& firstCellPos, const Vector3& xOffset,
                                           const Vector3& zOffset) {
    // z / 2 truncates toward zero, as the map's authoring tool does.
    const float column = static_cast<float>(x - z / 2);
    return firstCellPos + xOffset * column + zOffset * static_cast<float>(z);
}

Vector3 LuaUtilUI::UIPositionToWorldPosition(Camera* uiCamera, const Vector3& uiPosition, Camera* worldCamera) {
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(uiCamera, uiPosition);
    // Despite the function's name the result is a viewport position, not a world one: x 0.5 is the
    // middle of worldCamera's view. The screen point has no depth, hence the 0 for z.
    return Require(worldCamera, "UIPositionToWorldPosition", "worldCamera")
        .ScreenToViewportPoint(Vector3(screen.x, screen.y, 0.0f));
}

Rect LuaUtilUI::GetAdpaterRect() {
    const Screen& screen = Application::Current().screen();
    // Both sizes are cast first, since an integer 1080 / 1920 would be 0. A 1920 by 1080 screen
    // gives w = 0.5625 * 0.56 = 0.315 and a left edge of 0.3425, a centred strip of full height.
    // On screens taller than about 1.79 times their width, w exceeds 1 and the left edge turns
    // negative.
    const float w = static_cast<float>(screen.height()) / static_cast<float>(screen.width()) * 0.56f;
    return Rect((1.0f - w) / 2.0f, 0.0f, w, 1.0f);
}

// Works in the view's local space with a box given by min and max. Example without offsets: view
// 1000 by 600, item 100 by 80 at (400, 250) with scale 1, tip 200 by 100. The corner is (350, 290)
// and the box reaches (550, 390); it moves 50 left and 90 down to (300, 200)-(500, 300), so the
// tip is put at (400, 250).
void LuaUtilUI::CalculateTipPosition(RectTransform* view, RectTransform* anchor, RectTransform* clickItem,
                                     float offsetX, float offsetY) {
    RectTransform& space = Require(view, "CalculateTipPosition", "view");
    RectTransform& tip = Require(anchor, "CalculateTipPosition", "anchor");
    RectTransform& item = Require(clickItem, "CalculateTipPosition", "clickItem");
    // Brings the item into the view's space, where it can be compared with the view's edges even
    // if the two have different parents.
    const Vector3 p = space.InverseTransformPoint(item.position());
    const Vector3 scale = item.localScale();
    const Rect itemRect = item.rect();
    // The click item's upper-left corner; the tip's box extends right and up from it.
    const Vector2 corner(p.x - scale.x * itemRect.width / 2.0f, p.y + scale.y * itemRect.height / 2.0f);
    const Rect tipRect = tip.rect();
    Vector2 min(corner.x + offsetX, corner.y + offsetY);
    Vector2 max(min.x + tipRect.width, min.y + tipRect.height);
    const Rect viewRect = space.rect();
    // The limits run from minus half to plus half, which takes the view's local origin to be its
    // centre. In the same way the corner above assumes an item with a centred pivot, and counts
    // the item's own scale but not that of its parents.
    const float halfW = viewRect.width / 2.0f;
    const float halfH = viewRect.height / 2.0f;
    // Moves both corners together, so the box keeps its size.
    auto shift = [&](float dx, float dy) {
        min.x += dx;
        max.x += dx;
        min.y += dy;
        max.y += dy;
    };
    // The order decides what happens to a tip wider than the view: the right edge is handled after
    // the left, so the tip ends flush right and sticks out on the left.
    if (min.x < -halfW) shift(-halfW - min.x, 0.0f);
    if (max.x > halfW) shift(-(max.x - halfW), 0.0f);
    if (max.y > halfH) shift(0.0f, -(max.y - halfH));
    // The middle of the box is assigned, which fits a tip with a centred pivot and anchors at the
    // centre of the view.
    tip.SetAnchoredPosition(Vector2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f));
}

// Scripts look these functions up by the exact strings, so unusual spellings such as
// GetAdpaterRect and isNotClickUI have to stay as they are.
void RegisterLuaUtilUI() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilUI;
        c.StaticMethod("NewUIObject", &S::NewUIObject)
            .Args({"template", "parent"})
            .Doc("a copy of template under parent, placed at zero, unrotated, scale one");
        c.StaticMethod("SetAnchorMax", &S::SetAnchorMax).Args({"rect", "x", "y"});
        c.StaticMethod("SetImageFillAmount", &S::SetImageFillAmount)
            .Args({"go", "fillAmount"})
            .Doc("ignored when go has no Image");
        c.StaticMethod("AddDropDownData", &S::AddDropDownData).Args({"dropdown", "data"}).Doc("appends one option");
        c.StaticMethod("AddClickEvent", &S::AddClickEvent)
            .Args({"go", "func"})
            .Doc("the button's only listener becomes func (held for good)");
        c.StaticMethod("AddTipsExtensionAction", &S::AddTipsExtensionAction)
            .Args({"go", "func", "camera"})
            .Doc("func runs when the pointer goes down outside the tip (UITipsExtension on go)");
        c.StaticMethod("AddAnimatorEvent", &S::AddAnimatorEvent)
            .Args({"go", "name", "action", "time"})
            .Doc("action runs when clip `name` passes `time` seconds (PlayUIAnimation added when missing)");
        c.StaticMethod("SetAlphaTransTime", &S::SetAlphaTransTime)
            .Args({"obj", "delayTime", "useTime"})
            .Doc("delay and blend rate of the first AlphaUITrans on or below obj");
        c.StaticMethod("HitOnUI", &S::HitOnUI).Doc("true when a UI element is under the pointer");
        c.StaticMethod("isNotClickUI", &S::isNotClickUI).Doc("true when no UI element is under the pointer");
        c.StaticMethod("GetHitObject", &S::GetHitObject)
            .Doc("the topmost UI element under the pointer (or its nearest event handler), or nil");
        c.StaticMethod("GetScreenPointToRectangle", &S::GetScreenPointToRectangle)
            .Args({"uiparent", "vec", "uicamera"})
            .Doc("the screen point in uiparent's local rectangle space");
        c.StaticMethod("GetWorldToScreenPos", &S::GetWorldToScreenPos).Args({"worldPos", "worldCamera"});
        c.StaticMethod("GetSLGBgMapCellPosition", &S::GetSLGBgMapCellPosition)
            .Args({"x", "z", "firstCellPos", "xOffset", "zOffset"})
            .Doc("firstCellPos + (x - z // 2) * xOffset + z * zOffset (z // 2 toward zero)");
        c.StaticMethod("UIPositionToWorldPosition", &S::UIPositionToWorldPosition)
            .Args({"uiCamera", "uiPosition", "worldCamera"})
            .Doc("uiPosition as seen by uiCamera, in worldCamera's viewport coordinates (0..1)");
        c.StaticMethod("GetAdpaterRect", &S::GetAdpaterRect)
            .Doc("((1 - w) / 2, 0, w, 1) with w = screen height / screen width * 0.56");
        c.StaticMethod("CalculateTipPosition", &S::CalculateTipPosition)
            .Args({"view", "anchor", "clickItem", "offsetX", "offsetY"})
            .Doc("places the tip right and up from the click item's upper-left corner, inside the view");
    });
}

}  // namespace tessary
