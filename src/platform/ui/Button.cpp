/*
 * Sends left clicks and submits through one gate, Press, which checks the state and the time since
 * the last accepted press before it runs the listeners. OnSubmit then sets the pressed look and
 * leaves FinishSubmit, a coroutine, to restore the current state.
 */
#include "platform/ui/Button.h"

#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"
#include "platform/time/Time.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

double Button::RealTime() const {
    const World* w = world();
    return w ? w->time().realtimeSinceStartup() : Time::realtimeSinceStartup();
}

bool Button::Press() {
    if (!IsActive() || !IsInteractable()) return false;
    if (static_cast<float>(RealTime()) - nowclicktime < minclicktime) return false;
    onClick.Invoke();
    // The clock is read again after the listeners, so time spent in them does not count towards
    // the next interval.
    nowclicktime = static_cast<float>(RealTime());
    return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
    // Checked again because a listener may just have disabled the button.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(FinishSubmit());
}

Task Button::FinishSubmit() {
    const float fadeTime = colors().fadeDuration;
    float elapsed = 0.0f;
    while (elapsed < fadeTime) {
        const World* w = world();
        // Without a world the whole fade is added at once, so the loop ends after one frame.
        elapsed += w ? static_cast<float>(w->time().unscaledDeltaTime()) : fadeTime;
        co_await NextFrame{};
    }
    DoStateTransition(currentSelectionState(), false);
}

// ---- reflection
void Button::Reflect(ClassBuilder<Button>& c) {
    c.Doc("Runs onClick on a click or submit, at most once every minclicktime seconds of real time.");
    c.Property(
        "onClick", +[](Button& b) { return &b.onClick; });
    c.Field("nowclicktime", &Button::nowclicktime, kUsageScript);
    c.StaticField("minclicktime", &Button::minclicktime);
    c.Method("Press", &Button::Press);
}

}  // namespace tessary
