/*
 * Unsubscribes each recorded id, then empties the list, so repeating it is harmless.
 */
#include "platform/fsm/EventGroup.h"

namespace tessary {

void EventGroup::RemoveAllListener() {
    for (MessageListenerId id : ids_) bus_->RemoveListener(id);
    ids_.clear();
}

}  // namespace tessary
