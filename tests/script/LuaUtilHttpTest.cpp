// [script] LuaUtil.SendHttpGet and SendHttpRequest from Lua against a loopback server: the scripts are
// the callers and receive exactly one callback on the main thread, in a later frame.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/log/LogSinks.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/web/LoopbackServer.h"
#include "platform/web/WebClient.h"
#include "script/ScriptTypes.h"

namespace tessary {
namespace {

// Lets Lua snippets send requests to a loopback HTTP server and runs frames until their callbacks
// have been counted. Finished transfers are handed over by the Update handler that SetUp adds, so
// callbacks arrive while a frame runs. Results travel through Lua globals: a snippet sets done to
// 0 first, its callbacks raise it, RunUntilDone polls it, and the test then reads the other
// globals.
class LuaUtilHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSceneClasses();
        OpenScriptLibs(env);
        // The client's frame loop hands finished transfers to the main thread once per frame.
        world.AddPhaseHandler(
            FramePhase::Update, [](World&) { WebClient::Default().DispatchCompleted(); }, -1);
        auto& http = server.server();
        http.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("你好", "text/plain");
        });
        http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("secret body", "text/plain");
        });
        // Answers after 5 s, well past the three seconds a GET is given.
        http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            server.Wait(5);
            res.set_content("late", "text/plain");
        });
        // Returns the content type and the raw body, so a test sees the form as it was encoded for
        // sending.
        http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        http.set_keep_alive_max_count(1);  // no idle connection holds up the server's stop
        // Start comes after the routes and settings, and ahead of base, the address the scripts
        // build their URLs from.
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(env.SetGlobal("base", server.Url("")));
        ASSERT_TRUE(env.SetGlobal("closed", webtest::ClosedPort()));
    }
    // Stops the server while the fixture is still whole: the /slow handler uses its members.
    void TearDown() override { server.Stop(); }

    // Frames until the script's `done` count reaches n, or about `seconds` of wall time passed.
    bool RunUntilDone(int n, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            world.RunFrame(0.02);
            // Read after the frame, since that is when callbacks may have raised the count. The
            // short sleep below leaves the transfer time to progress instead of spinning.
            const LuaResult r = env.DoString("return done");
            if (r.ok && r.values[0].AsInteger() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Numbers come back as text too, which is why the tests compare counters with strings such as
    // "1".
    std::string Global(const char* name) {
        return env.DoString(std::string("return ") + name).values[0].AsString();
    }

    World world;
    // Declared after world and so destroyed before it, which keeps the scope from outliving the
    // world it refers to.
    World::Scope scope{world};
    LuaEnv env;
    webtest::LoopbackServer server;
};

TEST_F(LuaUtilHttpTest, GetCallsSuccessOnceLaterAndFailureForAnErrorStatus) {
    ScopedLogCapture log;
    // A success reported for /fail would add 100, so 101 would point to the wrong callback and 2
    // to a repeated one. The third request has no callbacks and does not count towards done.
    const LuaResult started = env.DoString(R"(
        done, okCalls, failCalls, body, err = 0, 0, 0, '', ''
        native.LuaUtil.SendHttpGet(base .. '/ok',
            function(text) okCalls = okCalls + 1; body = text; done = done + 1 end,
            function(e) failCalls = failCalls + 1; done = done + 1 end)
        native.LuaUtil.SendHttpGet(base .. '/fail',
            function(text) okCalls = okCalls + 100; done = done + 1 end,
            function(e) failCalls = failCalls + 1; err = e; done = done + 1 end)
        native.LuaUtil.SendHttpGet(base .. '/ok', nil, nil)   -- missing callbacks are skipped
        return done
    )");
    ASSERT_TRUE(started.ok) << started.error;
    EXPECT_EQ(started.values[0].AsInteger(), 0);  // never inside the call
    ASSERT_TRUE(RunUntilDone(2));
    // Ten more frames after both answers give a second callback the chance to show up before the
    // counts are checked.
    for (int i = 0; i < 10; ++i) world.RunFrame(0.02);
    EXPECT_EQ(Global("okCalls"), "1");
    EXPECT_EQ(Global("failCalls"), "1");
    EXPECT_EQ(Global("body"), "你好");
    EXPECT_NE(Global("err").find("500"), std::string::npos);
    // The body of the failed answer must not end up in the log.
    EXPECT_FALSE(log->Contains("secret body"));
}

TEST_F(LuaUtilHttpTest, AGetSlowerThanThreeSecondsFails) {
    // Taken before the request is sent, so the measured time covers the whole wait.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(env.DoString(R"(
        done, okCalls, err = 0, 0, ''
        native.LuaUtil.SendHttpGet(base .. '/slow', function() okCalls = okCalls + 1; done = done + 1 end,
                                   function(e) err = e; done = done + 1 end)
    )")
                    .ok);
    ASSERT_TRUE(RunUntilDone(1));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(Global("okCalls"), "0");
    EXPECT_FALSE(Global("err").empty());
    // The bound sits just under the three-second limit to leave some slack for timing.
    EXPECT_GE(waited, 2.9);
    EXPECT_LT(waited, 4.9);  // the time-out, not the server's answer after 5 s
}

TEST_F(LuaUtilHttpTest, PostSendsTheFormFields) {
    // The second request goes to the closed port with an empty form, so its failure callback has
    // to run.
    ASSERT_TRUE(env.DoString(R"(
        done, body = 0, ''
        native.LuaUtil.SendHttpRequest(base .. '/echo', {name = 'a b&c', id = '7'},
            function(text) body = text; done = done + 1 end, function(e) body = 'failed: ' .. e; done = done + 1 end)
        native.LuaUtil.SendHttpRequest('http://127.0.0.1:' .. tostring(closed) .. '/x', {},
            function() body2 = 'wrong'; done = done + 1 end, function(e) body2 = 'failed'; done = done + 1 end)
    )")
                    .ok);
    ASSERT_TRUE(RunUntilDone(2));
    // The space becomes %20 and the & becomes %26, as a bare & would start a new field. A Lua
    // table has no fixed key order, so the comparison also requires id to come ahead of name.
    EXPECT_EQ(Global("body"), "application/x-www-form-urlencoded|id=7&name=a%20b%26c");
    EXPECT_EQ(Global("body2"), "failed");
}

TEST_F(LuaUtilHttpTest, StoppingTheHostReleasesTheCallbacksUncalled) {
    ASSERT_TRUE(env.DoString(R"(
        done = 0
        native.LuaUtil.SendHttpGet(base .. '/ok', function() done = done + 1 end, function() done = done + 1 end)
    )")
                    .ok);
    Behaviour* host = PersistentTaskHost::Get();
    ASSERT_NE(host, nullptr);
    // Done before any frame has run. Callbacks arrive during frames, so neither can have been
    // called yet.
    DestroyImmediate(host->sceneObject());
    EXPECT_FALSE(RunUntilDone(1, 0.5));  // the answer is quick: only the cancel keeps it away
}

}  // namespace
}  // namespace tessary
