// The platform SDK host and its desktop stand-in, SDKProxy, SDKListener and EventTrackProxy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics/Analytics.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/sdk/DesktopSdkStandIn.h"
#include "platform/sdk/PlatformSdk.h"
#include "platform/settings/Settings.h"
#include "script/ScriptHost.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/SDKListener.h"
#include "sdk/SDKProxy.h"
#include "sdk/SdkTypes.h"

namespace tessary::test {
namespace {

// Keeps every event it receives. Batches are appended in order of arrival, so `events` reads as
// one sequence across several flushes.
struct CaptureAnalytics : AnalyticsReceiver {
    std::vector<AnalyticsEvent> events;
    void Receive(const std::vector<AnalyticsEvent>& batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
    }
};

Settings StandInSettings() {
    Settings settings;
    settings.Load(
        {{"sdk",
          {{"gameConfig", {{"is_debug", "false"}, {"token", "s3cr3t"}}}, {"listenerObject", "Bridge"}}}});
    return settings;
}

class SdkTest : public ::testing::Test {
protected:
    // SDKProxy, EventTrackProxy, Analytics and PlatformSdk all outlive a single test, so each is
    // reset first. The receiver is added after the analytics reset so that it stays registered.
    SdkTest() : world(std::make_shared<ManualClock>()), scope(world) {
        RegisterSdkTypes();
        SDKProxy::ResetStatics();
        EventTrackProxy::ResetForTests();
        Analytics::Instance().Reset();
        PlatformSdk::Reset();
        sdk = std::make_shared<DesktopSdkStandIn>(StandInSettings());
        PlatformSdk::SetBackend(sdk);
        captured = std::make_shared<CaptureAnalytics>();
        Analytics::Instance().AddReceiver(captured);
    }
    // Runs while the world still exists, so the backend and the Lua environment are let go before
    // the scene they worked with.
    ~SdkTest() override {
        PlatformSdk::Reset();
        Analytics::Instance().Reset();
        ScriptHost::env.reset();
    }

    ScopedLogCapture log;
    World world;
    World::Scope scope;
    std::shared_ptr<DesktopSdkStandIn> sdk;
    // Shared with Analytics, so the test can read the events after they were delivered.
    std::shared_ptr<CaptureAnalytics> captured;
};

// Also checks that InitSDK stays silent: its log line must not appear when the call is skipped.
TEST_F(SdkTest, WithoutTheSdkNothingReachesThePlatform) {
    SDKProxy::useSDK = false;
    SDKProxy::InitSDK();
    EXPECT_EQ(SDKProxy::GetGameConfig(), "");
    EXPECT_TRUE(sdk->Calls().empty());
    EXPECT_FALSE(log->Contains("InitSDK!!!"));
}

TEST_F(SdkTest, TheStandInAnswersFromTheSettingsAndRefusesUnknownMethods) {
    // Comparing parsed JSON keeps the test independent of spacing and key order in the returned
    // text.
    EXPECT_EQ(nlohmann::json::parse(SDKProxy::GetGameConfig()),
              StandInSettings().document()["sdk"]["gameConfig"]);
    EXPECT_EQ(sdk->listenerObject(), "Bridge");
    // Calls the host directly, past SDKProxy, so the result object itself can be checked.
    const SdkCallResult storage = PlatformSdk::CallStatic("com/qmbr/AndroidUtil", "GetAvailableStorage");
    EXPECT_TRUE(storage.ok);
    EXPECT_EQ(storage.Integer(), 10000);
    // At this level an unknown method is a failed result with an error text, not an exception.
    // Turning failures into SdkCallError is left to SDKProxy.
    const SdkCallResult unknown = PlatformSdk::CallStatic("com/qmbr/SDKUtil", "Teleport");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.error.find("NoSuchMethodError"), std::string::npos);
    EXPECT_FALSE(log->Contains("s3cr3t")) << "the configuration is never logged";
}

TEST_F(SdkTest, AFailedPlatformCallRaisesToTheCaller) {
    // `useSDK` is still on here, so without a backend the calls must raise and not fall back to
    // their defaults.
    PlatformSdk::SetBackend(nullptr);
    EXPECT_THROW(SDKProxy::InitSDK(), SdkCallError);
    EXPECT_THROW(SDKProxy::GetGameConfig(), SdkCallError);
}

// The chain is: InitSDK queues a failure, its delivery calls InitSDK again, and that queues the
// next answer. After two failures the third call queues the success.
TEST_F(SdkTest, InitialisationAnswersSetIsInitAndFailuresStartANewInit) {
    world.CreateObject("Bridge")->AddComponent<SDKListener>();
    sdk->FailNextInits(2);
    SDKProxy::InitSDK();
    // Each dispatch delivers exactly one message. The answer queued by the handler during a
    // dispatch waits for the next one, so repeated failures cannot loop within a single frame.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(PlatformSdk::DispatchMessages(world), 1u);
        EXPECT_FALSE(SDKProxy::IsInit);
    }
    EXPECT_EQ(sdk->Calls().size(), 3u) << "two failures, two more InitSDK calls";
    // Switched on by hand, so that the success handler's switching it off can be seen.
    EventTrackProxy::Instance()->IsEnableTrack = true;
    EXPECT_EQ(PlatformSdk::DispatchMessages(world), 1u);
    EXPECT_TRUE(SDKProxy::IsInit);
    EXPECT_FALSE(EventTrackProxy::Instance()->IsEnableTrack)
        << "a successful init starts tracking switched off";
    // A success starts no further call, so the queue must now be empty.
    EXPECT_EQ(PlatformSdk::PendingMessages(), 0u);
}

