// The script environment: chunks, globals, tables, module loaders, held functions and their
// errors, the per-frame GC step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/script/LuaTestFixture.h"

namespace tessary::test {
namespace {

using LuaEnvTest = LuaTest;

// Exercises the script environment from the C++ side: running chunks, exchanging globals and
// tables, resolving modules, holding script functions and stepping the collector. Failures come
// back as values (an unset ok flag, an empty optional or false), with the details in the log that
// the tests search. Several tests then check that the Lua stack is empty or that a further call
// succeeds, because one environment serves many calls. Table and function handles refer to objects
// inside the Lua state, so their life after a release or after the environment's end is covered
// too.
TEST_F(LuaEnvTest, DoStringReturnsValuesOrALoggedErrorWithTraceback) {
    LuaResult r = env.DoString("return 1, 2.5, 'three', true, nil, {}");
    ASSERT_TRUE(r.ok);
    // The nil in fifth place counts as a value of its own, so the table after it stays at index 5.
    ASSERT_EQ(r.values.size(), 6u);
    EXPECT_EQ(r.values[0].type(), LuaValue::Type::Integer);
    EXPECT_EQ(r.values[1].AsNumber(), 2.5);
    EXPECT_EQ(r.values[2].AsString(), "three");
    EXPECT_TRUE(r.values[3].AsBool());
    EXPECT_TRUE(r.values[4].IsNil());
    EXPECT_EQ(r.values[5].type(), LuaValue::Type::Table);

    r = env.DoString("local function inner() error('broken') end\ninner()");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("[string \"chunk\"]:1: broken"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("stack traceback:"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("in local 'inner'"), std::string::npos) << r.error;
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[string \"chunk\"]:1: broken"));

    r = env.DoString("this is not lua", "custom");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("[string \"custom\"]:1:"), std::string::npos) << r.error;
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(env.DoString("return 1").ok) << "the environment goes on after errors";
}

TEST_F(LuaEnvTest, GlobalsAndTables) {
    env.SetGlobal("answer", 42);
    env.SetGlobal("greeting", "hi");
    env.SetGlobal("list", std::vector<std::string>{"a", "b"});
    EXPECT_EQ(Run("return answer + 1").AsInteger(), 43);
    EXPECT_EQ(Run("return greeting .. #list .. list[2]").AsString(), "hi2b");
    Run("fromLua = {1, 2, 3, name = 'n', nested = {x = 1}}");
    EXPECT_EQ(env.GetGlobal<std::vector<int>>("fromLua"), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(env.GetGlobal<int>("greeting")) << "wrong type converts to nothing";
    EXPECT_FALSE(env.GetGlobal<int>("missing"));

    // The handle refers to the script's own table, not a copy, so the two Set calls below are seen
    // by the next chunk.
    LuaTable t = *env.GetGlobal<LuaTable>("fromLua");
    EXPECT_EQ(t.Length(), 3);
    EXPECT_EQ(t.Get<int>(2), 2);
    EXPECT_EQ(t.Get<std::string>("name"), "n");
    EXPECT_EQ(t.GetValue("nested").AsTable().Get<int>("x"), 1);
    t.Set("added", 5.5);
    t.Set(4, "four");
    // Set(4, ...) extends the sequence from 3 to 4 elements, so the sum is 5.5 + 4 = 9.5.
    EXPECT_EQ(Run("return fromLua.added + #fromLua").AsNumber(), 9.5);
    int pairs = 0;
    t.ForEach([&](const LuaValue& key, const LuaValue&) { pairs += key.IsNumber() ? 1 : 0; });
    EXPECT_EQ(pairs, 4);

    LuaTable fresh = env.NewTable();
    fresh.Set("v", true);
    env.SetGlobal("fresh", fresh);
    EXPECT_TRUE(Run("return fresh.v == true").AsBool());
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaEnvTest, CustomLoadersRunBeforeTheFileSearchersAndFallThrough) {
    const std::filesystem::path dir = std::filesystem::path(TESSARY_BINARY_DIR) / "lua-loader-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "shadowed.lua") << "return 'from file'";
    std::ofstream(dir / "onlyfile.lua") << "return 'file only'";
    // Replacing the path limits the file search to this folder. generic_string gives forward
    // slashes, since a backslash would start an escape in the Lua string.
    Run("package.path = '" + (dir / "?.lua").generic_string() + "'");

    std::vector<std::string> asked;
    // Returning nothing passes the name on; the record in asked shows that both loaders are
    // consulted, in the order they were added.
    env.AddLoader([&](std::string_view name) -> std::optional<LuaChunk> {
        asked.push_back("first:" + std::string(name));
        return std::nullopt;
    });
    env.AddLoader([&](std::string_view name) -> std::optional<LuaChunk> {
        asked.push_back("second:" + std::string(name));
        if (name == "shadowed") return LuaChunk{"return 'from loader'", "Scripts/shadowed.lua"};
        if (name == "whoami") return LuaChunk{"return (select(2, ...))", "Scripts/whoami.lua"};
        if (name == "App/Main")
            return LuaChunk{"local M = {}\nfunction M.Fail() error('in module') end\nreturn M",
                            "App/Main.lua"};
        // Found but not compilable: require must report this instead of trying further places.
        if (name == "App/Broken") return LuaChunk{"return +", "App/Broken.lua"};
        return std::nullopt;
    });

    EXPECT_EQ(Run("return require('shadowed')").AsString(), "from loader");
    EXPECT_EQ(asked, (std::vector<std::string>{"first:shadowed", "second:shadowed"}));
    EXPECT_EQ(Run("return require('whoami')").AsString(), "Scripts/whoami.lua")
        << "the loader's file name is the chunk's second argument";
    EXPECT_EQ(Run("return require('onlyfile')").AsString(), "file only")
        << "nothing from loaders falls through";

    LuaResult r = env.DoString("require('App/Main').Fail()");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("App/Main.lua:2: in module"), std::string::npos) << r.error;
    r = env.DoString("require('App/Broken')");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("error loading module 'App/Broken' from file 'App/Broken.lua'"), std::string::npos)
        << r.error;
    r = env.DoString("require('nowhere')");
    EXPECT_NE(r.error.find("no custom loader provides 'nowhere'"), std::string::npos) << r.error;
    std::filesystem::remove_all(dir);
}

