// The reflected Lua bridge against hand-written Lua C API bindings doing the same work, measured in
// the same run: static call with two numbers, method call on an object, property get and set,
// creating a value type and adding to it, a method returning a string (its result is pushed under protection, see
// LuaProtected.h), and a native -> Lua call through a held function. Method calls are measured
// on a class with properties (both sides need an __index function) and on a methods-only class
// (both sides index a plain table). Each Lua-side case runs
// a loop of kOps operations per iteration, so the loop overhead is the same on both sides.
// The hand-written side checks self by metatable identity (the fastest hand-written form), and the
// value-type case creates a Vector3 and adds another to it. Prints the ratio bridge / hand-written
// per case at the end (goal: each <= 1.2), from the medians of interleaved repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/MathReflection.h"
#include "platform/script/LuaEnv.h"

namespace tessary {
namespace {

constexpr int kOps = 1000;

struct BenchMath {
    static double Add(double a, double b) { return a + b; }
};

struct BenchObject {
    double value = 0;
    std::string label = "a label longer than the small-string buffer";
    double Accumulate(double d) { return value += d; }
    std::string Label() const { return label; }
};

// Methods only: its instances need no __index function.
struct BenchPlain {
    double value = 0;
    double Accumulate(double d) { return value += d; }
};

void RegisterBenchTypes() {
    RegisterMathTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<BenchMath>("BenchMath",
                          [](ClassBuilder<BenchMath>& c) { c.StaticMethod("Add", &BenchMath::Add); });
    r.Register<BenchObject>("BenchObject", [](ClassBuilder<BenchObject>& c) {
        c.Field("value", &BenchObject::value);
        c.Method("Accumulate", &BenchObject::Accumulate);
        c.Method("Label", &BenchObject::Label);
    });
    r.Register<BenchPlain>(
        "BenchPlain", [](ClassBuilder<BenchPlain>& c) { c.Method("Accumulate", &BenchPlain::Accumulate); });
}

// ---- hand-written bindings -------------------------------------------------------------------
// The fastest hand-written form: self is checked by the identity of its metatable (a pointer compare
// against the metatable cached at start-up), not by looking a type name up in the registry.

const void* gHandObjectMeta = nullptr;
const void* gHandPropsMeta = nullptr;
const void* gHandVector3Meta = nullptr;

// The userdata at idx when its metatable is `meta`, else null.
void* TestUserdata(lua_State* L, int idx, const void* meta) {
    void* p = lua_touserdata(L, idx);
    if (!p || !lua_getmetatable(L, idx)) return nullptr;
    const bool same = lua_topointer(L, -1) == meta;
    lua_pop(L, 1);
    return same ? p : nullptr;
}

BenchObject* CheckObject(lua_State* L, const void* meta) {
    void* p = TestUserdata(L, 1, meta);
    if (!p) luaL_typeerror(L, 1, "object");
    return *static_cast<BenchObject**>(p);
}

int HandAdd(lua_State* L) {
    const double a = luaL_checknumber(L, 1);
    const double b = luaL_checknumber(L, 2);
    lua_pushnumber(L, BenchMath::Add(a, b));
    return 1;
}

int HandAccumulate(lua_State* L) {
    BenchObject* o = CheckObject(L, gHandObjectMeta);
    const double d = luaL_checknumber(L, 2);
    lua_pushnumber(L, o->Accumulate(d));
    return 1;
}

int HandPropsAccumulate(lua_State* L) {
    BenchObject* o = CheckObject(L, gHandPropsMeta);
    const double d = luaL_checknumber(L, 2);
    lua_pushnumber(L, o->Accumulate(d));
    return 1;
}

int HandPropsLabel(lua_State* L) {
    BenchObject* o = CheckObject(L, gHandPropsMeta);
    const std::string label = o->Label();
    lua_pushlstring(L, label.data(), label.size());
    return 1;
}

// Properties need an __index function: the field by name, else the methods table (upvalue 1).
int HandIndex(lua_State* L) {
    BenchObject* o = CheckObject(L, gHandPropsMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "value") == 0) {
        lua_pushnumber(L, o->value);
        return 1;
    }
    lua_getfield(L, lua_upvalueindex(1), key);
    return 1;
}

int HandNewIndex(lua_State* L) {
    BenchObject* o = CheckObject(L, gHandPropsMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "value") == 0) {
        o->value = luaL_checknumber(L, 3);
        return 0;
    }
    return luaL_error(L, "no member %s", key);
}