// The secret text in the first message lets one test check both that the JSON reaches Lua
// unchanged and that the log shows only the message name.
TEST_F(SdkTest, AnswersReachAndroidListenerWithTheirJsonButNeverTheLog) {
    world.CreateObject("Bridge")->AddComponent<SDKListener>();
    ScriptHost::env = std::make_shared<LuaEnv>();
    ASSERT_TRUE(ScriptHost::env
                    ->DoString("AndroidListener = {}\n"
                               "function AndroidListener.OnLoginSucced(j) got = 'login:' .. j end\n"
                               "function AndroidListener.OnNotchCallback(j) notch = j end")
                    .ok);
    PlatformSdk::SendMessage("Bridge", "OnLoginSucced", R"({"uid":"s3cr3t"})");
    // The platform's message name differs from the Lua function it ends in: NotchFitCallback calls
    // OnNotchCallback.
    PlatformSdk::SendMessage("Bridge", "NotchFitCallback", R"({"notch":1})");
    EXPECT_EQ(PlatformSdk::DispatchMessages(world), 2u);
    // value_or turns an unset global into an empty string, so a handler that never ran shows up as
    // a plain mismatch.
    EXPECT_EQ(ScriptHost::env->GetGlobal<std::string>("got").value_or(""), R"(login:{"uid":"s3cr3t"})");
    EXPECT_EQ(ScriptHost::env->GetGlobal<std::string>("notch").value_or(""), R"({"notch":1})");
    // The JSON of the latest message stays in this global after the dispatch; the second message
    // has replaced the login text.
    EXPECT_EQ(ScriptHost::env->GetGlobal<std::string>("tempJsonData").value_or(""), R"({"notch":1})");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "OnLoginSucced"));
    EXPECT_FALSE(log->Contains("s3cr3t"));
}

TEST_F(SdkTest, AMessageToAMissingObjectIsDroppedWithAWarning) {
    PlatformSdk::SendMessage("Nobody", "OnLoginSucced", R"({"uid":"s3cr3t"})");
    // The count covers delivered messages only, so a dropped one gives 0.
    EXPECT_EQ(PlatformSdk::DispatchMessages(world), 0u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no scene object 'Nobody' for message OnLoginSucced"));
    // The warning names the object and the message but must leave out the JSON.
    EXPECT_FALSE(log->Contains("s3cr3t"));
}

TEST_F(SdkTest, TrackSendsNothingUntilEnabled) {
    EventTrackProxy& track = *EventTrackProxy::Instance();
    // Events tracked while disabled are dropped, not kept for later: after enabling, exactly the
    // three new ones arrive.
    track.Track("enter", R"({"inner_version":"1"})");
    Analytics::Instance().Flush();
    EXPECT_TRUE(captured->events.empty());

    // EnableLog is the switch for sending events, not only for logging.
    track.EnableLog(true);
    track.Track("plain", "");
    track.Track("empty", "{}");
    track.Track("enter", R"({"inner_version":"1"})");
    Analytics::Instance().Flush();
    ASSERT_EQ(captured->events.size(), 3u);
    EXPECT_TRUE(captured->events[0].properties.is_null()) << "empty text: no properties";
    EXPECT_EQ(captured->events[1].properties, nlohmann::json::object()) << "{}: an empty map";
    EXPECT_EQ(captured->events[2].properties, nlohmann::json({{"inner_version", "1"}}));

    // The first text is valid JSON but not an object, the second does not parse. Both must raise
    // std::runtime_error; nlohmann's own parse_error does not derive from it, so letting that
    // through would fail here.
    EXPECT_THROW(track.Track("bad", "[1, 2]"), std::runtime_error);
    EXPECT_THROW(track.Track("bad", "{oops"), std::runtime_error);
    // Init switches tracking off again, so a caller that wants events has to enable it afterwards.
    track.Init();
    EXPECT_FALSE(track.IsEnableTrack);
}

TEST_F(SdkTest, ScriptsReachTheProxies) {
    ScriptHost::env = std::make_shared<LuaEnv>();
    // pcall shows that the C++ exception arrives in Lua as an ordinary error with its message, and
    // the chunk returns everything to check as four values.
    LuaResult r = ScriptHost::env->DoString(
        "native.EventTrackProxy.Instance:EnableLog(true)\n"
        "native.EventTrackProxy.Instance:Track('level_up', '{\"lv\":3}')\n"
        "local ok, e = pcall(function() native.EventTrackProxy.Instance:Track('bad', '[1]') end)\n"
        "return ok, tostring(e), native.SDKProxy.sdkUtilClassName, native.SDKProxy.IsUseSDK()");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.values[0].AsBool());
    EXPECT_NE(r.values[1].AsString().find("must be a JSON object"), std::string::npos)
        << r.values[1].AsString();
    EXPECT_EQ(r.values[2].AsString(), "com/qmbr/SDKUtil");
    EXPECT_TRUE(r.values[3].AsBool());
    Analytics::Instance().Flush();
    // Only 'level_up' was sent; the refused 'bad' event left nothing in the queue.
    ASSERT_EQ(captured->events.size(), 1u);
    EXPECT_EQ(captured->events[0].properties, nlohmann::json({{"lv", 3}}));
}

