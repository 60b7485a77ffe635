/*
 * Asks the current event system about the pointer; without one, the answer is false.
 */
#include "actors/ActorInput.h"

#include "platform/events/EventSystem.h"

namespace tessary {

bool PointerOverUI() {
    const EventSystem* events = EventSystem::current();
    return events && events->IsPointerOverGameObject();
}

}  // namespace tessary
