// The script memory cap through the real Lua path: every bridged operation that allocates is run under
// caps from "nothing left" up to "enough", so the refusal lands at every step of it. Each refused call
// must fail as a Lua error scripts can catch ("not enough memory"), leave the stack balanced, and
// release every native object it held: the tracked objects below count themselves, and the suite
// runs under LeakSanitizer.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/ClassRegistry.h"
#include "platform/script/LuaTestFixture.h"

namespace tessary::test {
namespace {

// Live instances of the tracked classes. Their payload is longer than the small-string buffer, so a
// copy whose destructor is skipped is a heap block LeakSanitizer reports too.
int gAlive = 0;

struct Tracked {
    Tracked() { ++gAlive; }
    Tracked(const Tracked& other) : payload(other.payload) { ++gAlive; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --gAlive; }
    friend bool operator==(const Tracked&, const Tracked&) = default;
    std::string payload = std::string(48, 'p');
};

struct Node {
    Node() { ++gAlive; }
    Node(const Node&) = delete;
    ~Node() { --gAlive; }
    std::string payload = std::string(48, 'n');
};

// The bridged members, one per path the bridge takes to push a result.
struct MemoryProbe {
    std::vector<Tracked> items = std::vector<Tracked>(40);

    static std::vector<Tracked> Values(int n) { return std::vector<Tracked>(static_cast<std::size_t>(n)); }
    static std::vector<std::shared_ptr<Node>> Nodes(int n) {
        std::vector<std::shared_ptr<Node>> out;
        for (int i = 0; i < n; ++i) out.push_back(std::make_shared<Node>());
        return out;
    }
    // Built arguments (a string) with a built result: the result is pushed while the frame is alive.
    std::vector<std::string> Repeat(const std::string& text, int n) const {
        return std::vector<std::string>(static_cast<std::size_t>(n), text);
    }
    // Built arguments with a value result: its box is made before the frame.
    Tracked Named(const std::string& name) const {
        Tracked t;
        t.payload = name;
        return t;
    }
    // A held function among the arguments: its registry reference is made while the frame is alive.
    std::string Tagged(const LuaFunction& callback, const std::string& tag) const {
        return callback.IsValid() ? tag : std::string();
    }
    std::vector<Tracked> All() const { return items; }
    std::string Label() const { return std::string(200, 'l'); }
};

// A class under a dotted name: reached through a group table of `native`.
struct GroupedProbe {
    int value = 1;
};

void RegisterProbeTypes() {
    RegisterTestTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<Tracked>("Tracked", [](ClassBuilder<Tracked>& c) {
        c.ValueType();
        c.Field("payload", &Tracked::payload);
    });
    r.Register<Node>("Node", [](ClassBuilder<Node>& c) { c.Field("payload", &Node::payload); });
    r.Register<MemoryProbe>("MemoryProbe", [](ClassBuilder<MemoryProbe>& c) {
        c.Field("items", &MemoryProbe::items);
        c.Property("all", &MemoryProbe::All);
        c.Property("label", &MemoryProbe::Label);
        c.Method("Repeat", &MemoryProbe::Repeat);
        c.Method("Named", &MemoryProbe::Named);
        c.Method("Tagged", &MemoryProbe::Tagged);
        c.StaticMethod("Values", &MemoryProbe::Values);
        c.StaticMethod("Nodes", &MemoryProbe::Nodes);
    });
    r.Register<GroupedProbe>("MemoryGroup.Inner",
                             [](ClassBuilder<GroupedProbe>& c) { c.Field("value", &GroupedProbe::value); });
}

class LuaMemoryLimitTest : public LuaTest {
protected:
    LuaMemoryLimitTest() { RegisterProbeTypes(); }

