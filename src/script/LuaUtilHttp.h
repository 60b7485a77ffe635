#pragma once
// The HTTP family of native.LuaUtil: a GET (3 s time-out) and a form POST (10 s time-out) on behalf
// of the scripts, run as resumable tasks on the persistent task host (CoroutineMono.instance once the
// client has booted). Certificates are verified; bodies are never logged.
//
// Completion: never inside the call. The transfer runs on the web worker; its answer reaches the
// main thread when the frame loop dispatches the web client's completions, and the task then calls
// exactly one callback: successCallback(body text) for a 2xx answer, failureCallback(error text) for
// a transport error, a time-out or an HTTP error status. Both functions are released afterwards.
// Stopping the host cancels the request and releases both functions uncalled.
#include <map>
#include <string>

#include "platform/script/LuaFunction.h"
#include "platform/tasks/Task.h"

namespace tessary {

struct LuaUtilHttp {
    static constexpr double kGetTimeoutSeconds = 3;
    static constexpr double kPostTimeoutSeconds = 10;

    static void SendHttpGet(const std::string& url, LuaFunction successCallback, LuaFunction failureCallback);
    static void SendHttpRequest(const std::string& url, const std::map<std::string, std::string>& data,
                                LuaFunction successCallback, LuaFunction failureCallback);

    static Task DoHttpGet(std::string url, LuaFunction successCallback, LuaFunction failureCallback);
    static Task SendPostRequest(std::string url, std::map<std::string, std::string> data,
                                LuaFunction successCallback, LuaFunction failureCallback);
};

// application/x-www-form-urlencoded text of the fields (names in map order).
std::string EncodeForm(const std::map<std::string, std::string>& fields);

// Adds the family to native.LuaUtil.
void RegisterLuaUtilHttp();

}  // namespace tessary
