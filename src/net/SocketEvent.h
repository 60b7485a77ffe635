#pragma once
// SocketEvent: one queued game-server event, the pair a script reads during "Network.OnSocket()"
// as `Key` (the event id, see Protocal) and `Value` (the message buffer).
#include <cstdint>
#include <memory>

#include "net/ByteBuffer.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

struct SocketEvent {
    std::int32_t Key = 0;
    std::shared_ptr<ByteBuffer> Value;

    friend bool operator==(const SocketEvent&, const SocketEvent&) = default;

    static void Reflect(ClassBuilder<SocketEvent>& c);
};

}  // namespace tessary
