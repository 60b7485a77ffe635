/*
 * Fetches the player's region over HTTP and hands it to a script function. GetPlayerIPInfo builds
 * the address and starts the GetIPInfo coroutine, which waits for the response and passes a
 * successful body to a callback that parses it and calls the script. serviceUrl must be set
 * beforehand, as the address is put together at the call.
 */
#include "sdk/HelpGetIPInfo.h"

#include "platform/log/Log.h"
#include "platform/tasks/Waits.h"
#include "platform/web/WebRequest.h"
#include "sdk/IPInfo.h"

namespace tessary {
namespace {

// Releases the held script function when the lookup ends, on every path (the task's frame is
// destroyed with this local, also when the component goes first).
struct ReleaseOnExit {
    LuaFunction function;
    ReleaseOnExit() = default;
    // A copy would release the same function a second time when destroyed.
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
    ~ReleaseOnExit() { function.Release(); }
};

}  // namespace

void HelpGetIPInfo::GetPlayerIPInfo(const std::string& url, LuaFunction luaFunction) {
    const std::string address = serviceUrl + url + "?lang=zh-CN";
    // std::function needs a copyable callable and ReleaseOnExit is not one, so the lambda shares
    // the holder; the last copy to go releases the function.
    auto holder = std::make_shared<ReleaseOnExit>();
    holder->function = std::move(luaFunction);
    StartCoroutine(GetIPInfo(address, [holder](const std::string& text) {
        IPInfo info;
        std::string error;
        if (!IPInfo::FromJson(text, info, error)) {
            Log::Info(error);
            return;
        }
        const bool ran = info.regionName ? holder->function.Call(*info.regionName) : holder->function.Call();
        if (!ran) Log::Info("HelpGetIPInfo: the script function failed");
    }));
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait; a
// reference to the caller's local address would dangle once GetPlayerIPInfo returns.
Task HelpGetIPInfo::GetIPInfo(std::string ip, std::function<void(const std::string&)> callback) {
    HttpRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.maxBodyBytes = 64 * 1024;
    WebRequest request(ip, options);
    co_await WaitFor(request);
    const HttpResponse& response = request.Response();
    if (!response.Ok()) {
        Log::Error("----" + ip);
        co_return;
    }
    callback(response.body);
}

std::string HelpGetIPInfo::GetLanguageStr() {
    // The first test matters because calling an empty std::function throws; until one is installed
    // the answer is the Chinese setting.
    return currentLanguageIsEnglish && currentLanguageIsEnglish() ? "?lang=en" : "?lang=zh-CN";
}

void HelpGetIPInfo::Reflect(ClassBuilder<HelpGetIPInfo>& c) {
    c.Doc("Looks up the player's region from the IP location service.");
    c.StaticField("serviceUrl", &HelpGetIPInfo::serviceUrl).Doc("the service's base address (ends in /json)");
    c.Method("GetPlayerIPInfo", &HelpGetIPInfo::GetPlayerIPInfo)
        .Args({"url", "luaFunction"})
        .Doc("luaFunction(regionName) once the answer is read; never called on a failure");
    c.StaticMethod("GetLanguageStr", &HelpGetIPInfo::GetLanguageStr);
}

}  // namespace tessary
