#pragma once
// ActorFixture with a running script environment in ScriptHost, a `log` list the test chunks append
// to, and helpers to run Lua and read the log.
#include <memory>
#include <string>

#include "platform/script/LuaEnv.h"
#include "script/ScriptHost.h"
#include "ActorFixture.h"

namespace tessary::actors_test {

class ScriptedActorFixture : public ActorFixture {
protected:
    ScriptedActorFixture() {
        ScriptHost::env = std::make_shared<LuaEnv>();
        Lua("log = {}\nfunction note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end "
            "log[#log + 1] = table.concat(t, ' ') end");
    }
    ~ScriptedActorFixture() override { ScriptHost::env.reset(); }

    // Runs code; fails the test on a script error.
    LuaResult Lua(const std::string& code) {
        LuaResult r = ScriptHost::env->DoString(code, "test");
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    // The log lines joined by " | ", then cleared.
    std::string TakeLog() {
        LuaResult r = ScriptHost::env->DoString("local s = table.concat(log, ' | ') log = {} return s", "test");
        return r.ok && !r.values.empty() ? r.values[0].AsString() : r.error;
    }
    // Captured log lines containing `fragment`.
    int LogCount(std::string_view fragment) {
        int n = 0;
        for (const auto& e : log_->Entries()) n += e.message.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
    // One frame of exactly one fixed step (the trigger pass runs once).
    void Step() { world_.RunFrame(world_.time().fixedDeltaTime()); }
};

}  // namespace tessary::actors_test