void PushVector3(lua_State* L, const Vector3& v) {
    new (lua_newuserdatauv(L, sizeof(Vector3), 0)) Vector3(v);
    lua_pushlightuserdata(L, const_cast<void*>(gHandVector3Meta));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
}

int HandNewVector3(lua_State* L) {
    const float x = static_cast<float>(luaL_checknumber(L, 2));
    const float y = static_cast<float>(luaL_checknumber(L, 3));
    const float z = static_cast<float>(luaL_checknumber(L, 4));
    PushVector3(L, Vector3(x, y, z));
    return 1;
}

int HandAddVector3(lua_State* L) {
    const auto* a = static_cast<const Vector3*>(TestUserdata(L, 1, gHandVector3Meta));
    const auto* b = static_cast<const Vector3*>(TestUserdata(L, 2, gHandVector3Meta));
    if (!a || !b) return luaL_error(L, "Vector3 expected");
    PushVector3(L, *a + *b);
    return 1;
}

int Traceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void PushObjectUserdata(lua_State* L, BenchObject* o, const char* metatable) {
    *static_cast<BenchObject**>(lua_newuserdatauv(L, sizeof(BenchObject*), 0)) = o;
    luaL_setmetatable(L, metatable);
}

// Makes a metatable, keeps it in the registry by name and under its own address, and returns that.
const void* NewMetatable(lua_State* L, const char* name) {
    luaL_newmetatable(L, name);
    const void* meta = lua_topointer(L, -1);
    lua_pushlightuserdata(L, const_cast<void*>(meta));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return meta;
}

void InstallHandBindings(lua_State* L, BenchObject* object) {
    lua_newtable(L);
    lua_pushcfunction(L, &HandAdd);
    lua_setfield(L, -2, "Add");
    lua_setglobal(L, "HandMath");

    gHandObjectMeta = NewMetatable(L, "HandObject");
    lua_newtable(L);
    lua_pushcfunction(L, &HandAccumulate);
    lua_setfield(L, -2, "Accumulate");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);

    gHandPropsMeta = NewMetatable(L, "HandProps");
    lua_newtable(L);
    lua_pushcfunction(L, &HandPropsAccumulate);
    lua_setfield(L, -2, "Accumulate");
    lua_pushcfunction(L, &HandPropsLabel);
    lua_setfield(L, -2, "Label");
    lua_pushcclosure(L, &HandIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &HandNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 1);

    gHandVector3Meta = NewMetatable(L, "HandVector3");
    lua_pushcfunction(L, &HandAddVector3);
    lua_setfield(L, -2, "__add");
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &HandNewVector3);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "HandVector3");

    PushObjectUserdata(L, object, "HandObject");
    lua_setglobal(L, "handObject");
    PushObjectUserdata(L, object, "HandProps");
    lua_setglobal(L, "handProps");
}

// ---- fixture -----------------------------------------------------------------------------------

struct World {
    LuaEnv env;
    BenchObject bridged;
    BenchObject hand;
    BenchPlain plain;
    std::map<std::string, int> loops;  // registry refs of compiled loops
    LuaFunction held;
    int heldRef = LUA_NOREF;

