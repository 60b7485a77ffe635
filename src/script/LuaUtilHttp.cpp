/*
 * Carries a script's HTTP request from the call to its callback. An entry point builds a coroutine
 * and passes it to Start, which runs it on the persistent task host. The coroutine shares a
 * PendingRequest with the web client's callback, which fills in the response while the coroutine
 * waits. Finish then picks the script function to call and releases both. Callers must not expect
 * a return value: the outcome reaches the script through those two functions.
 */
#include "script/LuaUtilHttp.h"

#include <memory>

#include "platform/log/Log.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/tasks/Waits.h"
#include "platform/web/WebClient.h"
#include "script/LuaUtil.h"

namespace tessary {

namespace {

// One request in flight: filled by the web client's callback on the main thread. Cancels the
// request when the task that owns it goes away first.
struct PendingRequest {
    // Zero means no request id has been stored yet, so the destructor has nothing to cancel.
    std::uint64_t id = 0;
    bool done = false;
    HttpResponse response;
    bool IsDone() const { return done; }
    ~PendingRequest() {
        // A finished request is left alone; only one still under way is cancelled, for instance
        // when its task is destroyed while waiting.
        if (id && !done) WebClient::Default().Cancel(id);
    }
};

// The web client's callback holds the request weakly: the task owns it, and a client that drops its
// callbacks (at exit) never runs the request's destructor from inside its own.
WebClient::Callback Deliver(const std::shared_ptr<PendingRequest>& request) {
    return [weak = std::weak_ptr<PendingRequest>(request)](const HttpResponse& response) {
        if (auto held = weak.lock()) {
            // The response is stored before done is set, so whoever sees done as true finds the
            // response complete.
            held->response = response;
            held->done = true;
        }
    };
}

std::string ErrorText(const HttpResponse& response) {
    // A transport error text wins over the status; with an empty error and status 404 the script
    // receives "HTTP/1.1 404".
    if (!response.error.empty()) return response.error;
    return "HTTP/1.1 " + std::to_string(response.status);
}

void Finish(const HttpResponse& response, LuaFunction& success, LuaFunction& failure) {
    if (response.Ok()) {
        if (success) success.Call(response.body);
    } else if (failure) {
        failure.Call(ErrorText(response));
    }
    // Both functions are released whichever branch ran, because the one that was not called holds
    // a script reference too.
    success.Release();
    failure.Release();
}

HttpRequestOptions Options(double timeoutSeconds) {
    HttpRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    return options;
}

void Start(Task task, LuaFunction& success, LuaFunction& failure) {
    Behaviour* host = PersistentTaskHost::Get();
    // The task is moved away here, so if it cannot be started the failure is reported through the
    // caller's own copies of the callbacks.
    if (!host || !host->StartCoroutine(std::move(task))) {
        HttpResponse response;
        response.error = "no task host to run the request on";
        Finish(response, success, failure);
    }
}

}  // namespace

// The parameters are taken by value because the coroutine outlives the call that created it; a
// reference to the caller's url would dangle after the first suspension.
Task LuaUtilHttp::DoHttpGet(std::string url, LuaFunction successCallback, LuaFunction failureCallback) {
    auto request = std::make_shared<PendingRequest>();
    request->id = WebClient::Default().Get(url, Options(kGetTimeoutSeconds), Deliver(request));
    co_await WaitFor(*request);
    Finish(request->response, successCallback, failureCallback);
}

Task LuaUtilHttp::SendPostRequest(std::string url, std::map<std::string, std::string> data,
                                  LuaFunction successCallback, LuaFunction failureCallback) {
    auto request = std::make_shared<PendingRequest>();
    request->id = WebClient::Default().Post(url, EncodeForm(data), "application/x-www-form-urlencoded",
                                            Options(kPostTimeoutSeconds), Deliver(request));
    co_await WaitFor(*request);
    Finish(request->response, successCallback, failureCallback);
}

void LuaUtilHttp::SendHttpGet(const std::string& url, LuaFunction successCallback,
                              LuaFunction failureCallback) {
    Start(DoHttpGet(url, successCallback, failureCallback), successCallback, failureCallback);
}

void LuaUtilHttp::SendHttpRequest(const std::string& url, const std::map<std::string, std::string>& data,
                                  LuaFunction successCallback, LuaFunction failureCallback) {
    Start(SendPostRequest(url, data, successCallback, failureCallback), successCallback, failureCallback);
}

std::string EncodeForm(const std::map<std::string, std::string>& fields) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    const auto append = [&out](const std::string& text) {
        // The unsigned type keeps ch >> 4 within 0..15 for bytes above 127; a negative value would
        // index outside kDigits.
        for (const unsigned char ch : text) {
            const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                               (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.' || ch == '~';
            if (plain) {
                out += static_cast<char>(ch);
            } else {
                // Each byte is escaped by itself, so a space becomes %20, not '+', and the UTF-8
                // bytes C3 A9 become %C3%A9.
                out += '%';
                out += kDigits[ch >> 4];
                out += kDigits[ch & 0xF];
            }
        }
    };
    for (const auto& [name, value] : fields) {
        // After the first field out holds at least '=', so the separator is right even when that
        // field's name and value are both empty.
        if (!out.empty()) out += '&';
        append(name);
        out += '=';
        append(value);
    }
    return out;
}

void RegisterLuaUtilHttp() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        c.StaticMethod("SendHttpGet", &LuaUtilHttp::SendHttpGet)
            .Args({"url", "successCallback", "failureCallback"})
            .Doc("GET with a 3 s time-out: successCallback(body) or failureCallback(error), once, later");
        c.StaticMethod("SendHttpRequest", &LuaUtilHttp::SendHttpRequest)
            .Args({"url", "data", "successCallback", "failureCallback"})
            .Doc("form POST of the table data with a 10 s time-out; callbacks as SendHttpGet");
    });
}

}  // namespace tessary
