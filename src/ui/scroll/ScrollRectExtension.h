#pragma once
// ScrollRectExtension: a scroll view for one axis inside another scroll view. A drag that starts
// across its axis (|dx| > |dy| decides) goes to the enclosing scroll view instead, from begin to
// end; wheel scrolls likewise. Set both axes and only horizontal stays, with a warning.
#include "platform/scene/Handle.h"
#include "platform/ui/ScrollRect.h"

namespace tessary {

class ScrollRectExtension : public ScrollRect {
    TESSARY_COMPONENT(ScrollRectExtension, ScrollRect)

public:
    enum class Direction : int { Horizontal = 0, Vertical = 1 };
    static void Reflect(ClassBuilder<ScrollRectExtension>& c);

    Handle<ScrollRect> upperScroll;
    Direction dir = Direction::Horizontal;
    Direction dragDir = Direction::Horizontal;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

protected:
    void Awake() override;

private:
    bool ToUpper() const { return upperScroll.TryGet() && dragDir != dir; }
};

}  // namespace tessary
