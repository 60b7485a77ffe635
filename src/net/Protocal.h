#pragma once
// The event identifiers of the game-server connection and the reasons of a disconnect.
#include <cstdint>

namespace tessary {

enum class Protocal : std::int32_t {
    Connect = 101,     // connection established
    Exception = 102,   // connection lost through an error
    Disconnect = 103,  // connection attempt failed or ended
    Message = 104,     // one complete frame received
};

enum class DisType : std::int32_t {
    Exception = 0,
    Disconnect = 1,
};

}  // namespace tessary
