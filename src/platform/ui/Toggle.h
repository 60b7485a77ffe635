#pragma once
// Toggle: an on/off switch, optionally one of a ToggleGroup.
//
// Setting isOn (or a left click / submit, which flips it while active and interactable) stores the
// value; inside an enabled group of an active toggle, turning on - or turning off when the group
// would have none on and does not allow that - keeps it on and turns the others of the group off.
// onValueChanged then runs with the (possibly kept) value, even when it did not change through a
// click on the toggle that is on in its group (dropdowns rely on that). SetIsOnWithoutNotify does
// the same without onValueChanged (for this toggle and the others of the group).
//
// The graphic (the check mark) is shown when on and hidden when off: its canvas-renderer alpha
// cross-fades to 1 or 0 over 0.1 s (unscaled), at once with toggleTransition None and when enabled.
#include "platform/events/EventHandlers.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    TESSARY_COMPONENT(Toggle, Selectable)

public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    Toggle() = default;

    static void Reflect(ClassBuilder<Toggle>& c);

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleTransition toggleTransition() const { return toggleTransition_; }
    void SetToggleTransition(ToggleTransition transition) { toggleTransition_ = transition; }
    Graphic* graphic() const;
    void SetGraphic(Graphic* graphic);
    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* group) { SetToggleGroup(group, true); }

    Event<bool> onValueChanged;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { PlayEffect(true); }

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(ToggleGroup* group, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    bool isOn_ = false;
    ToggleTransition toggleTransition_ = ToggleTransition::Fade;
    Handle<Graphic> graphic_;
    Handle<ToggleGroup> group_;
};

}  // namespace tessary
