#pragma once
// UIBehaviour: the base of the UI components, with the two notifications the canvas machinery sends
// besides the scene's own ones.
#include "platform/scene/Behaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RectTransform;

class UIBehaviour : public Behaviour {
    TESSARY_COMPONENT(UIBehaviour, Behaviour)

public:
    static void Reflect(ClassBuilder<UIBehaviour>& c);

    // Enabled and active in the hierarchy (widgets refine it: a scroll view also needs content).
    virtual bool IsActive() const { return isActiveAndEnabled(); }
    // A CanvasGroup at or above this object changed a flag.
    virtual void OnCanvasGroupChanged() {}
    // A Canvas at or above this object was enabled or disabled.
    virtual void OnCanvasHierarchyChanged() {}

    // The object's RectTransform, or null when its transform is a plain one.
    RectTransform* rectTransform() const;

protected:
    UIBehaviour() = default;
};

}  // namespace tessary
