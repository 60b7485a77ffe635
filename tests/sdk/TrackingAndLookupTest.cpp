// EventTrackProxy's switch and property operations, and HelpGetIPInfo against a loopback service.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "platform/analytics/Analytics.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/web/WebClient.h"
#include "script/ScriptHost.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/HelpGetIPInfo.h"
#include "sdk/SdkTypes.h"

namespace tessary::test {
namespace {

// Batches are appended, so events from several flushes stay in sending order and indexes taken
// after one flush still hold after the next.
struct Capture : AnalyticsReceiver {
    std::vector<AnalyticsEvent> events;
    void Receive(const std::vector<AnalyticsEvent>& batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
    }
};

// The proxy and Analytics are process-wide, so both are reset before and after each test to keep
// ids, properties and handlers from reaching the next one. Member initialisers run before the
// constructor body, so `captured` already exists when it is added as a receiver.
class TrackingTest : public ::testing::Test {
protected:
    TrackingTest() {
        RegisterSdkTypes();
        EventTrackProxy::ResetForTests();
        Analytics::Instance().Reset();
        Analytics::Instance().AddReceiver(captured);
    }
    ~TrackingTest() override {
        EventTrackProxy::ResetForTests();
        Analytics::Instance().Reset();
        // Comes after the proxy's reset because a test may have handed the proxy a script function
        // that belongs to this environment.
        ScriptHost::env.reset();
    }
    // Flushes first, since events may still be queued. The reference is to the live list: a later
    // call adds to the same vector and can invalidate references to its elements.
    std::vector<AnalyticsEvent>& Sent() {
        Analytics::Instance().Flush();
        return captured->events;
    }

