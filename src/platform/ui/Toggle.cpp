/*
 * Holds an on/off state and keeps it in step with a group, a graphic and listeners. Clicks,
 * submits and the isOn setters all end in Set, which stores the value, lets the group overrule it
 * or switch the other members off, then fades the graphic and runs the callback. Membership of the
 * group follows enabling and disabling, while the chosen group itself is remembered.
 */
#include "platform/ui/Toggle.h"

#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ReflectionUsage.h"
#include "platform/ui/ToggleGroup.h"

namespace tessary {

Graphic* Toggle::graphic() const { return graphic_.TryGet(); }

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = graphic;
    // Applies the current state at once, so a newly assigned graphic shows the right alpha without
    // a fade.
    PlayEffect(true);
}

ToggleGroup* Toggle::group() const { return group_.TryGet(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(group_.TryGet(), false);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    // Leaves the group's list but keeps group_, so OnEnable can join the same group again.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue) {
    // Remove from the old group even while disabled: rather too often than too little.
    if (ToggleGroup* old = group_.TryGet()) old->UnregisterToggle(*this);
    if (setMemberValue) group_ = newGroup;
    if (newGroup && IsActive()) newGroup->RegisterToggle(*this);
    // Must follow the registration: the group rejects a toggle it does not contain.
    if (newGroup && isOn_ && IsActive()) newGroup->NotifyToggleOn(*this);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    // Stored before the group is asked, because AnyTogglesOn and the other members' Set read it.
    // When B turns on while A is on, A may go off since B already counts as on.
    isOn_ = value;
    ToggleGroup* g = group_.TryGet();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            // Reached with false when the only toggle that is on gets clicked: none is left on, so
            // it goes back to true and the callback below receives true.
            isOn_ = true;
            g->NotifyToggleOn(*this, sendCallback);
        }
    }
    PlayEffect(toggleTransition_ == ToggleTransition::None);
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle() {
    // Guards user input only; SetIsOn from code works on an inactive or non-interactable toggle as
    // well.
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

// ---- reflection
void Toggle::Reflect(ClassBuilder<Toggle>& c) {
    using ui_detail::kSetting;
    c.Doc("An on/off switch, optionally one of a ToggleGroup.");
    c.Enum<ToggleTransition>("ToggleTransition")
        .Value("None", ToggleTransition::None)
        .Value("Fade", ToggleTransition::Fade);
    c.Property("toggleTransition", &Toggle::toggleTransition, &Toggle::SetToggleTransition).Usage(kSetting);
    c.Property(
         "graphic", +[](const Toggle& t) { return Handle<Graphic>(t.graphic()); },
         +[](Toggle& t, Handle<Graphic> h) { t.SetGraphic(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "group", +[](const Toggle& t) { return Handle<ToggleGroup>(t.group()); },
         +[](Toggle& t, Handle<ToggleGroup> h) { t.SetGroup(h.TryGet()); })
        .Usage(kSetting);
    c.Property("isOn", &Toggle::isOn, &Toggle::SetIsOn).Usage(kSetting);
    // Hands out the address of the toggle's own event, so listeners are added to it and not to a
    // copy.
    c.Property(
        "onValueChanged", +[](Toggle& t) { return &t.onValueChanged; });
    c.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify).Args({"value"});
}

}  // namespace tessary