TEST(AnalyticsTest, ReceiversGetEventsInOrderAndTheLogReceiverWritesOneLineEach) {
    // No fixture here, so the test resets the shared Analytics itself, at the start and again at
    // the end to drop its receivers.
    ScopedLogCapture log;
    Analytics& analytics = Analytics::Instance();
    analytics.Reset();
    auto captured = std::make_shared<CaptureAnalytics>();
    analytics.AddReceiver(captured);
    analytics.AddReceiver(std::make_shared<LogAnalyticsReceiver>());
    // With a batch size of 3 the two Track calls only queue, and UserSet, counted like any other
    // event, fills the batch and sends it without a Flush.
    analytics.SetBatchSize(3);
    analytics.Track("a");
    analytics.Track("b", {{"k", "v"}});
    EXPECT_TRUE(captured->events.empty()) << "queued until flushed";
    analytics.UserSet({{"current_lv", "9"}});
    ASSERT_EQ(captured->events.size(), 3u) << "a full batch is sent at once";
    EXPECT_EQ(captured->events[0].name, "a");
    EXPECT_EQ(captured->events[1].name, "b");
    EXPECT_GT(captured->events[0].timeMs, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "track: a"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "track: b {\"k\":\"v\"}"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "user_set: {\"current_lv\":\"9\"}"));

    // Properties that are not an object are logged as an error and the event is not queued. Unlike
    // EventTrackProxy::Track, this does not throw.
    analytics.Track("odd", nlohmann::json::array({1}));
    EXPECT_EQ(analytics.pending(), 0u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "properties of 'odd' must be a JSON object"));
    analytics.Reset();
}

TEST(AnalyticsTest, TheFileReceiverAppendsJsonLines) {
    // The process id in the name keeps test processes running at the same time from writing to one
    // file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tessary-analytics-" + std::to_string(::getpid()) + ".jsonl");
    // The receiver appends, so a file left by an earlier run would put old lines before the ones
    // read below.
    std::filesystem::remove(file);
    Analytics& analytics = Analytics::Instance();
    analytics.Reset();
    analytics.AddReceiver(std::make_shared<FileAnalyticsReceiver>(file.string()));
    analytics.Track("enter", {{"inner_version", "3"}});
    // Flushing after each event makes two separate deliveries, so the second line shows that the
    // first was not overwritten.
    analytics.Flush();
    analytics.FirstTrack("install");
    analytics.Flush();
    // The receiver is still registered here, so the lines must be readable from the file as soon
    // as Flush returns.
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    const nlohmann::json a = nlohmann::json::parse(first);
    EXPECT_EQ(a["kind"], "track");
    EXPECT_EQ(a["name"], "enter");
    EXPECT_EQ(a["properties"], nlohmann::json({{"inner_version", "3"}}));
    const nlohmann::json b = nlohmann::json::parse(second);
    EXPECT_EQ(b["kind"], "first_track");
    // An event without properties has no such key at all, rather than a null value.
    EXPECT_FALSE(b.contains("properties"));
    // Drops the receiver before its file is deleted.
    analytics.Reset();
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace tessary::test
