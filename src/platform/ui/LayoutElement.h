/*
 * Holds plain numbers that the layout pass reads through the ILayoutElement getters, so no
 * calculation step has to run before they are valid. The size setters share one private Set, which
 * stores a value and marks the layout only when it differs. Enabling the component or moving it to
 * another parent also ends in SetDirty.
 */
#pragma once
// LayoutElement: explicit layout sizes for its rectangle (each -1 = not set), at priority 1 so it
// overrides what images and texts report; ignoreLayout takes the object out of its parent group.
// Changing a value marks the layout dirty.
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
    TESSARY_COMPONENT(LayoutElement, UIBehaviour)

public:
    LayoutElement() = default;

    static void Reflect(ClassBuilder<LayoutElement>& c);

    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool value);

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    // An unset field is returned as -1 and not as 0, so a reader can tell it from an explicit size
    // of zero.
    float minWidth() const override { return minWidth_; }
    float preferredWidth() const override { return preferredWidth_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }
    void SetMinWidth(float value) { Set(minWidth_, value); }
    void SetPreferredWidth(float value) { Set(preferredWidth_, value); }
    void SetFlexibleWidth(float value) { Set(flexibleWidth_, value); }
    void SetMinHeight(float value) { Set(minHeight_, value); }
    void SetPreferredHeight(float value) { Set(preferredHeight_, value); }
    void SetFlexibleHeight(float value) { Set(flexibleHeight_, value); }
    void SetLayoutPriority(int value);

    // The layout root is found by walking up the parents, so a move in the hierarchy needs a fresh
    // mark.
    void OnTransformParentChanged() override { SetDirty(); }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;

private:
    void Set(float& field, float value);
    void SetDirty();

    bool ignoreLayout_ = false;
    float minWidth_ = -1.0f;
    float minHeight_ = -1.0f;
    float preferredWidth_ = -1.0f;
    float preferredHeight_ = -1.0f;
    float flexibleWidth_ = -1.0f;
    float flexibleHeight_ = -1.0f;
    // LayoutGroup reports priority 0 too, so by default these sizes also rank above the totals of
    // a group on the same object.
    int layoutPriority_ = 1;
};

}  // namespace tessary