    // Runs `code` as the body of a function under caps growing from the bytes in use by `step`, each
    // time in a fresh environment (so class tables, metatables and caches are built under the cap
    // too), until it succeeds. Returns how many attempts were refused.
    int RefusedAttempts(const std::string& code, std::size_t step) {
        const int baseline = gAlive;
        int refused = 0;
        for (std::size_t extra = 0;; extra += step) {
            if (extra > 64 * step) {
                ADD_FAILURE() << "never succeeded: " << code;
                return refused;
            }
            LuaEnv probeEnv;
            EXPECT_TRUE(probeEnv.SetGlobal("probe", &probe));
            EXPECT_TRUE(probeEnv
                            .DoString("function run(f) local ok, e = pcall(f) "
                                      "return ok and 'ok' or tostring(e) end\n"
                                      "function body() " +
                                      code + "\nend")
                            .ok);
            lua_State* L = probeEnv.state();
            lua_gc(L, LUA_GCCOLLECT);
            LuaFunction run = *probeEnv.GetGlobal<LuaFunction>("run");
            LuaFunction body = *probeEnv.GetGlobal<LuaFunction>("body");
            const int top = lua_gettop(L);

            probeEnv.SetMemoryLimit(probeEnv.MemoryBytes() + extra);
            const std::optional<std::string> outcome = run.Call<std::string>(body);
            probeEnv.SetMemoryLimit(0);

            EXPECT_EQ(lua_gettop(L), top) << code;
            lua_gc(L, LUA_GCCOLLECT);
            lua_gc(L, LUA_GCCOLLECT);
            EXPECT_EQ(gAlive, baseline) << code << " under " << extra << " bytes: native objects leaked";
            if (outcome && *outcome == "ok") return refused;
            ++refused;
            // Refused inside the pcall (the usual case), or so early that pcall itself could not
            // start: then the framework caught and logged the error.
            const std::string message = outcome ? *outcome : log->Text();
            EXPECT_NE(message.find("not enough memory"), std::string::npos) << code << ": " << message;
        }
    }

    MemoryProbe probe;
};

TEST_F(LuaMemoryLimitTest, RefusedAllocationsInBridgedCallsAreLuaErrorsThatReleaseEverything) {
    struct Case {
        const char* code;
        std::size_t step;
    };
    const Case cases[] = {
        {"return native.MemoryProbe.Values(200)", 1024},                   // value boxes from a result list
        {"return native.MemoryProbe.Nodes(200)", 1024},                    // shared boxes from a result list
        {"return probe:Repeat(string.rep('x', 64), 150)", 1024},           // built arguments, built result
        {"return probe:Named(string.rep('n', 64))", 64},                   // built arguments, value result
        {"return probe:Tagged(function() end, string.rep('t', 64))", 64},  // a held function argument
        {"return probe.items", 256},                                       // list field
        {"return probe.all", 256},                                         // list from a getter
        {"return probe.label", 32},                                        // string from a getter
        {"return native.MemoryProbe", 64},                                 // class table built on first use
        {"return native.MemoryGroup.Inner.value", 64},                     // group table, then its class
    };
    for (const Case& c : cases) {
        EXPECT_GE(RefusedAttempts(c.code, c.step), 2) << "the cap never bit: " << c.code;
    }
}

TEST_F(LuaMemoryLimitTest, TheCapIsOffByDefaultAndScriptsSeeTheError) {
    EXPECT_EQ(env.MemoryLimit(), 0u);
    env.SetMemoryLimit(env.MemoryBytes() + 64 * 1024);
    // A script that grows without bound meets the cap as an error it can catch, and the environment
    // keeps working once the garbage is gone.
    const LuaValue message = Run(R"(
        local ok, e = pcall(function()
            local t = {}
            for i = 1, 1e7 do t[i] = string.rep('x', 100) .. i end
        end)
        return not ok and tostring(e)
    )");
    EXPECT_NE(message.AsString().find("not enough memory"), std::string::npos) << message.AsString();
    EXPECT_EQ(Run("collectgarbage() return #native.MemoryProbe.Values(3)").AsInteger(), 3);
    // Uncaught, it is logged where the framework called in, and the frame goes on.
    const std::size_t errors = env.ScriptErrorCount();
    EXPECT_FALSE(env.DoString("local t = {} for i = 1, 1e7 do t[i] = {} end").ok);
    EXPECT_EQ(env.ScriptErrorCount(), errors + 1);
    EXPECT_TRUE(log->Contains("not enough memory"));
    // Work the framework does between calls into scripts is never refused.
    env.SetMemoryLimit(1);
    EXPECT_TRUE(env.SetGlobal("big", std::vector<int>(10000, 7)));
    env.SetMemoryLimit(0);
    EXPECT_EQ(Run("return #big").AsInteger(), 10000);
}

}  // namespace
}  // namespace tessary::test
