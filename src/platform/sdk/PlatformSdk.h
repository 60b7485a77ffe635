#pragma once
// The platform SDK host: the layer that, on a phone, lives in the application package beside the
// engine (Java classes reached by name). Native code calls named static methods of named classes;
// the platform answers later with messages addressed to a scene object by name.
//
//   SdkCallResult r = PlatformSdk::CallStatic("com/qmbr/SDKUtil", "GetGameConfig");
//   ... the platform: PlatformSdk::SendMessage("SDKListener", "OnInitSDKSucced", "{}");
//   ... every frame, main thread: PlatformSdk::DispatchMessages(world);
//
// A backend implements the calls: the desktop stand-in (DesktopSdkStandIn.h) on the desktop, a
// test double in tests. Without a backend every call fails with "no platform SDK".
//
// Messages may be sent from any thread; they are delivered on the main thread, in order, by
// DispatchMessages, as SceneObject::SendMessage(method, payload text) to the active object of that
// name. A message whose object is missing is dropped with a warning naming object and method (the
// payload is never logged: it may carry account data).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessary {

class World;

// One argument or result of a platform call: nothing, a boolean, a 32-bit or 64-bit integer, a text.
using SdkValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string>;

struct SdkCallResult {
    bool ok = true;
    SdkValue value;
    // When !ok: the platform's error text (for example "java.lang.NoSuchMethodError: ...").
    std::string error;

    static SdkCallResult Fail(std::string message) { return {false, {}, std::move(message)}; }
    // The result as the given type, or `fallback` when it is another kind.
    std::string Text(std::string_view fallback = {}) const;
    std::int64_t Integer(std::int64_t fallback = 0) const;
    bool Boolean(bool fallback = false) const;
};

class PlatformSdkBackend {
public:
    virtual ~PlatformSdkBackend() = default;
    virtual SdkCallResult CallStatic(std::string_view className, std::string_view method,
                                     const std::vector<SdkValue>& args) = 0;
};

class PlatformSdk {
public:
    // Null removes the backend.
    static void SetBackend(std::shared_ptr<PlatformSdkBackend> backend);
    static std::shared_ptr<PlatformSdkBackend> Backend();

    static SdkCallResult CallStatic(std::string_view className, std::string_view method,
                                    const std::vector<SdkValue>& args = {});

    // Thread-safe: queues a message for the scene object `objectName`.
    static void SendMessage(std::string objectName, std::string method, std::string payload);
    // Main thread: delivers every message queued before the call (messages sent while delivering
    // wait for the next call). Returns the number delivered.
    static std::size_t DispatchMessages(World& world);
    static std::size_t PendingMessages();

    // No backend, no queued messages (tests).
    static void Reset();
};

}  // namespace tessary
