/*
 * Combines the groups on an object and its ancestors into one alpha or one yes or no for
 * interaction. Both static queries climb from the given transform and read the stored values
 * afresh, so nothing is cached here. Changes that affect interaction are pushed down through
 * Notify, which an inactive object skips.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

// Sends no notification; a new alpha shows up the next time GetEffectiveAlpha is called.
void CanvasGroup::SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }

void CanvasGroup::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    Notify();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
    if (ignoreParentGroups_ == value) return;
    ignoreParentGroups_ = value;
    Notify();
}

// The answer is the same for every point and camera.
bool CanvasGroup::IsRaycastLocationValid(const Vector2&, const Camera*) const { return blocksRaycasts_; }

void CanvasGroup::Notify() {
    if (!sceneObject() || !sceneObject()->activeInHierarchy()) return;
    // Handles, because a callback may destroy behaviours later in the list.
    std::vector<Handle<UIBehaviour>> below;
    for (UIBehaviour* b : GetComponentsInChildren<UIBehaviour>(false)) below.emplace_back(b);
    for (const auto& h : below) {
        if (UIBehaviour* b = h.TryGet()) detail::CallGuarded([b] { b->OnCanvasGroupChanged(); });
    }
}

float CanvasGroup::GetEffectiveAlpha(const Transform* transform) {
    float alpha = 1.0f;
    for (const Transform* t = transform; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->sceneObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            alpha *= g->alpha_;
            // Only ends the climb after this object, so further groups on the same object still
            // count. Two groups of 0.5 here give 0.25 whatever stands above.
            if (g->ignoreParentGroups_) stop = true;
        }
        if (stop) break;
    }
    return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const Transform* transform) {
    bool allow = true;
    for (const Transform* t = transform; t; t = t->parent()) {
        bool stop = false;
        const SceneObject* o = t->sceneObject();
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            const Component* c = o->GetComponentAtIndex(i);
            // The type check is what makes the static_cast below valid.
            if (c->IsDestroyed() || !c->Type().IsA(StaticType())) continue;
            const auto* g = static_cast<const CanvasGroup*>(c);
            if (g->enabled() && !g->interactable_) {
                allow = false;
                // One refusal settles the result, so there is no need to look higher.
                stop = true;
            }
            if (g->ignoreParentGroups_) stop = true;
        }
        if (stop) break;
    }
    return allow;
}

// ---- reflection
void CanvasGroup::Reflect(ClassBuilder<CanvasGroup>& c) {
    using ui_detail::kSetting;
    c.Doc("Alpha, interactivity and raycast blocking for a subtree.");
    c.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha).Usage(kSetting);
    c.Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable).Usage(kSetting);
    c.Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Usage(kSetting);
    c.Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups)
        .Usage(kSetting);
}

}  // namespace tessary
