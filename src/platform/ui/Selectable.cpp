/*
 * Tracks three facts about a widget (pointer inside, pointer down, selected), reduces them to one
 * state and shows that state as a tint, a sprite or a recorded trigger name. The event handlers
 * change one flag and then call EvaluateAndTransitionToSelectionState, which does nothing while
 * the widget is inactive or not interactable. The setters that affect the look go through
 * OnSetProperty instead, which has no such check and can therefore show the Disabled look. Both
 * paths meet in DoStateTransition.
 */
#include "platform/ui/Selectable.h"

#include "platform/events/EventSystem.h"
#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

// ---- lifecycle

void Selectable::Awake() {
    // A graphic assigned beforehand wins; the one on the same object is only a fallback.
    if (targetGraphic_.IsNull()) targetGraphic_ = GetComponent<Graphic>();
}

// Reads the selection back from the event system, because OnDisable cleared hasSelection_ and the
// object may be the selected one by now. The flags must be settled before the transition, which is
// instant so that the widget does not fade in from the cleared look.
void Selectable::OnEnable() {
    const EventSystem* es = EventSystem::current();
    hasSelection_ = es && es->currentSelectedGameObject() == sceneObject();
    isPointerDown_ = false;
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() { InstantClearState(); }

// Resets the look directly rather than through DoStateTransition, which returns early for an
// object that is not active in the hierarchy. The tint goes back to plain white, not to
// normalColor, so a disabled widget leaves its graphic unmodified.
void Selectable::InstantClearState() {
    isPointerInside_ = false;
    isPointerDown_ = false;
    hasSelection_ = false;
    switch (transition_) {
        case Transition::ColorTint:
            StartColorTween(Color::white(), true);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(nullptr);
            break;
        case Transition::Animation:
            lastTrigger_ = animationTriggers_.normalTrigger;
            break;
        case Transition::None:
            break;
    }
}

// ---- settings

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    // interactable_ is already false at this point, so an OnDeselect arriving from this call only
    // clears hasSelection_ and starts no transition. The OnSetProperty below is what shows the
    // Disabled look.
    if (!interactable_) {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == sceneObject())
            es->SetSelectedGameObject(nullptr);
    }
    OnSetProperty();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::GroupsAllowInteraction(transform());
}

void Selectable::SetTransition(Transition transition) {
    if (transition_ == transition) return;
    transition_ = transition;
    OnSetProperty();
}

void Selectable::SetColors(const ColorBlock& colors) {
    if (colors_ == colors) return;
    colors_ = colors;
    OnSetProperty();
}

void Selectable::SetSpriteState(const SpriteState& state) {
    // SpriteState has no equality operator, so unlike SetColors this reapplies the current state
    // on each call, even with the same sprites.
    spriteState_ = state;
    OnSetProperty();
}

Graphic* Selectable::targetGraphic() const { return targetGraphic_.TryGet(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (targetGraphic_ == Handle<Graphic>(graphic)) return;
    targetGraphic_ = graphic;
    OnSetProperty();
}

Image* Selectable::image() const {
    Graphic* g = targetGraphic();
    // The type check is what makes the static_cast valid; a null or non-Image target gives
    // nullptr, and SpriteSwap then has no effect.
    return g && g->Type().IsA(Image::StaticType()) ? static_cast<Image*>(g) : nullptr;
}

// A group may have just forbidden interaction. EvaluateAndTransitionToSelectionState would return
// in that case and leave the old look in place, so this takes the unchecked path.
void Selectable::OnCanvasGroupChanged() { OnSetProperty(); }

// ---- state

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of the checks is the priority. For example, with all three flags set the state is
    // Pressed; after the release it is Selected, and Highlighted appears only once the selection
    // has moved elsewhere with the pointer still inside.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // An inactive object keeps its look; OnEnable applies the current state when it comes back.
    if (!sceneObject() || !sceneObject()->activeInHierarchy()) return;
    Color tint;
    std::shared_ptr<Sprite> sprite;
    // Each case below must set this, since the Animation branch dereferences it without a null
    // check. A new state needs its own trigger here.
    const std::string* trigger = nullptr;
    switch (state) {
        // The sprite stays null for Normal, so SpriteSwap removes the override and the image's own
        // sprite shows again.
        case SelectionState::Normal:
            tint = colors_.normalColor;
            trigger = &animationTriggers_.normalTrigger;
            break;
        case SelectionState::Highlighted:
            tint = colors_.highlightedColor;
            sprite = spriteState_.highlightedSprite;
            trigger = &animationTriggers_.highlightedTrigger;
            break;
        case SelectionState::Pressed:
            tint = colors_.pressedColor;
            sprite = spriteState_.pressedSprite;
            trigger = &animationTriggers_.pressedTrigger;
            break;
        case SelectionState::Selected:
            tint = colors_.selectedColor;
            sprite = spriteState_.selectedSprite;
            trigger = &animationTriggers_.selectedTrigger;
            break;
        case SelectionState::Disabled:
            tint = colors_.disabledColor;
            sprite = spriteState_.disabledSprite;
            trigger = &animationTriggers_.disabledTrigger;
            break;
    }
    switch (transition_) {
        case Transition::ColorTint:
            StartColorTween(tint * colors_.colorMultiplier, instant);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(sprite);
            break;
        case Transition::Animation:
            // Only the name is stored; a later transition overwrites it, so a reader sees the
            // latest trigger and not a queue of them.
            lastTrigger_ = *trigger;
            break;
        case Transition::None:
            break;
    }
}

