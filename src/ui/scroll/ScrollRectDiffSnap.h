#pragma once
// ScrollRectDiffSnap: moves a second layer (targetContent) in proportion to a scroll view's content
// (a parallax layer): after Init(), every value change of scrollRect sets the target's anchored
// position to the content's anchored position x speedDifference.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"

namespace tessary {

class RectTransform;
class ScrollRect;

class ScrollRectDiffSnap : public Behaviour {
    TESSARY_COMPONENT(ScrollRectDiffSnap, Behaviour)

public:
    static void Reflect(ClassBuilder<ScrollRectDiffSnap>& c);

    Handle<ScrollRect> scrollRect;
    Handle<RectTransform> targetContent;
    float speedDifference = 1.0f;
    bool isAwake = false;

    void Init();
    void Apply();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ListenerId mListener;
};

}  // namespace tessary
