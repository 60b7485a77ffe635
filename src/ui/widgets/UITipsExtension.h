#pragma once
// UITipsExtension: reports a tap outside a tip. Every frame in which `anchor` is set and the primary
// pointer button went down, the pointer is converted into the parent rectangle of the component's
// node (with the UI camera); outside the anchor's rectangle (its edges count as inside) it invokes
// downAction.
#include <functional>

#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

class UITipsExtension : public Behaviour {
    TESSARY_COMPONENT(UITipsExtension, Behaviour)

public:
    static void Reflect(ClassBuilder<UITipsExtension>& c);

    // Whether a press at the screen point lies outside the anchor (false without an anchor).
    bool IsOutside(const Vector2& screenPoint);

    // A script function as the action (held until replaced or the component is destroyed); nil clears it.
    void SetDownAction(LuaFunction fn);

    std::function<void()> downAction;
    Handle<RectTransform> anchor;
    Handle<Camera> uicamera;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    Camera* UICamera();
    bool cameraLooked_ = false;
    LuaFunction scriptAction_;
};

}  // namespace tessary
