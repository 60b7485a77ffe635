// SDKProxy's calls over the desktop stand-in and its scripted answers: log lines, defaults without
// the SDK, caught failures, and answers reaching the scripts.
#include <gtest/gtest.h>

#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/sdk/DesktopSdkStandIn.h"
#include "platform/sdk/PlatformSdk.h"
#include "platform/sdk/SdkAnswerScript.h"
#include "platform/settings/Settings.h"
#include "script/ScriptHost.h"
#include "sdk/SDKListener.h"
#include "sdk/SDKProxy.h"
#include "sdk/SdkTypes.h"

namespace tessary::test {
namespace {

class SdkCallsTest : public ::testing::Test {
protected:
    // The proxy and the SDK host keep their state in statics shared by every test in the process,
    // so both are reset before this test's backend is installed.
    SdkCallsTest() : world(std::make_shared<ManualClock>()), scope(world) {
        RegisterSdkTypes();
        SDKProxy::ResetStatics();
        PlatformSdk::Reset();
        sdk = std::make_shared<DesktopSdkStandIn>(Settings());
        PlatformSdk::SetBackend(sdk);
    }
    // The body runs before the members are destroyed, so the backend and the Lua environment, both
    // held in statics, are let go while the world still exists.
    ~SdkCallsTest() override {
        PlatformSdk::Reset();
        ScriptHost::env.reset();
        SDKProxy::ResetStatics();
    }
    // ASSERT_TRUE returns only from this helper. After a parse error the calling test is marked
    // failed but goes on without the new script.
    void Script(const char* json) {
        SdkAnswerScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(json, "answers.json", error)) << error;
        sdk->SetScript(std::move(script));
    }

    // Declared first, so it is built before the world and destroyed after it.
    ScopedLogCapture log;
    World world;
    World::Scope scope;
    // Shared with PlatformSdk; the test keeps its own pointer to load scripts and read the
    // recorded calls.
    std::shared_ptr<DesktopSdkStandIn> sdk;
};

TEST_F(SdkCallsTest, WithoutTheSdkTheQueriesAnswerTheirDefaultsAndOnlyTwoCallsReachThePlatform) {
    SDKProxy::useSDK = false;
    // The scripted 29 proves below that GetAndroidVersion really asked the platform and did not
    // return a fixed default.
    Script(R"({"GetAndroidVersion": {"result": 29}})");
    EXPECT_EQ(SDKProxy::GetChannelName(), "qm");
    EXPECT_EQ(SDKProxy::GetChannelId(), "0");
    EXPECT_EQ(SDKProxy::GetParentChannelId(), "0");
    EXPECT_EQ(SDKProxy::GetAvailableStorage(), 10000);
    EXPECT_FALSE(SDKProxy::CheckInstallApp());
    EXPECT_EQ(SDKProxy::GetDeviceID(), "");
    EXPECT_EQ(SDKProxy::GetOpenId(), "");
    SDKProxy::Login();
    SDKProxy::ChangeAccount();
    SDKProxy::ShowBindAccount();
    // An empty call list shows that both the queries and the three commands stop inside the proxy.
    EXPECT_TRUE(sdk->Calls().empty());
    // Calls log their name followed by "!!!", so this shows that the switch is tested before
    // anything is logged.
    EXPECT_FALSE(log->Contains("!!!"));

    // These two ignore `useSDK` and reach the platform even when it is off.
    SDKProxy::NotchFit();
    EXPECT_EQ(SDKProxy::GetAndroidVersion(), 29);
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"com/qmbr/SDKUtil.NotchFit",
                                                      "com/qmbr/AndroidUtil.GetAndroidVersion"}));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "NotchFit!!!"));
}

TEST_F(SdkCallsTest, CallsLogTheirNameFirstAndPassTheirArgumentsInOrder) {
    // ChangeAccount arrives at the platform as Logout and logs both names. ShowShareInvite writes
    // its log line but adds no platform call, which is why the list below has two entries for
    // three calls.
    SDKProxy::ChangeAccount();
    SDKProxy::ShowShareInvite("r1");
    SDKProxy::SendUserData(2, "r9", "名字", 30, "s1", "server", 4, "900", "f", "77", "p1", "party", "pr", "lead",
                           "1700000000", "[]");
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"com/qmbr/SDKUtil.Logout", "com/qmbr/SDKUtil.SendUserData"}));
    // CallArgs runs parallel to Calls: index 0 is Logout and index 1 is SendUserData.
    const std::vector<SdkValue> args = sdk->CallArgs()[1];
    // Must stop the test on failure, because the checks below index up to 15.
    ASSERT_EQ(args.size(), 16u);
    // The casts matter: an SdkValue keeps the type of its number, and int arguments are expected
    // as 32-bit values.
    EXPECT_EQ(args[0], SdkValue(std::int32_t{2}));
    EXPECT_EQ(args[2], SdkValue(std::string("名字")));
    EXPECT_EQ(args[3], SdkValue(std::int32_t{30}));
    EXPECT_EQ(args[15], SdkValue(std::string("[]")));
    EXPECT_TRUE(log->Contains("ChangeAccount!!!"));
    EXPECT_TRUE(log->Contains("Logout!!!"));
    EXPECT_TRUE(log->Contains("ShowFaceBookShareUri!!!"));
    // The log line joins all 16 arguments with commas and no spaces, in the order they were
    // passed.
    EXPECT_TRUE(log->Contains("SendUserData:2,r9,名字,30,s1,server,4,900,f,77,p1,party,pr,lead,1700000000,[]"));
    EXPECT_EQ(SDKProxy::TranslateText("hi", "en"), "translate unknow");
    EXPECT_EQ(SDKProxy::GetPlatform(), "Android");
}

