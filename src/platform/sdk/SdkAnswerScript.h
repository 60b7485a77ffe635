#pragma once
// A scripted answer list for the desktop SDK stand-in: per platform method, what the next calls
// answer, so that tests and the demo can play login success and failure, notch reports, privacy
// answers, null results and missing methods without a phone.
//
//   {
//     "Login":             [{"message": "OnLoginFailed", "json": {"code": 7}},
//                           {"message": "OnLoginSucced", "json": {"uid": "u1"}}],
//     "GetAndroidVersion": {"result": 30},
//     "GetDeviceID":       {"null": true},
//     "CheckInstallApp":   {"missing": true},
//     "GetExtData":        {"fail": "java.lang.IllegalStateException: not ready"}
//   }
//
// A key is a method name ("Login") or a class and method ("com/qmbr/AndroidUtil.GetAndroidVersion");
// the second wins. A value is one answer or a list played one per call, its last entry repeating.
// An answer holds any of:
//   "result"    the call's value: a text, a boolean or an integer (32-bit when it fits, else 64-bit)
//   "message" + "json"  an answer message sent back to the listener object ("json": an object,
//               written as its JSON text, or a text taken as it is); "messages": a list of them
//   "null"      true: the call fails as a Java method that returned null does
//   "missing"   true: the call fails as a method that does not exist does
//   "fail"      a text: the call fails with that error
// An answer with none of them succeeds with no value.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/PlatformSdk.h"

namespace tessary {

struct SdkScriptedAnswer {
    struct Message {
        std::string method;
        std::string payload;
    };
    SdkValue result;
    std::vector<Message> messages;
    // Empty: the call succeeds.
    std::string failure;
};

class SdkAnswerScript {
public:
    // False with `error` ("<name>: ...") for text that is not such a script; the script is unchanged.
    bool Parse(std::string_view text, std::string_view name, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);

    // The answer to this call (advancing its list), or none when the script has no entry for it.
    std::optional<SdkScriptedAnswer> Next(std::string_view className, std::string_view method);
    bool empty() const { return answers_.empty(); }

private:
    struct Entry {
        std::vector<SdkScriptedAnswer> answers;
        std::size_t next = 0;
    };
    std::map<std::string, Entry, std::less<>> answers_;
};

}  // namespace tessary
