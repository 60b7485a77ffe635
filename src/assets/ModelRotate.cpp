/*
 * Turns a horizontal drag into rotation across three events that share a picked transform and a
 * running angle. The start of the drag fills both, each move changes the angle and writes it to
 * the transform, and the end clears them.
 */
#include "assets/ModelRotate.h"

#include <algorithm>
#include <cmath>

#include "assets/RenderTextureManager.h"
#include "platform/app/Application.h"
#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/time/Time.h"

namespace tessary {

void ModelRotate::OnBeginDrag(PointerEventData& eventData) {
    RenderTextureManager* manager = RenderTextureManager::GetInstance();
    if (!manager) return;
    // Comes before both loops, which must see the same order for the column to match the model.
    manager->SortTargets();
    int count = 0;
    for (const auto& handle : manager->Target) count += handle->activeSelf() ? 1 : 0;
    const int width = Application::Current().screen().width();
    if (count == 0 || width <= 0) return;
    const double column = static_cast<double>(width) / count;
    // With width 1000 and 3 active models a column is about 333.3 wide: x = 700 gives 2, and x =
    // 1000 gives 3, clamped to 2.
    const int index = std::clamp(static_cast<int>(std::floor(eventData.position.x / column)), 0, count - 1);
    int seen = 0;
    for (const auto& handle : manager->Target) {
        if (!handle->activeSelf()) continue;
        // Inactive models were skipped above, so `seen` counts active ones only, just as `index`
        // does.
        if (seen++ != index) continue;
        _targetTransform = Handle<Transform>(handle->transform());
        _eulerAngles = handle->transform()->localEulerAngles();
        return;
    }
}

void ModelRotate::OnDrag(PointerEventData& eventData) {
    Transform* target = _targetTransform.TryGet();
    if (!target) return;
    // With delta x 10, speed 50, direction (0, 1, 0) and a 0.02 s frame, y drops by 10 degrees.
    _eulerAngles =
        _eulerAngles - (direction * (eventData.delta.x * speed)) * static_cast<float>(Time::deltaTime());
    target->SetLocalEulerAngles(_eulerAngles);
}

void ModelRotate::OnEndDrag(PointerEventData& /*eventData*/) {
    _targetTransform = Handle<Transform>();
    _eulerAngles = Vector3(0, 0, 0);
}

void ModelRotate::Reflect(ClassBuilder<ModelRotate>& c) {
    c.Doc("Turns a render-texture model while the pointer drags over the image.");
    c.Field("speed", &ModelRotate::speed);
    c.Field("direction", &ModelRotate::direction);
    c.Field("_targetTransform", &ModelRotate::_targetTransform, kUsageScript);
    c.Field("_eulerAngles", &ModelRotate::_eulerAngles, kUsageScript);
}

}  // namespace tessary
