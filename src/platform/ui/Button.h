#pragma once
// Button: runs onClick on a left-button pointer click or a submit.
//
// Debounce: a press acts only while the button is active and interactable and when the real time
// since start-up minus nowclicktime (the real time of the last accepted press, initially 0) is at
// least minclicktime (0.1 s); the listeners run, then nowclicktime becomes the current real time.
// A rejected press changes nothing. Real time is the button's world clock (realtimeSinceStartup,
// unaffected by the time scale).
//
// A submit also shows the Pressed state for the fade duration (unscaled), then the current state.
#include "platform/events/EventHandlers.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    TESSARY_COMPONENT(Button, Selectable)

public:
    static constexpr float minclicktime = 0.1f;

    Button() = default;

    static void Reflect(ClassBuilder<Button>& c);

    Event<> onClick;
    // Real time of the last accepted press.
    float nowclicktime = 0.0f;

    // The click as the pointer or submit would do it (debounced); true when the listeners ran.
    bool Press();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    double RealTime() const;
    Task FinishSubmit();
};

}  // namespace tessary
