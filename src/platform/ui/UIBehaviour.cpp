/*
 * Looks up a component's RectTransform from its transform on each call, without caching it, and
 * describes the members that the UI components share through their base class.
 */
#include "platform/ui/UIBehaviour.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

RectTransform* UIBehaviour::rectTransform() const { return RectTransform::Of(transform()); }

// ---- reflection
void UIBehaviour::Reflect(ClassBuilder<UIBehaviour>& c) {
    c.Doc("The base of the UI components.");
    c.Method("IsActive", &UIBehaviour::IsActive).Doc("enabled and active in the hierarchy");
    c.Property("rectTransform", &UIBehaviour::rectTransform);
}

}  // namespace tessary
