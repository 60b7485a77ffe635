/*
 * Bridges native code and the platform through one process-wide state: calls go straight to the
 * installed backend, while answers come back through a queue. SendMessage appends to that queue
 * and DispatchMessages later empties it into scene objects. One mutex guards the backend pointer
 * and the queue, and it is released before a backend or a scene object runs, so either may call
 * back into PlatformSdk.
 */
#include "platform/sdk/PlatformSdk.h"

#include <deque>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

struct Message {
    std::string object;
    std::string method;
    std::string payload;
};

struct HostState {
    std::mutex mutex;
    std::shared_ptr<PlatformSdkBackend> backend;
    std::deque<Message> messages;
};

HostState& State() {
    // Constructed on first use, so it is ready even when another static initialiser calls in.
    static HostState state;
    return state;
}

}  // namespace

std::string SdkCallResult::Text(std::string_view fallback) const {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::string(fallback);
}

std::int64_t SdkCallResult::Integer(std::int64_t fallback) const {
    // A 32-bit value widens to 64 bits. A boolean or a text gives the fallback, because there is
    // no conversion between kinds.
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* l = std::get_if<std::int64_t>(&value)) return *l;
    return fallback;
}

bool SdkCallResult::Boolean(bool fallback) const {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    return fallback;
}

void PlatformSdk::SetBackend(std::shared_ptr<PlatformSdkBackend> backend) {
    std::lock_guard lock(State().mutex);
    State().backend = std::move(backend);
}

std::shared_ptr<PlatformSdkBackend> PlatformSdk::Backend() {
    std::lock_guard lock(State().mutex);
    return State().backend;
}

SdkCallResult PlatformSdk::CallStatic(std::string_view className, std::string_view method,
                                      const std::vector<SdkValue>& args) {
    // The local copy keeps the backend alive for the whole call, even if SetBackend or Reset
    // replaces it meanwhile.
    const std::shared_ptr<PlatformSdkBackend> backend = Backend();
    if (!backend) return SdkCallResult::Fail("no platform SDK");
    try {
        return backend->CallStatic(className, method, args);
    } catch (const std::exception& e) {
        return SdkCallResult::Fail(e.what());
    }
}

void PlatformSdk::SendMessage(std::string objectName, std::string method, std::string payload) {
    std::lock_guard lock(State().mutex);
    State().messages.push_back({std::move(objectName), std::move(method), std::move(payload)});
}

std::size_t PlatformSdk::DispatchMessages(World& world) {
    std::size_t count = 0;
    {
        std::lock_guard lock(State().mutex);
        // Fixing the count up front stops a handler that sends a message on each delivery from
        // keeping this loop running forever.
        count = State().messages.size();
    }
    std::size_t delivered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Message message;
        {
            std::lock_guard lock(State().mutex);
            // A handler may have called Reset, leaving fewer messages than were counted.
            if (State().messages.empty()) break;
            message = std::move(State().messages.front());
            State().messages.pop_front();
        }
        SceneObject* target = world.Find(message.object);
        if (!target) {
            Log::WarningF("platform SDK: no scene object '{0}' for message {1}", message.object,
                          message.method);
            // The message is already off the queue, so it is not retried. With three queued and
            // one target missing, the result is 2 and the queue is empty.
            continue;
        }
        target->SendMessage(message.method, MessageArg(std::move(message.payload)));
        ++delivered;
    }
    return delivered;
}

std::size_t PlatformSdk::PendingMessages() {
    std::lock_guard lock(State().mutex);
    return State().messages.size();
}

void PlatformSdk::Reset() {
    std::lock_guard lock(State().mutex);
    State().backend.reset();
    State().messages.clear();
}

}  // namespace tessary
