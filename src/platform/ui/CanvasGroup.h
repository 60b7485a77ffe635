#pragma once
// CanvasGroup: alpha, interactivity and raycast blocking for a whole subtree.
//
// Groups combine up the hierarchy until (and including) a group with ignoreParentGroups:
//   effective alpha          = product of the alphas
//   interactable             = no enabled group on the way says false
//   raycasts reach graphics  = no enabled group on the way has blocksRaycasts false
// Changing interactable or ignoreParentGroups tells the UIBehaviours below (OnCanvasGroupChanged).
#include "platform/ui/Graphic.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class CanvasGroup : public UIBehaviour, public ICanvasRaycastFilter {
    TESSARY_COMPONENT(CanvasGroup, UIBehaviour)

public:
    CanvasGroup() = default;

    static void Reflect(ClassBuilder<CanvasGroup>& c);

    float alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

    // The combined alpha for an object (1 when no group is above it).
    static float GetEffectiveAlpha(const Transform* transform);
    // Whether the groups at and above the object allow interaction.
    static bool GroupsAllowInteraction(const Transform* transform);

protected:
    void OnEnable() override { Notify(); }
    void OnDisable() override { Notify(); }

private:
    void Notify();

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace tessary
