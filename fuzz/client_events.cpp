// Fuzzes the --events file of tessary-client: whatever the text, a clear error or a list of events
// whose every value is one the client can apply.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ClientEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary::client;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ClientEvent> events(1);
    std::string error;
    if (!ParseClientEvents(text, "events.json", events, error)) {
        if (error.rfind("events.json: ", 0) != 0 || events.size() != 1) __builtin_trap();
        return 0;
    }
    for (const ClientEvent& e : events) {
        if (e.frame < 1 || e.button < 0 || e.button > 6 || e.code < 0 || e.code > 255) __builtin_trap();
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) __builtin_trap();
        if (e.type == ClientEvent::Type::Key && e.key == tessary::KeyCode::None) __builtin_trap();
    }
    return 0;
}