    ScopedLogCapture log;
    EventTrackProxy& track = *EventTrackProxy::Instance();
    std::shared_ptr<Capture> captured = std::make_shared<Capture>();
};

// No call to EnableLog here, so the proxy is in its initial state. Of the eight operations just
// one event may come out, and its empty account id also shows that Login was ignored.
TEST_F(TrackingTest, WhileDisabledOnlyTheUserPropertyAddForwards) {
    track.Track("enter", R"({"inner_version":"1"})");
    track.FirstTrack("install", "");
    track.SetUserProperty(R"({"current_lv":"3"})");
    track.SetUserPropertyOnce(R"({"current_lv":"3"})");
    track.SetStaticPublicProperty(R"({"channel":"qm"})");
    track.Login("acc");
    track.SetGuestId("guest");
    // Mixes a number with a text: 5 is forwarded and "note" is dropped, because an add needs
    // something to sum.
    track.SetUserPropertyAdd(R"({"current_gold":5,"note":"x"})");
    EXPECT_EQ(track.GetDeviceId(), "");
    EXPECT_EQ(track.GetGuestId(), "");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(captured->events[0].kind, AnalyticsEvent::Kind::UserAdd);
    EXPECT_EQ(captured->events[0].properties, nlohmann::json({{"current_gold", 5}})) << "only numbers add";
    EXPECT_EQ(captured->events[0].accountId, "");
    EXPECT_EQ(Analytics::Instance().superProperties(), nlohmann::json::object());
}

// Four events are expected, in this order: level_up, the first install, the set-once property and
// quit. The static properties stay in force for later events, while the account id lasts until
// Logout.
TEST_F(TrackingTest, EnabledOperationsReachTheSdkWithIdsAndSuperProperties) {
    track.EnableLog(true);
    EXPECT_TRUE(Analytics::Instance().logEnabled());
    track.SetStaticPublicProperty(R"({"channel":"qm","lv":1})");
    track.SetStaticPublicProperty("[1]");  // not a map: ignored
    track.Login("acc-7");
    track.SetGuestId("guest-1");
    track.Track("level_up", R"({"lv":2})");
    track.FirstTrack("install", "");
    track.FirstTrack("install", "");
    track.SetUserProperty("not json");
    track.SetUserPropertyOnce(R"({"current_stage":"1-1"})");
    track.Logout();
    track.Track("quit", "");
    const std::vector<AnalyticsEvent>& events = Sent();
    ASSERT_EQ(events.size(), 4u) << "the second first-time event and the bad JSON send nothing";
    // The static properties hold lv 1 and the event brings lv 2. The merge keeps "channel" and
    // lets 2 replace 1.
    EXPECT_EQ(events[0].properties, nlohmann::json({{"channel", "qm"}, {"lv", 2}})) << "the event's own wins";
    EXPECT_EQ(events[0].accountId, "acc-7");
    EXPECT_EQ(events[0].distinctId, "guest-1");
    EXPECT_EQ(events[0].deviceId, track.GetDeviceId());
    EXPECT_EQ(events[0].deviceId.size(), 32u);
    EXPECT_EQ(events[1].kind, AnalyticsEvent::Kind::FirstTrack);
    EXPECT_EQ(events[2].kind, AnalyticsEvent::Kind::UserSetOnce);
    EXPECT_EQ(events[3].accountId, "") << "after Logout";
    EXPECT_NE(events[0].id, events[3].id);
    // Logout clears the account id but leaves the guest id in place.
    EXPECT_EQ(track.GetGuestId(), "guest-1");

    track.CalibrateTime(2000000000);  // 2033, seconds
    track.Track("later", "");
    // The calibration is in seconds and the event time in milliseconds: 2000000000 x 1000 =
    // 2000000000000. The tolerance of 60000 ms allows for time passing between the two calls.
    EXPECT_NEAR(static_cast<double>(Sent().back().timeMs), 2000000000000.0, 60000.0);
}

// The handler set while disabled must leave no trace. The counting one returns n = 1 for "a"; for
// "b" the event's own "n" wins over the handler's number. The last handler replaces it and returns
// text that is not JSON, so "c" is sent without properties.
TEST_F(TrackingTest, TheScriptHandlerGivesEveryEventItsDynamicProperties) {
    ScriptHost::env = std::make_shared<LuaEnv>();
    LuaResult r = ScriptHost::env->DoString(R"(
        local t = native.EventTrackProxy.Instance
        t:SetDynmicPublicProperty(function() return '{"ignored":1}' end)  -- disabled: not stored
        local before = t:DoDynamicPropertyHandler()
        t:EnableLog(true)
        local n = 0
        t:SetDynmicPublicProperty(function() n = n + 1; return '{"n":' .. n .. '}' end)
        t:Track("a", "")
        t:Track("b", '{"n":"own"}')
        t:SetDynmicPublicProperty(function() return "not an object" end)
        t:Track("c", "")
        return before
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsString(), "");
    const std::vector<AnalyticsEvent>& events = Sent();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].properties, nlohmann::json({{"n", 1}}));
    EXPECT_EQ(events[1].properties, nlohmann::json({{"n", "own"}}));
    EXPECT_TRUE(events[2].properties.is_null()) << "a handler text that is no object adds nothing";
}