    World() {
        RegisterBenchTypes();
        lua_State* L = env.state();
        InstallHandBindings(L, &hand);
        env.SetGlobal("object", &bridged);
        env.SetGlobal("plain", &plain);
        env.DoString("function add(a, b) return a + b end");
        held = *env.GetGlobal<LuaFunction>("add");
        lua_getglobal(L, "add");
        heldRef = luaL_ref(L, LUA_REGISTRYINDEX);

        const std::string n = std::to_string(kOps);
        const std::map<std::string, std::string> code = {
            {"static_call/bridge",
             "local M = native.BenchMath for i = 1, " + n + " do local r = M.Add(i, 2.5) end"},
            {"static_call/hand", "local M = HandMath for i = 1, " + n + " do local r = M.Add(i, 2.5) end"},
            {"method_call/bridge", "local o = object for i = 1, " + n + " do o:Accumulate(1.0) end"},
            {"method_call/hand", "local o = handProps for i = 1, " + n + " do o:Accumulate(1.0) end"},
            {"method_call_plain/bridge", "local o = plain for i = 1, " + n + " do o:Accumulate(1.0) end"},
            {"method_call_plain/hand", "local o = handObject for i = 1, " + n + " do o:Accumulate(1.0) end"},
            {"string_result/bridge", "local o = object for i = 1, " + n + " do local s = o:Label() end"},
            {"string_result/hand", "local o = handProps for i = 1, " + n + " do local s = o:Label() end"},
            {"property_get/bridge", "local o, s = object, 0 for i = 1, " + n + " do s = s + o.value end"},
            {"property_get/hand", "local o, s = handProps, 0 for i = 1, " + n + " do s = s + o.value end"},
            {"property_set/bridge", "local o = object for i = 1, " + n + " do o.value = i end"},
            {"property_set/hand", "local o = handProps for i = 1, " + n + " do o.value = i end"},
            {"vector3_create_add/bridge", "local V = native.Vector3 local w = V(1, 1, 1) for i = 1, " + n +
                                              " do local v = V(i, 2, 3) + w end"},
            {"vector3_create_add/hand", "local V = HandVector3 local w = V(1, 1, 1) for i = 1, " + n +
                                            " do local v = V(i, 2, 3) + w end"},
        };
        for (const auto& [name, text] : code) {
            if (luaL_loadstring(L, text.c_str()) != LUA_OK) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), lua_tostring(L, -1));
                std::abort();
            }
            loops[name] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
    }

    void RunLoop(int ref) {
        lua_State* L = env.state();
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void LuaLoop(benchmark::State& state, const char* name) {
    World& w = TheWorld();
    const int ref = w.loops.at(name);
    for (auto _ : state) w.RunLoop(ref);
    state.SetItemsProcessed(state.iterations() * kOps);
    lua_gc(w.env.state(), LUA_GCCOLLECT);
}

void NativeToLuaBridge(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kOps; ++i) sum += w.held.Call<double>(1.0, static_cast<double>(i)).value_or(0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

void NativeToLuaHand(benchmark::State& state) {
    World& w = TheWorld();
    lua_State* L = w.env.state();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kOps; ++i) {
            const int top = lua_gettop(L);
            lua_pushcfunction(L, &Traceback);
            lua_rawgeti(L, LUA_REGISTRYINDEX, w.heldRef);
            lua_pushnumber(L, 1.0);
            lua_pushnumber(L, static_cast<double>(i));
            if (lua_pcall(L, 2, 1, top + 1) == LUA_OK) {
                int isNumber = 0;
                const double r = lua_tonumberx(L, -1, &isNumber);
                if (isNumber) sum += r;
            }
            lua_settop(L, top);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

// Collects real time per benchmark and prints bridge / hand ratios after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median is used, else the single run.
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = run.GetAdjustedRealTime();
                medians_[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !medians_[name]) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nbridge / hand-written, self checked by metatable identity (goal <= 1.20)\n");
        for (const char* name : {"static_call", "method_call", "method_call_plain", "string_result",
                                 "property_get", "property_set", "vector3_create_add", "native_to_lua"}) {
            const auto bridge = times_.find(std::string(name) + "/bridge");
            const auto hand = times_.find(std::string(name) + "/hand");
            if (bridge == times_.end() || hand == times_.end() || hand->second <= 0) continue;
            std::printf("  %-18s %5.2f\n", name, bridge->second / hand->second);
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    using namespace tessary;
    for (const char* name : {"static_call", "method_call", "method_call_plain", "string_result",
                             "property_get", "property_set", "vector3_create_add"}) {
        for (const char* side : {"/bridge", "/hand"}) {
            const std::string full = std::string(name) + side;
            static std::map<std::string, std::string> names;
            const char* stored = names.emplace(full, full).first->second.c_str();
            benchmark::RegisterBenchmark(stored, [stored](benchmark::State& s) { LuaLoop(s, stored); });
        }
    }
    benchmark::RegisterBenchmark("native_to_lua/bridge", &NativeToLuaBridge);
    benchmark::RegisterBenchmark("native_to_lua/hand", &NativeToLuaHand);
    // Interleaved repetitions (ratios of medians) keep the ratios steady on a busy machine; flags
    // given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=15";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.1";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, minTime, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