TEST_F(SdkCallsTest, CaughtFailuresLogNullAndMissingMethodsAndReturnTheDefault) {
    // Three kinds of failure are scripted: a null answer, a missing method and a Java exception.
    // The first two have their own error line, the third has none.
    Script(R"({"GetDeviceID": {"null": true}, "CheckInstallApp": {"missing": true},
               "GetExtData": {"fail": "java.lang.IllegalStateException: busy"},
               "OpenOrDownloadApp": {"null": true}, "GetChannelId": {"missing": true}})");
    EXPECT_EQ(SDKProxy::GetDeviceID(), "");
    // The log text is matched literally; it says that Java returned a null value.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Java 返回了 null 值"));
    EXPECT_FALSE(SDKProxy::CheckInstallApp());
    // This text says that the method name or signature is wrong and asks to check the types and
    // number of parameters.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "方法名或签名错误，检查参数类型和数量"));
    // Taken after the first two errors, so the checks below measure only what the later calls add.
    const size_t errors = log->Count(LogLevel::Error);
    EXPECT_EQ(SDKProxy::GetExtData(), "");
    EXPECT_EQ(log->Count(LogLevel::Error), errors) << "any other failure is ignored";
    SDKProxy::OpenOrDownloadApp("game://open");
    EXPECT_EQ(log->Count(LogLevel::Error), errors + 1);
    // Every other call hands the failure to its caller.
    EXPECT_THROW(SDKProxy::GetChannelId(), SdkCallError);
}

TEST_F(SdkCallsTest, ScriptedLoginAnswersReachTheirChunksInTurn) {
    world.CreateObject("SDKListener")->AddComponent<SDKListener>();
    ScriptHost::env = std::make_shared<LuaEnv>();
    ASSERT_TRUE(ScriptHost::env
                    ->DoString("got = {}\nAndroidListener = {}\n"
                               "function AndroidListener.OnLoginSucced(j) got[#got + 1] = 'ok ' .. j end\n"
                               "function AndroidListener.OnLoginFailed(j) got[#got + 1] = 'failed ' .. j end\n"
                               "function AndroidListener.OnShowPrivacyFailed(j) got[#got + 1] = 'privacy' end\n"
                               "function collect() return table.concat(got, ';') end")
                    .ok);
    // `json` may be an object, which reaches Lua as compact text such as {"code":7}, or a string,
    // which is passed on as it is.
    Script(R"({"Login": [{"message": "OnLoginFailed", "json": {"code": 7}},
                         {"message": "OnLoginSucced", "json": "{\"uid\":\"u1\"}"}],
               "ShowPrivacy": {"message": "OnShowPrivacyFailed"}})");
    // Three logins meet two scripted answers. Dispatching after each call delivers its answer
    // before the next login, so `got` keeps the order of the calls.
    for (int i = 0; i < 3; ++i) {
        SDKProxy::Login();
        PlatformSdk::DispatchMessages(world);
    }
    // This answer has no `json`, and its handler ignores the argument.
    SDKProxy::ShowPrivacy();
    PlatformSdk::DispatchMessages(world);
    const LuaResult r = ScriptHost::env->DoString("return collect()");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsString(), R"(failed {"code":7};ok {"uid":"u1"};ok {"uid":"u1"};privacy)")
        << "a list is played in turn, its last answer repeating";
}

// Each pair holds a script and a fragment its error must contain. Where the fragment is a path
// such as Login[0].messages[0], it checks that the error points to the faulty entry.
TEST(SdkAnswerScriptTest, RefusesMalformedScriptsWithTheirPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1]", "must be a JSON object"},
        {R"({"Login": 3})", "Login: an answer must be a JSON object"},
        {R"({"Login": []})", "an empty answer list"},
        {R"({"Login": {"mesage": "OnLoginSucced"}})", "unknown member \"mesage\""},
        {R"({"Login": {"message": ""}})", "needs \"message\""},
        {R"({"GetAndroidVersion": {"result": 1.5}})", "\"result\" must be"},
        {R"({"GetDeviceID": {"null": true, "missing": true}})", "exclude each other"},
        {R"({"Login": [{"messages": [{"json": {}}]}]})", "Login[0].messages[0]"},
        {"{oops", "answers.json: line 1"},
    };
    for (const auto& [text, expected] : cases) {
        SdkAnswerScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(text, "answers.json", error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
    }
}

// 6000000000 is above the 32-bit maximum of 2147483647, so it must come back as a 64-bit value,
// while 5 stays a 32-bit one.
TEST(SdkAnswerScriptTest, AQualifiedNameWinsAndLargeIntegersStayWhole) {
    SdkAnswerScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(R"({"GetAvailableStorage": {"result": 5},
                                 "com/qmbr/AndroidUtil.GetAvailableStorage": {"result": 6000000000}})",
                             "s", error))
        << error;
    const auto answer = script.Next("com/qmbr/AndroidUtil", "GetAvailableStorage");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, SdkValue(std::int64_t{6000000000}));
    // No qualified entry exists for the class "other", so the bare method name answers.
    EXPECT_EQ(script.Next("other", "GetAvailableStorage")->result, SdkValue(std::int32_t{5}));
    // A method without any entry gives an empty result, which callers must test before using it.
    EXPECT_FALSE(script.Next("com/qmbr/SDKUtil", "Login"));
}

}  // namespace
}  // namespace tessary::test