// The IP location service on loopback: "/json/<case>" answers the case's body and status.
class LookupTest : public TrackingTest {
protected:
    // The base constructor has already registered the SDK types when the Lua environment and the
    // component are created here.
    LookupTest() : world(std::make_shared<ManualClock>()), scope(world) {
        server.Get(R"(/json/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            const std::string which = request.matches[1];
            if (which == "full") {
                response.set_content(R"({"status":"success","regionName":"广东","lat":22.5,"query":"1.2.3.4"})",
                                     "application/json");
            } else if (which == "bare") {
                response.set_content(R"({"status":"success"})", "application/json");
            } else if (which == "text") {
                response.set_content("<html>busy</html>", "text/html");
            } else {
                response.status = 500;
            }
            // Runs on the server's thread for every request that arrives, whatever its case, so
            // each lookup is also a check of the language sent.
            EXPECT_EQ(request.get_param_value("lang"), "zh-CN");
        });
        server.set_keep_alive_max_count(1);  // no idle connection holds up the stop
        // The system picks a free port, so test programs running side by side don't collide.
        // Binding before the thread starts makes the port known for serviceUrl.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits up to about five seconds for the listening thread, so a server that fails to start
        // cannot hang the test here.
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        HelpGetIPInfo::serviceUrl = "http://127.0.0.1:" + std::to_string(port) + "/json";
        ScriptHost::env = std::make_shared<LuaEnv>();
        lookup = world.CreateObject("Lookup")->AddComponent<HelpGetIPInfo>();
    }
    // stop() makes listen_after_bind return, which lets join() finish. The thread must be joined
    // before the members go: it uses `server`, and destroying a joinable std::thread ends the
    // process.
    ~LookupTest() override {
        server.stop();
        thread.join();
        HelpGetIPInfo::serviceUrl.clear();
    }
    // Runs frames until `done` or about five seconds.
    void RunUntil(const std::function<bool()>& done) {
        // The sleep is real time because the HTTP exchange is real, while the world only advances
        // by the frames run here. 500 turns of 10 ms give the five seconds.
        for (int i = 0; i < 500 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            WebClient::Default().DispatchCompleted();
            world.RunFrame(0.02);
        }
    }
    // Looks `which` up from a script; returns the script function (to check its release) after the
    // lookup ended.
    LuaFunction Lookup(const std::string& which) {
        // Resets both globals, so a second lookup in the same test counts from 0 again. 'unset'
        // differs from nil, which tells "never called" from "called with nil".
        LuaResult r = ScriptHost::env->DoString("calls = 0; region = 'unset'\n"
                                                "return function(r) calls = calls + 1; region = r end");
        EXPECT_TRUE(r.ok) << r.error;
        LuaFunction function = *r.values[0].To<LuaFunction>();
        lookup->GetPlayerIPInfo("/" + which, function);
        // Waits for the release and not for the call, because a failed lookup releases the
        // function without calling it.
        RunUntil([&] { return function.released(); });
        return function;
    }
    // tostring gives every value a text form, so a count reads "1" and a missing region reads
    // "nil".
    std::string Global(const char* name) {
        return ScriptHost::env->DoString(std::string("return tostring(") + name + ")").values[0].AsString();
    }

    // Declaration order matters: the scope is built from the world and is destroyed before it.
    World world;
    World::Scope scope;
    httplib::Server server;
    int port = 0;
    std::thread thread;
    HelpGetIPInfo* lookup = nullptr;
};

TEST_F(LookupTest, TheRegionReachesTheFunctionWhichIsThenReleased) {
    EXPECT_TRUE(Lookup("full").released());
    EXPECT_EQ(Global("calls"), "1");
    EXPECT_EQ(Global("region"), "广东");
    EXPECT_TRUE(Lookup("bare").released());
    EXPECT_EQ(Global("calls"), "1");
    EXPECT_EQ(Global("region"), "nil") << "no regionName: called with nil";
}

// Three ways to get no region: a 200 answer that isn't JSON, a 500 status, and a component
// destroyed while its request is pending. The first two differ in log level, Info against Error.
TEST_F(LookupTest, FailuresNeverCallTheFunctionButReleaseIt) {
    EXPECT_TRUE(Lookup("text").released());
    EXPECT_EQ(Global("calls"), "0");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "IPInfo: line 1")) << "the reading error, at the normal level";
    EXPECT_TRUE(Lookup("down").released());
    EXPECT_EQ(Global("calls"), "0");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "----http://127.0.0.1:" + std::to_string(port) +
                                                   "/json/down?lang=zh-CN"));

    // A lookup whose component goes before the answer.
    LuaResult r = ScriptHost::env->DoString("return function(r) calls = calls + 1 end");
    LuaFunction pending = *r.values[0].To<LuaFunction>();
    lookup->GetPlayerIPInfo("/full", pending);
    // No completed request has been dispatched since the call, so the release checked next has to
    // come from the component's destruction and not from an answer.
    world.DestroyImmediate(lookup->sceneObject());
    EXPECT_TRUE(pending.released());
}

TEST_F(LookupTest, TheLanguageQueryFollowsTheLanguageServiceOnlyInGetLanguageStr) {
    HelpGetIPInfo::currentLanguageIsEnglish = [] { return true; };
    EXPECT_EQ(HelpGetIPInfo::GetLanguageStr(), "?lang=en");
    Lookup("full");  // the server checks lang=zh-CN
    EXPECT_EQ(Global("calls"), "1");
    // The hook is static and the fixture does not reset it, so the test must put it back itself.
    // Without a hook the language falls back to zh-CN.
    HelpGetIPInfo::currentLanguageIsEnglish = nullptr;
    EXPECT_EQ(HelpGetIPInfo::GetLanguageStr(), "?lang=zh-CN");
}

}  // namespace
}  // namespace tessary::test
