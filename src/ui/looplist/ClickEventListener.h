#pragma once
// ClickEventListener: press, release, click and double-click handlers for one object (the loop
// list puts one on its scroll bar so it does not snap while the bar is held). Handlers receive the
// listener's own object and are skipped when unset.
#include <functional>

#include "platform/events/EventHandlers.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class ClickEventListener : public Behaviour,
                           public IPointerClickHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler {
    TESSARY_COMPONENT(ClickEventListener, Behaviour)

public:
    using Handler = std::function<void(SceneObject*)>;

    static void Reflect(ClassBuilder<ClickEventListener>& c);

    // The object's listener, added when it has none; null for no object.
    static ClickEventListener* Get(SceneObject* obj);

    void SetClickEventHandler(Handler handler) { mClickedHandler = std::move(handler); }
    void SetDoubleClickEventHandler(Handler handler) { mDoubleClickedHandler = std::move(handler); }
    void SetPointerDownHandler(Handler handler) { mOnPointerDownHandler = std::move(handler); }
    void SetPointerUpHandler(Handler handler) { mOnPointerUpHandler = std::move(handler); }
    bool IsPressd() const { return mIsPressed; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    Handler mClickedHandler;
    Handler mDoubleClickedHandler;
    Handler mOnPointerDownHandler;
    Handler mOnPointerUpHandler;
    bool mIsPressed = false;
};

}  // namespace tessary
