/*
 * Watches the mouse each frame and runs an action when a press lands outside the anchor rectangle.
 * Update converts the press through IsOutside, which compares it with the anchor's edges in the
 * space of the component's parent. A script function is held twice, once wrapped for the call and
 * once for reading back and releasing.
 */
#include "ui/widgets/UITipsExtension.h"

#include <utility>

#include "platform/input/Input.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransformUtility.h"
#include "ui/widgets/UICameraLookup.h"

namespace tessary {

Camera* UITipsExtension::UICamera() {
    // A camera assigned beforehand is used as it is; otherwise the lookup runs once, and a null
    // result is remembered.
    if (!cameraLooked_ && !uicamera) {
        cameraLooked_ = true;
        uicamera = Handle<Camera>(FindUICamera(transform()));
    }
    return uicamera.TryGet();
}

bool UITipsExtension::IsOutside(const Vector2& screenPoint) {
    RectTransform* a = anchor.TryGet();
    RectTransform* parent = RectTransform::Of(transform()->parent());
    // When the test cannot be made, the answer is false, so the action does not run.
    if (!a || !parent) return false;
    Vector2 p;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, screenPoint, UICamera(), p)) return false;
    // This position is relative to the anchor's own parent, so the comparison needs the anchor to
    // share the component's parent space.
    const Vector3 local = a->localPosition();
    const Vector2 size = a->sizeDelta();
    const Vector2 pivot = a->pivot();
    // Moves from the pivot to the centre: position (0, 0), pivot (0, 1) and size 200 by 100 give
    // (100, -50).
    const Vector2 c{local.x + (0.5f - pivot.x) * size.x, local.y + (0.5f - pivot.y) * size.y};
    const Vector2 h = a->rect().size() * 0.5f;
    // Strict comparisons count the edge as inside; in that example x = 200 is inside and x = 210
    // is outside.
    return p.x > c.x + h.x || p.x < c.x - h.x || p.y > c.y + h.y || p.y < c.y - h.y;
}

void UITipsExtension::Update() {
    if (!anchor || !Input::GetMouseButtonDown(0)) return;
    const Vector3 pointer = Input::mousePosition();
    if (IsOutside({pointer.x, pointer.y}) && downAction) downAction();
}

void UITipsExtension::SetDownAction(LuaFunction fn) {
    scriptAction_ = fn;
    // An unset function becomes an empty std::function, which the test in Update can skip; a
    // wrapping lambda would always look set.
    downAction = fn ? std::function<void()>([fn] { fn.Call(); }) : std::function<void()>();
}

void UITipsExtension::OnDestroy() {
    // Drops the wrapper first, since it holds a copy of the function released next.
    downAction = nullptr;
    scriptAction_.Release();
}

void UITipsExtension::Reflect(ClassBuilder<UITipsExtension>& c) {
    c.Doc("Invokes its action when the pointer goes down outside the anchor rectangle.");
    c.Field("anchor", &UITipsExtension::anchor).Doc("the tip's rectangle");
    c.Field("uicamera", &UITipsExtension::uicamera, kUsageScript).Doc("the camera the pointer is converted with");
    c.Property(
        "downAction", +[](const UITipsExtension& t) { return t.scriptAction_; },
        +[](UITipsExtension& t, LuaFunction fn) { t.SetDownAction(std::move(fn)); });
    c.Method("IsOutside", &UITipsExtension::IsOutside).Args({"screenPoint"});
}

}  // namespace tessary