TEST_F(LuaEnvTest, HeldFunctionErrorsAreLoggedAndTheNextCallWorks) {
    Counter counter;
    env.SetGlobal("c", &counter);
    // calls is raised before the error and count is set after it, so Notify(-3) is counted but
    // leaves count alone. With Notify(5) that makes calls 2 and count 5.
    Run(R"(
        calls = 0
        c.onChange = function(self, v)
            calls = calls + 1
            if v < 0 then error("negative " .. v) end
            self.count = v
        end
    )");
    ASSERT_TRUE(counter.onChange.IsValid());
    EXPECT_FALSE(counter.Notify(-3));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "negative -3"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "stack traceback:"));
    EXPECT_TRUE(counter.Notify(5));
    EXPECT_EQ(counter.count, 5);
    EXPECT_EQ(Run("return calls").AsInteger(), 2);

    Run("function add(a, b) return a + b end  function fail() error('x') end");
    LuaFunction add = *env.GetGlobal<LuaFunction>("add");
    EXPECT_EQ(add.Call<int>(2, 3), 5);
    EXPECT_EQ(add.Call<double>(0.5, 0.25), 0.75);
    // The call itself succeeds with 0.75, so an empty result can mean a failed conversion as well
    // as a script error, as on the next line.
    EXPECT_FALSE(add.Call<int>(0.5, 0.25)) << "a result that is not an integer does not convert";
    EXPECT_FALSE(env.GetGlobal<LuaFunction>("fail")->Call<int>());
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaEnvTest, AReleasedFunctionIsNeverCalledAgain) {
    Run("hits = 0 function hit() hits = hits + 1 end");
    LuaFunction fn = *env.GetGlobal<LuaFunction>("hit");
    LuaFunction copy = fn;
    EXPECT_TRUE(fn.Call());
    fn.Release();
    EXPECT_FALSE(copy.Call()) << "every copy shares the released reference";
    EXPECT_FALSE(fn.Call());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(Run("return hits").AsInteger(), 1);
#ifndef NDEBUG
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "LuaFunction called after Release()"));
#endif
    LuaFunction empty;
    EXPECT_FALSE(empty.Call()) << "an unset function is skipped";
}

TEST_F(LuaEnvTest, HandlesOutlivingTheEnvironmentBecomeInert) {
    LuaFunction survivor;
    {
        // A second environment in its own scope is destroyed while survivor still exists.
        LuaEnv other;
        other.DoString("function f() return 1 end");
        survivor = *other.GetGlobal<LuaFunction>("f");
        EXPECT_EQ(survivor.Call<int>(), 1);
    }
    EXPECT_FALSE(survivor.IsValid());
    EXPECT_FALSE(survivor.Call());
}

TEST_F(LuaEnvTest, TickRunsBoundedIncrementalCollection) {
    // Incremental mode splits a collection into steps, and 200000 small tables make enough garbage
    // that one step should not clear it.
    Run("collectgarbage('incremental') junk = {} for i = 1, 200000 do junk[i] = {i} end");
    const std::size_t full = env.MemoryBytes();
    Run("junk = nil");
    env.SetGcStepSize(64);
    env.Tick();
    const std::size_t afterOne = env.MemoryBytes();
    // The limit of 2000 ticks makes a collector without progress fail the check below instead of
    // hanging the test.
    for (int i = 0; i < 2000 && env.MemoryBytes() > full / 4; ++i) env.Tick();
    EXPECT_LT(env.MemoryBytes(), full / 4) << "repeated ticks reclaim the garbage";
    EXPECT_GT(afterOne, full / 4) << "one tick is a bounded step, not a full collection";
}

TEST_F(LuaEnvTest, ScriptWarningsAreLogged) {
    Run("warn('careful')");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Lua warning: careful"));
}

}  // namespace
}  // namespace tessary::test
