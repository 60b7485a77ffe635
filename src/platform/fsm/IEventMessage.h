#pragma once
// Base of every message class sent through an EventBus. Listeners subscribe
// per message class; a message's class is its dynamic type.
#include <string>

#include "platform/fsm/TypeName.h"

namespace tessary {

class IEventMessage {
public:
    virtual ~IEventMessage() = default;
};

// The message's class name without namespaces ("UserTryInitialize").
inline std::string MessageName(const IEventMessage& message) { return ShortClassName(typeid(message)); }

}  // namespace tessary
