/*
 * Moves an icon in its parent's space while a drag is active. Begin drag prepares the rectangles
 * and raises isDraging, each drag event feeds a screen point to DragTo, and end drag lowers the
 * flag. DragTo can also be called directly, but it depends on an earlier begin drag for both the
 * flag and the rectangles.
 */
#include "ui/widgets/DragIcon.h"

#include "platform/input/Input.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransformUtility.h"
#include "ui/widgets/UICameraLookup.h"

namespace tessary {
namespace {

// The upper test comes first, which decides the result for a negative h: with h = -30, v = 0 gives
// -30 and v = -40 gives 30.
float Limit(float v, float h) {
    if (v > h) return h;
    if (v < -h) return -h;
    return v;
}

}  // namespace

Camera* DragIcon::UICamera() {
    if (!cameraLooked_) {
        // Set before the search, so a failed one is not repeated on every drag step.
        cameraLooked_ = true;
        uicamera = Handle<Camera>(FindUICamera(transform()));
    }
    return uicamera.TryGet();
}

void DragIcon::OnBeginDrag(PointerEventData& /*eventData*/) {
    if (!_init) {
        _init = true;
        RectTransform* own = RectTransform::Of(transform());
        _rectTransform = Handle<RectTransform>(own);
        _parentRectTransform = Handle<RectTransform>(RectTransform::Of(transform()->parent()));
        if (own) {
            // With anchors and pivot centred, the anchored position is the offset between the two
            // centres, which the symmetric limits in DragTo rely on.
            own->SetAnchorMin({0.5f, 0.5f});
            own->SetAnchorMax({0.5f, 0.5f});
            own->SetPivot({0.5f, 0.5f});
        }
    }
    isDraging = true;
}

void DragIcon::OnDrag(PointerEventData& /*eventData*/) {
    const Vector3 pointer = Input::mousePosition();
    DragTo({pointer.x, pointer.y});
}

void DragIcon::DragTo(const Vector2& screenPoint) {
    if (!isDraging) return;
    RectTransform* own = _rectTransform.TryGet();
    RectTransform* parent = _parentRectTransform.TryGet();
    if (!own || !parent) return;
    Vector2 p;
    // When the point cannot be converted, the icon stays where it is.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, screenPoint, UICamera(), p)) return;
    if (RectTransform* view = _viewAnchor.TryGet()) {
        const Vector2 viewSize = view->rect().size();
        const Vector2 iconSize = own->rect().size();
        // Only the view's size counts, not its position. A view 100 wide and an icon 40 wide give
        // a limit of 50 - 20 = 30, so 45 becomes 30.
        p.x = Limit(p.x, viewSize.x / 2 - iconSize.x / 2);
        p.y = Limit(p.y, viewSize.y / 2 - iconSize.y / 2);
    }
    own->SetAnchoredPosition(p);
}

void DragIcon::OnEndDrag(PointerEventData& /*eventData*/) { isDraging = false; }

void DragIcon::Reflect(ClassBuilder<DragIcon>& c) {
    c.Doc("Drags an icon with its centre on the pointer, optionally inside a view area.");
    c.Field("_viewAnchor", &DragIcon::_viewAnchor).Doc("optional rectangle bounding the icon");
    c.Field("isDraging", &DragIcon::isDraging, kUsageScript);
    c.Field("uicamera", &DragIcon::uicamera, kUsageScript);
    c.Method("DragTo", &DragIcon::DragTo).Args({"screenPoint"});
}

}  // namespace tessary
