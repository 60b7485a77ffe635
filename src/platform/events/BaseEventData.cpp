/*
 * Answers an event record's questions by asking the event system behind its handle; when the
 * handle yields none, the getters return null and selecting does nothing.
 */
#include "platform/events/BaseEventData.h"

#include "platform/events/EventSystem.h"

namespace tessary {

BaseEventData::BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

EventSystem* BaseEventData::eventSystem() const { return eventSystem_.TryGet(); }

BaseInputModule* BaseEventData::currentInputModule() const {
    EventSystem* es = eventSystem();
    return es ? es->currentInputModule() : nullptr;
}

SceneObject* BaseEventData::selectedObject() const {
    EventSystem* es = eventSystem();
    return es ? es->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(SceneObject* object) {
    // Passing this record along makes the deselect and select handlers receive it.
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(object, this);
}

}  // namespace tessary
