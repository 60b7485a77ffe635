// [script] native.JsonHelper under the script memory cap: each function runs under caps from "nothing
// left" up to "enough", so the refusal lands at every step of reading or writing. A refused call must
// fail as a Lua error scripts can catch ("not enough memory") and give back its buffer: the suite runs
// under LeakSanitizer, and a buffer lease left behind would send the next conversions to buffers of
// their own, which the following refusals would then leak.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <optional>
#include <string>

#include "ScriptTestUtil.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "script/JsonHelper.h"

namespace tessary::test {
namespace {

// A document with escapes (the reader's scratch buffer), nesting, arrays, numbers and nulls.
constexpr const char* kPrelude = R"(
    J = native.JsonHelper
    local items = {}
    for i = 1, 60 do
        items[i] = {name = 'item "' .. i .. '"\n', values = {i, i + 0.5, J.Null}, tags = J.NewArray()}
    end
    data = {items = items, title = string.rep('t', 300)}
    text = J.ToJson(data)
    function run(f) local ok, e = pcall(f) return ok and 'ok' or tostring(e) end
)";

class LuaJsonMemoryLimitTest : public ::testing::Test {
protected:
    LuaJsonMemoryLimitTest() { RegisterScriptTypes(); }

    // Runs `code` as a function body under caps growing by `step`, in a fresh environment each time,
    // until it succeeds; returns how many attempts were refused.
    int RefusedAttempts(const std::string& code, std::size_t step) {
        int refused = 0;
        for (std::size_t extra = 0; extra <= 128 * step; extra += step) {
            LuaEnv env;
            OpenScriptLibs(env);
            EXPECT_TRUE(env.DoString(std::string(kPrelude) + "function body() " + code + "\nend").ok);
            lua_State* L = env.state();
            lua_gc(L, LUA_GCCOLLECT);
            LuaFunction run = *env.GetGlobal<LuaFunction>("run");
            LuaFunction body = *env.GetGlobal<LuaFunction>("body");
            const int top = lua_gettop(L);

            env.SetMemoryLimit(env.MemoryBytes() + extra);
            const std::optional<std::string> outcome = run.Call<std::string>(body);
            env.SetMemoryLimit(0);

            EXPECT_EQ(lua_gettop(L), top) << code;
            if (outcome && *outcome == "ok") {
                // After the refusals, conversions still read and write the whole document.
                EXPECT_TRUE(env.DoString(R"(
                    local v = J.To(J.ToJson(J.To(text)))
                    return #v.items == 60 and v.items[60].name == data.items[60].name and
                           v.items[7].values[2] == 7.5 and v.items[7].values[3] == J.Null and
                           J.IsArray(v.items[1].tags) and v.title == data.title
                )")
                                .values.at(0)
                                .AsBool())
                    << code;
                return refused;
            }
            ++refused;
            const std::string message = outcome ? *outcome : log->Text();
            EXPECT_NE(message.find("not enough memory"), std::string::npos) << code << ": " << message;
        }
        ADD_FAILURE() << "never succeeded: " << code;
        return refused;
    }

    ScopedLogCapture log;
};

TEST_F(LuaJsonMemoryLimitTest, RefusedAllocationsAreLuaErrorsAndTheBuffersComeBack) {
    struct Case {
        const char* code;
        std::size_t step;
    };
    const Case cases[] = {
        {"return J.To(text)", 1024},       {"return J.TryTo(text)", 1024},
        {"return J.ToObject(text)", 1024}, {"return J.ToJson(data)", 512},
        {"return J.TryToJson(data)", 512}, {"return J.IsArray(J.MarkArray({}))", 16},
    };
    for (const Case& c : cases) {
        EXPECT_GE(RefusedAttempts(c.code, c.step), 2) << "the cap never bit: " << c.code;
    }
}

}  // namespace
}  // namespace tessary::test