void Selectable::StartColorTween(const Color& target, bool instant) {
    // A duration of 0 makes the change immediate; otherwise the fade lasts colors_.fadeDuration,
    // 0.1 by default.
    if (Graphic* g = targetGraphic())
        g->CrossFadeColor(target, instant ? 0.0f : colors_.fadeDuration, true, true);
}

void Selectable::DoSpriteSwap(const std::shared_ptr<Sprite>& sprite) {
    if (Image* img = image()) img->SetOverrideSprite(sprite);
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    // While interaction is forbidden the handlers still update their flags but must not replace
    // the Disabled look with a hover or pressed one.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(currentSelectionState(), false);
}

// ---- events

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Does not start a second selection change while the event system is in the middle of one, for
    // instance when called from a select or deselect handler.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(sceneObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Selecting comes before isPointerDown_ is set, so an OnSelect delivered during this call
    // evaluates to Selected, and the evaluation at the end then moves on to Pressed.
    if (IsInteractable() && navigation_.mode != Navigation::Mode::None) {
        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(sceneObject(), &eventData);
    }
    // Set even when the widget is not interactable: if it becomes interactable while the button is
    // still held, SetInteractable shows Pressed straight away.
    isPointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // Must filter the same button as OnPointerDown, or releasing another button would end a press
    // that the left one still holds.
    if (eventData.button != PointerEventData::InputButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

// ---- reflection
void Selectable::Reflect(ClassBuilder<Selectable>& c) {
    using ui_detail::kSetting;
    c.Doc("The base of the interactive widgets.");
    c.Enum<Transition>("Transition")
        .Value("None", Transition::None)
        .Value("ColorTint", Transition::ColorTint)
        .Value("SpriteSwap", Transition::SpriteSwap)
        .Value("Animation", Transition::Animation);
    c.Enum<SelectionState>("SelectionState")
        .Value("Normal", SelectionState::Normal)
        .Value("Highlighted", SelectionState::Highlighted)
        .Value("Pressed", SelectionState::Pressed)
        .Value("Selected", SelectionState::Selected)
        .Value("Disabled", SelectionState::Disabled);
    c.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable).Usage(kSetting);
    c.Property("transition", &Selectable::transition, &Selectable::SetTransition).Usage(kSetting);
    c.Property("colors", &Selectable::colors, &Selectable::SetColors).Usage(kSetting);
    // The C++ accessors use raw pointers, so these lambdas convert to and from Handle. A handle
    // that resolves to nothing clears the target.
    c.Property(
         "targetGraphic", +[](const Selectable& s) { return Handle<Graphic>(s.targetGraphic()); },
         +[](Selectable& s, Handle<Graphic> h) { s.SetTargetGraphic(h.TryGet()); })
        .Usage(kSetting);
    // Settings of the C++ interface only: copied by Instantiate, not shown to scripts or files.
    c.Property("spriteState", &Selectable::spriteState, &Selectable::SetSpriteState).Usage(kUsageClone);
    c.Property("animationTriggers", &Selectable::animationTriggers, &Selectable::SetAnimationTriggers)
        .Usage(kUsageClone);
    c.Property("navigation", &Selectable::navigation, &Selectable::SetNavigation).Usage(kUsageClone);
    // Registered without a setter because both this and currentSelectionState are computed from
    // other members.
    c.Property("image", &Selectable::image);
    c.Property("currentSelectionState", &Selectable::currentSelectionState);
    c.Method("IsInteractable", &Selectable::IsInteractable);
    c.Method("Select", &Selectable::Select);
}

}  // namespace tessary
