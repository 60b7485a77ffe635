// The bridge through the real Lua path: classes under `native`, fields, methods and overloads,
// argument errors, enumerations, 64-bit integers, containers, value types and engine objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/JsonFields.h"
#include "platform/script/LuaTestFixture.h"

namespace tessary::test {
namespace {

// Drives native C++ classes from Lua chunks and checks both sides of the bridge: what a script
// sees and what the C++ object holds afterwards. The global `c` stands for the fixture's own
// counter, not a copy, so a script write can be read back directly in C++. Failing chunks go
// through ErrorOf, which yields the whole error text. Globals and counter values left by one chunk
// are the input of the next, so the order of checks within a test matters. The final test uses the
// base fixture and makes its own counter in the script.
class LuaBridgeTest : public LuaTest {
protected:
    // A counter owned by C++ and visible to scripts as the global `c`.
    Counter counter;
    void SetUp() override { ASSERT_TRUE(env.SetGlobal("c", &counter)); }
    const ClassInfo& CounterClass() { return *ClassRegistry::Instance().FindClass("Counter"); }
};

TEST_F(LuaBridgeTest, FieldsAreSharedBetweenScriptsAndGenericJsonAccess) {
    Run(R"(
        c.count = 41
        c.name = "from lua"
        c.mode = native.Counter.Mode.Turbo
        c.offset = native.Vector3(1, 2, 3)
        c.values = {3, 4, 5}
        c.scores = {a = 1, b = -2}
    )");
    EXPECT_EQ(counter.count, 41);
    EXPECT_EQ(counter.name, "from lua");
    EXPECT_EQ(counter.mode, Mode::Turbo);
    EXPECT_EQ(counter.offset, Vector3(1, 2, 3));

    const nlohmann::json j = ObjectToJson(CounterClass(), &counter);
    EXPECT_EQ(j["count"], 41);
    EXPECT_EQ(j["name"], "from lua");
    EXPECT_EQ(j["mode"], 7);
    EXPECT_EQ(j["values"], nlohmann::json({3, 4, 5}));
    EXPECT_EQ(j["scores"], nlohmann::json({{"a", 1}, {"b", -2}}));
    EXPECT_FALSE(j.contains("onChange")) << "script functions are not saved";

    std::string error;
    ASSERT_TRUE(ObjectFromJson(CounterClass(), &counter,
                               nlohmann::json::parse(R"({"count": 7, "name": "file"})"), error))
        << error;
    EXPECT_EQ(Run("return c.count .. ' ' .. c.name").AsString(), "7 file");
    // total is derived from count, ten for one: count 7 reads as 70, and writing 120 stores 12.
    EXPECT_EQ(Run("return c.total").AsInteger(), 70) << "getter property";
    Run("c.total = 120");
    EXPECT_EQ(counter.count, 12) << "setter property";
}

// Each call builds on the count left by the one before: 1 + 2 = 3, then 3 + 10 + 20 = 33. The
// string overload leaves it at 33, so the next call gives 34 and Scale(0.5) gives 17.
TEST_F(LuaBridgeTest, OverloadsResolveByArityThenByArgumentType) {
    counter.count = 1;
    // One argument fits both the number and the string form of Add, so there the type decides; two
    // arguments fit a single overload.
    EXPECT_EQ(Run("return c:Add(2)").AsInteger(), 3);
    EXPECT_EQ(Run("return c:Add(10, 20)").AsInteger(), 33);
    EXPECT_EQ(Run("return c:Add('!')").AsString(), "counter!");
    EXPECT_EQ(Run("return native.Counter.Add(c, 1)").AsInteger(), 34) << "methods are on the class table too";
    EXPECT_EQ(Run("return c:Scale(0.5)").AsNumber(), 17.0);
}

// The message depends on how far overload resolution gets. Three arguments fit no Add, so the
// accepted counts are listed. One boolean fits the count of two overloads but the type of neither,
// so both types are listed. (1, 'x') leaves a single candidate, so the offending argument is
// named.
TEST_F(LuaBridgeTest, ArgumentErrorsUseTheStandardForm) {
    struct Case {
        const char* code;
        const char* message;
    };
    // Argument numbers leave out self: in c:Scale('x') the string is #1. An assigned value is
    // reported as #1 too. 128 is the first value past the int8 maximum of 127.
    const Case cases[] = {
        {"c:EchoTiny(1.5)", "bad argument #1 to 'Counter.EchoTiny' (number has no integer representation)"},
        {"c:EchoTiny(128)", "bad argument #1 to 'Counter.EchoTiny' (number out of range for int8)"},
        {"c:EchoU16(-1)", "bad argument #1 to 'Counter.EchoU16' (number out of range for uint16)"},
        {"c:Scale('x')", "bad argument #1 to 'Counter.Scale' (number expected, got string)"},
        {"c:Scale()", "wrong number of arguments to 'Counter.Scale' (0 given, 1 expected)"},
        {"c:Add(1, 2, 3)", "wrong number of arguments to 'Counter.Add' (3 given, 1 or 2 expected)"},
        {"c:Add(true)", "bad arguments to 'Counter.Add' ((number) or (string) expected, got (boolean))"},
        {"c:Add(1, 'x')", "bad argument #2 to 'Counter.Add' (number expected, got string)"},
        {"c:Doubled({1, 'x'})",
         "bad argument #1 to 'Counter.Doubled' (number expected, got string at index 2)"},
        {"c:Inverted({1})", "bad argument #1 to 'Counter.Inverted' (string keys expected, got a number key)"},
        {"c.count = 'many'", "bad argument #1 to 'Counter.count' (number expected, got string)"},
        {"c.count = 2.5", "bad argument #1 to 'Counter.count' (number has no integer representation)"},
        {"c.readTotal = 1", "cannot assign to read-only property 'Counter.readTotal'"},
        {"c.nothing = 1", "cannot set unknown member 'nothing' of 'Counter'"},
        {"c.mode = 300", "bad argument #1 to 'Counter.mode' (number out of range for Mode)"},
        {"native.Counter.Scale(5, 1)", "calling 'Counter.Scale' on bad self (Counter expected, got number)"},
        {"native.Counter.Scale(native.Vector3(), 1)",
         "calling 'Counter.Scale' on bad self (Counter expected, got Vector3)"},
        {"native.Vector3(1)", "wrong number of arguments to 'Vector3' (1 given, 0, 2 or 3 expected)"},
        {"native.Vector3(1, 'y', 3)", "bad argument #2 to 'Vector3' (number expected, got string)"},
        {"native.Counter.created = 'x'",
         "bad argument #1 to 'Counter.created' (number expected, got string)"},
        {"native.Counter.unknown = 1", "cannot set unknown static member 'unknown' of 'Counter'"},
        {"c:Fail()", "Counter.Fail: boom"},
        {"c:FailNamed()", "Counter.FailNamed: boom"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.code), std::string("[string \"chunk\"]:1: ") + c.message) << c.code;
    }
    EXPECT_EQ(counter.count, 0) << "failed assignments leave the field alone";
    EXPECT_EQ(lua_gettop(L()), 0);
}

// The comparison is made in Lua so that tostring itself is the reference. Floats with integral
// values are the delicate ones: 3.0 must arrive as "3.0", not "3", and -0.0 must keep its sign. A
// mismatch raises an error naming both spellings.
TEST_F(LuaBridgeTest, NumbersGivenForStringsReadAsTostringWritesThem) {
    // String parameters accept numbers, as luaL_checkstring does, in tostring's spelling.
    EXPECT_TRUE(Run(R"(
        local numbers = {0, 42, -7, math.maxinteger, math.mininteger, 2.5, 3.0, -0.0, 0.1, 1/3, 1e100,
                         2^63, -1e-300, math.huge, -math.huge}
        for _, x in ipairs(numbers) do
            c.name = x
            if c.name ~= tostring(x) then error(tostring(x) .. ' read as ' .. c.name) end
        end
        return true
    )")
                    .AsBool());
}

TEST_F(LuaBridgeTest, EnumerationsAreTablesOfIntegersAndRoundTrip) {
    EXPECT_EQ(Run("return native.Counter.Mode.Fast").AsInteger(), 1);
    EXPECT_EQ(Run("return c:NextMode(native.Counter.Mode.Fast)").AsInteger(), 7);
    counter.mode = Mode::Fast;
    EXPECT_TRUE(Run("return c.mode == native.Counter.Mode.Fast").AsBool());
}

TEST_F(LuaBridgeTest, SixtyFourBitIntegersSurvive) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(Run("return c:Echo64(math.maxinteger)").AsInteger(), max);
    EXPECT_EQ(Run("return c:Echo64(math.mininteger)").AsInteger(), min);
    Run("c.big = 9007199254740993");  // 2^53 + 1: not representable as a double
    // A detour through double would round to the even neighbour 9007199254740992 and fail here.
    EXPECT_EQ(counter.big, 9007199254740993LL);
    counter.ubig = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(Run("return c.ubig").AsInteger(), -1) << "unsigned 64-bit values cross as their bit pattern";
    // The script hands -1 back, and the uint64 parameter and field must take it as all bits set.
    // The narrower uint16 differs: EchoU16(-1) is a range error.
    Run("c.ubig = c:EchoU64(c.ubig)");
    EXPECT_EQ(counter.ubig, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(Run("return math.type(c.big)").AsString(), "integer");
    EXPECT_EQ(Run("c.big = 3.0 return c.big").AsInteger(), 3) << "an integral float is accepted";
}

TEST_F(LuaBridgeTest, ListsMapsAndBytesCrossAsTablesAndStrings) {
    EXPECT_EQ(Run("local t = c:Doubled({1, 2, 3}) return #t .. ':' .. t[1] .. ',' .. t[3]").AsString(),
              "3:2,6");
    EXPECT_EQ(Run("local m = c:Inverted({x = 4}) return m.x").AsInteger(), -4);
    // Lua strings may hold zero bytes. The expected value needs its explicit length of 3, since a
    // std::string built from the bare literal would stop at the zero.
    EXPECT_EQ(Run("return c:Reversed('a\\0b')").AsString(), std::string("b\0a", 3));
    Run("c.payload = 'x\\0y'");
    EXPECT_EQ(counter.payload, (std::vector<std::uint8_t>{'x', 0, 'y'}));
    Run("c.points = {native.Vector3(1, 0, 0), native.Vector3.up}");
    ASSERT_EQ(counter.points.size(), 2u);
    EXPECT_EQ(counter.points[1], Vector3::up());
    EXPECT_EQ(Run("return c.points[2].y").AsNumber(), 1.0);
}

TEST_F(LuaBridgeTest, ValueTypesHaveArithmeticMethodsAndFields) {
    // Each side of == is a separate userdata, so these checks need equality by value; by identity
    // even equal vectors would differ.
    EXPECT_TRUE(Run(R"(
        local V = native.Vector3
        local a, b = V(1, 2, 3), V(1, 1, 1)
        return a + b == V(2, 3, 4) and a - b == V(0, 1, 2) and a * 2 == V(2, 4, 6) and 2 * a == V(2, 4, 6)
            and a / 2 == V(0.5, 1, 1.5) and -a == V(-1, -2, -3) and a ~= b
    )")
                    .AsBool());
    EXPECT_EQ(Run("return tostring(native.Vector3(1, 2, 3))").AsString(), "(1.00, 2.00, 3.00)");
    EXPECT_EQ(Run("local v = native.Vector3(3, 4, 0) return v.magnitude").AsNumber(), 5.0);
    EXPECT_EQ(Run("local v = native.Vector3(1, 2, 3) v.y = 7 v:Set(v.x, v.y, 0) return v.y + v.z").AsNumber(),
              7.0);
    EXPECT_EQ(Run("return native.Vector3.Dot(native.Vector3.right, native.Vector3(2, 5, 0))").AsNumber(),
              2.0);
    EXPECT_NEAR(
        Run("local r = native.Quaternion.Euler(0, 90, 0) * native.Vector3.forward return r.x").AsNumber(),
        1.0, 1e-6);
    EXPECT_TRUE(Run("return native.Color.red * 0.5 == native.Color(0.5, 0, 0, 0.5)").AsBool());
    // Values are copies: changing one read from a field does not change the field.
    counter.offset = {1, 1, 1};
    Run("local o = c.offset o.x = 9");
    EXPECT_EQ(counter.offset.x, 1.0f);
    // For an operator both operands count as arguments, so the right-hand 1 is #2.
    EXPECT_EQ(ErrorOf("return native.Vector3() + 1"),
              "[string \"chunk\"]:1: bad argument #2 to 'Vector3.__add' (Vector3 expected, got number)");
}

TEST_F(LuaBridgeTest, StaticsConstructorsAndSharedInstances) {
    // created is static and may carry counts from earlier tests, so it is reset. alive is compared
    // with a baseline instead, because other counters may exist already.
    Counter::created = 0;
    const int aliveBefore = Counter::alive;
    EXPECT_EQ(Run("local k = native.Counter.Make(5) return k.count").AsInteger(), 5);
    EXPECT_EQ(Run("return native.Counter.created").AsInteger(), 1);
    Run("native.Counter.motto = 'new motto'");
    EXPECT_EQ(Counter::motto, "new motto");
    EXPECT_EQ(Run("local k = native.Counter(3) k:Add(1) return k.count").AsInteger(), 4);
    Run("held = native.Counter(8)");
    EXPECT_GT(Counter::alive, aliveBefore);
    // The first full cycle runs the finalisers, and the second can free the userdata that were
    // kept alive for them. The counters from Make(5) and native.Counter(3) above are garbage too
    // and must go before the count can return to the baseline.
    Run("held = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Counter::alive, aliveBefore)
        << "instances owned by dropped userdata are released by finalisers";
    // A raw static works on the stack itself: any count of arguments, several results, its own
    // argument errors.
    EXPECT_EQ(Run("local n, sum = native.Counter.CountAndSum(1, 2.5, 3) return n .. ' ' .. sum").AsString(),
              "3 6.5");
    EXPECT_EQ(ErrorOf("native.Counter.CountAndSum(1, 'x')"),
              "[string \"chunk\"]:1: bad argument #2 to 'CountAndSum' (number expected, got string)");
}

// rawequal and table keys ignore equality metamethods, so these checks hold only if one object
// gives one userdata, whichever global it was set through.
TEST_F(LuaBridgeTest, OneObjectIsOneUserdataAcrossCallsAndCoroutines) {
    Counter other;
    env.SetGlobal("o", &other);
    env.SetGlobal("c2", &counter);
    EXPECT_TRUE(Run("local t = {} t[c] = 1 return rawequal(c, c2) and t[c2] == 1 and c ~= o").AsBool());
    const auto again = env.GetGlobal<Counter*>("c");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, &counter);
    // coroutine.wrap runs the function on a separate Lua thread. The first call adds 1 and yields
    // x, the second adds 1 and returns it, so count ends at 2 and both results must be the
    // userdata the main thread holds.
    EXPECT_TRUE(Run(R"(
        local co = coroutine.wrap(function(x) x:Add(1) coroutine.yield(x) x:Add(1) return x end)
        return rawequal(co(c), c) and rawequal(co(), c2)
    )")
                    .AsBool());
    EXPECT_EQ(counter.count, 2);

    // An address alone does not identify an object here: the holder and its first member share it.
    // A lookup by address only would hand back the Holder userdata, so the class has to be part of
    // the identity.
    Holder holder;
    env.SetGlobal("h", &holder);
    EXPECT_EQ(Run("local f = h:First() f:Add(5) return f.count").AsInteger(), 5)
        << "a member at its holder's address is boxed as its own class";
    EXPECT_EQ(holder.first.count, 5);
}

TEST_F(LuaBridgeTest, EngineObjectsAreCheckedHandles) {
    Button* button = WidgetWorld::Create<Button>("ok");
    Widget* panel = WidgetWorld::Create<Widget>("panel");
    Run(R"(
        b = native.Widget.Find("ok")
        p = native.Widget.Find("panel")
        b:Click()
        b:SetLabel("Press")
    )");
    EXPECT_EQ(button->clicks, 1) << "found as a Widget, seen as its dynamic class Button";
    EXPECT_EQ(button->label, "Press");
    EXPECT_TRUE(Run("return b == native.Widget.Find('ok') and b ~= p and not native.IsNull(b)").AsBool());
    EXPECT_TRUE(Run("return b:IsSibling(p) and not b:IsSibling(nil)").AsBool());
    EXPECT_EQ(ErrorOf("b:Attach(nil)"),
              "[string \"chunk\"]:1: bad argument #1 to 'Widget.Attach' (Widget expected, got nil)");
    EXPECT_EQ(ErrorOf("b:Attach(c)"),
              "[string \"chunk\"]:1: bad argument #1 to 'Widget.Attach' (Widget expected, got Counter)");
    // Reading an unknown member gives nil, so this is Lua's own call error, while writing one is
    // refused by the bridge with its own message.
    EXPECT_EQ(ErrorOf("p:Click()"), "[string \"chunk\"]:1: attempt to call a nil value (method 'Click')");

    WidgetWorld::Destroy(button);
    EXPECT_TRUE(Run("return native.IsNull(b) and native.IsNull(nil) and not native.IsNull(p)").AsBool());
    EXPECT_FALSE(Run("return b == p").AsBool());
    // Method calls, field reads, field writes and use as an argument all have to raise, and the
    // message still names the class although the object is gone.
    for (const char* access :
         {"b:Click()", "return b.label", "b.label = 'x'", "return b:GetName()", "p:Attach(b)"}) {
        EXPECT_EQ(ErrorOf(access), "[string \"chunk\"]:1: attempt to use a destroyed Button") << access;
    }
    EXPECT_TRUE(Run("return native.Widget.Find('ok') == nil").AsBool());
    EXPECT_EQ(Run("return tostring(b)").AsString(), "Button (destroyed)");
    (void)panel;
}

// ThreadSanitizer does not see the longjmp of a Lua error inside the (uninstrumented) Lua library and
// keeps the skipped frames' state: there, only every 100th round raises, so the run stays small.
#if defined(__SANITIZE_THREAD__)
constexpr int kRaiseEvery = 100;
#else
constexpr int kRaiseEvery = 1;
#endif

TEST_F(LuaBridgeTest, StackStaysBalancedOverManyCalls) {
    WidgetWorld::Create<Button>("ok");
    ASSERT_TRUE(env.SetGlobal("raiseEvery", kRaiseEvery));
    const int before = lua_gettop(L());
    lua_rawgeti(L(), LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pop(L(), 1);
    // Add(1) raises count by one and Add(i, -i) adds zero, so count equals the round number and
    // ends at 20000. The rejected Scale call leaves it alone.
    Run(R"(
        local b = native.Widget.Find("ok")
        for i = 1, 20000 do
            c:Add(1)
            c:Add(i, -i)
            c.ratio = c.count * 0.5
            local v = native.Vector3(i, 0, 0) + c.offset
            c.onChange = function() end
            b:Click()
            if i % raiseEvery == 0 then pcall(c.Scale, c, "bad") end
        end
    )");
    EXPECT_EQ(lua_gettop(L()), before);
    EXPECT_EQ(counter.count, 20000);
    // Replaced script functions give their registry slots back.
    lua_rawgeti(L(), LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pop(L(), 1);
    // Each round stores a new closure in onChange. If the replaced ones kept their slots, the
    // registry would grow to about 20000 entries; with reuse it stays small.
    EXPECT_LT(lua_rawlen(L(), LUA_REGISTRYINDEX), 200u);
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

// A field typed as any value keeps what the script stored - plain values by value, tables and
// functions by reference - and gives it back unchanged.
TEST_F(LuaTest, AnyValueFieldsCarryEveryKindOfScriptValue) {
    Run("k = native.Counter()");
    // value and check are Lua source. The names shared and fn are looked up only when a case runs,
    // so they may be defined after this table but must exist before the loop.
    const struct {
        const char* value;
        const char* check;
    } cases[] = {
        {"nil", "v == nil"},
        {"true", "v == true"},
        {"42", "math.type(v) == 'integer' and v == 42"},
        {"2.5", "v == 2.5"},
        {"'text\\0more'", "v == 'text\\0more'"},
        {"shared", "v == shared and v.n == 1"},
        {"fn", "v == fn and v() == 7"},
    };
    Run("shared = {n = 1}; fn = function() return 7 end");
    for (const auto& c : cases) {
        Run(std::string("k.anything = ") + c.value);
        EXPECT_TRUE(Run(std::string("local v = k.anything; return ") + c.check).AsBool()) << c.value;
    }
    // With the global gone, the field holds the last reference; the collection would free the
    // table if the field did not keep it alive.
    Run("k.anything = shared; shared = nil; collectgarbage()");
    EXPECT_EQ(Run("return k.anything.n").AsInteger(), 1);  // held while the field holds it
}

}  // namespace
}  // namespace tessary::test
