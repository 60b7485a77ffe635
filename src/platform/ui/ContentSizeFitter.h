#pragma once
// ContentSizeFitter: sizes its own rectangle, per axis, to the layout min or preferred size of its
// object (SetSizeWithCurrentAnchors with LayoutUtility's value); Unconstrained leaves the axis alone.
// It marks the layout dirty when enabled, when a mode changes and when its rectangle changes size.
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
    TESSARY_COMPONENT(ContentSizeFitter, UIBehaviour)

public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    static void Reflect(ClassBuilder<ContentSizeFitter>& c);

    FitMode horizontalFit() const { return horizontalFit_; }
    void SetHorizontalFit(FitMode mode);
    FitMode verticalFit() const { return verticalFit_; }
    void SetVerticalFit(FitMode mode);

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

    void OnRectTransformDimensionsChange() override { SetDirty(); }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;

private:
    void HandleSelfFittingAlongAxis(int axis);
    void SetDirty();

    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace tessary
