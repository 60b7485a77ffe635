#include "net/SocketEvent.h"

namespace tessary {

void SocketEvent::Reflect(ClassBuilder<SocketEvent>& c) {
    c.ValueType();
    c.Doc("A game-server event: Key is the event id (101 connected, 102 lost, 103 ended, 104 message), "
          "Value the message buffer.");
    c.Field("Key", &SocketEvent::Key);
    // In place: read through the manager's event, the same userdata stands for each event's buffer.
    c.Field("Value", &SocketEvent::Value).InPlace();
}

}  // namespace tessary
