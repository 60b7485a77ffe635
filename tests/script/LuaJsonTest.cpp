// [script] script tables <-> JSON through native.JsonHelper, and the module's classes under `native`.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "ScriptTestUtil.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "script/JsonHelper.h"
#include "script/LuaJson.h"

namespace tessary::test {
namespace {

// Drives the JSON conversions mostly from Lua snippets, in a few tests straight from C++, and
// compares the text, values or log entries that come out. The constructor sets the script global
// J, which the snippets rely on. Snippets of one test share an environment, so a global such as v
// set by one Run is there for the next. gtest builds a new fixture for each test, so neither
// globals nor captured log lines carry over between tests.
class LuaJsonTest : public ::testing::Test {
protected:
    LuaJsonTest() {
        RegisterScriptTypes();
        OpenScriptLibs(env);
        env.DoString("J = native.JsonHelper");
    }
    // A script error is recorded as a non-fatal failure and the test goes on. The empty check
    // gives a default value for a script that returned nothing, since front() on an empty vector
    // is undefined.
    LuaValue Run(const std::string& code) {
        LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.values.empty() ? LuaValue() : r.values.front();
    }
    std::string Text(const std::string& code) { return Run(code).AsString(); }

    // Declared ahead of env, so the capture exists before the environment is built and is still
    // alive while it is torn down.
    ScopedLogCapture log;
    LuaEnv env;
};

TEST_F(LuaJsonTest, RoundTripsKeepEmptyArraysApartFromEmptyObjects) {
    // Once read, [] and {} are both Lua tables without entries, so the contents cannot tell them
    // apart. The reader has to mark the array for the writer to give [] back.
    EXPECT_EQ(Text(R"(return J.ToJson(J.To('{"a":[],"b":{},"c":[[]],"d":[{}]}').a))"), "[]");
    EXPECT_EQ(Text(R"(return J.ToJson(J.To('{"b":{}}').b))"), "{}");
    EXPECT_EQ(Text(R"(return J.ToJson(J.To('[[],{},[[],{}]]')))"), "[[],{},[[],{}]]");
    EXPECT_TRUE(Run(R"(return J.IsArray(J.To('[]')) and not J.IsArray(J.To('{}')))").AsBool());
    // Script-made tables: sequences are arrays, a marked empty table too, an unmarked one an object.
    EXPECT_EQ(Text("return J.ToJson({1, 'two', true})"), R"([1,"two",true])");
    EXPECT_EQ(Text("return J.ToJson({})"), "{}");
    EXPECT_EQ(Text("return J.ToJson(J.NewArray())"), "[]");
    EXPECT_EQ(Text("return J.ToJson(J.MarkArray({}))"), "[]");
    // Key 2 is missing, so this is no sequence. The result is compared as a parsed tree because
    // Lua does not fix the order in which it walks a table's keys.
    EXPECT_EQ(nlohmann::json::parse(Text("return J.ToJson({[1] = 'a', [3] = 'c', [-1] = 0})")),
              nlohmann::json({{"1", "a"}, {"3", "c"}, {"-1", 0}}))
        << "a sparse table is an object with decimal keys";
    // Reading back does not turn decimal names into integers: the value sits under the string "3",
    // so the object-to-array question stays settled by the document.
    EXPECT_EQ(Run(R"(return J.To('{"1":"a","3":"c"}')["3"])").AsString(), "c");
}

TEST_F(LuaJsonTest, NumbersKeepTheirSubtypeAnd64Bits) {
    // Elements 1 and 2 are the ends of the 64-bit integer range and element 3 is one past the top.
    // The lines below read v by index, so a new number belongs at the end.
    Run(R"(v = J.To('[9223372036854775807,-9223372036854775808,9223372036854775808,1.0,2.5e3,-0.0,0,1e-400]'))");
    EXPECT_EQ(Text("return math.type(v[1]) .. ' ' .. tostring(v[1] == math.maxinteger)"), "integer true");
    EXPECT_EQ(Text("return math.type(v[2]) .. ' ' .. tostring(v[2] == math.mininteger)"), "integer true");
    EXPECT_EQ(Text("return math.type(v[3])"), "float") << "beyond 64 bits becomes a float";
    // A fraction or an exponent makes a float even where the value is whole: 1.0 and 2.5e3 are
    // floats, a bare 0 is an integer.
    EXPECT_EQ(Text("return math.type(v[4]) .. math.type(v[5]) .. math.type(v[7])"), "floatfloatinteger");
    EXPECT_EQ(Text("return tostring(v[8])"), "0.0") << "underflow reads as zero";
    // Whole floats are written with a trailing .0, so 2.5e3 comes out as 2500.0 and reads back as
    // a float again. Negative zero keeps its sign, and the underflowed 1e-400 is written as 0.0.
    EXPECT_EQ(Text("return J.ToJson(v)"),
              "[9223372036854775807,-9223372036854775808,9223372036854775808.0,1.0,2500.0,-0.0,0,0.0]");
    EXPECT_EQ(Text("return J.ToJson({0.1, 1/3, 1e300})"), "[0.1,0.3333333333333333,1e+300]");
    // The integer is above 2^53, so a detour through a double would change its last digits.
    EXPECT_EQ(Text("return J.ToJson(J.To('[0.1, 123456789012345678]'))"), "[0.1,123456789012345678]");
}

TEST_F(LuaJsonTest, StringsEscapesAndNull) {
    Run(R"(v = J.To('{"s":"a\\"b\\\\c\\/d\\n\\t\\u00e9\\u4e2d\\ud83c\\udfae","n":null,"z":"中文"}'))");
    EXPECT_EQ(Text("return v.s"), "a\"b\\c/d\n\té中🎮");
    EXPECT_EQ(Text("return v.z"), "中文");
    // Null has to be a value of its own: assigning nil to a table field removes it, and the member
    // n would be gone.
    EXPECT_TRUE(Run("return v.n == J.Null and J.Null ~= nil").AsBool());
    EXPECT_EQ(Text("return J.ToJson({J.Null, 'x'})"), R"([null,"x"])");
    EXPECT_EQ(Text(R"(return J.ToJson('q"\\\n\1\31中'))"), R"("q\"\\\n\u0001\u001f中")");
    EXPECT_EQ(Text(R"(return J.ToJson(J.To('[null, null, 3]')))"), "[null,null,3]")
        << "nulls keep their places";
}

// To answers nil and logs the problem, ToObject raises it, and TryTo returns false and nil. The
// table checks the wording through To, the lines after it the other two.
TEST_F(LuaJsonTest, BadTextIsReportedThroughEachFunctionsChannel) {
    struct Case {
        const char* json;
        const char* problem;
    };
    // In "01" the number ends after the 0, which leaves the 1 as extra text. C3 opens a two-byte
    // UTF-8 sequence that 28 cannot continue, and ED A0 80 would encode the surrogate U+D800,
    // which UTF-8 does not allow.
    const Case cases[] = {
        {R"({"a":1,})", "expected a member name"},
        {"[1,2", "unterminated array"},
        {"[1 2]", "expected ',' or ']'"},
        {"01", "unexpected text after the value"},
        {"1.", "invalid number"},
        {"-", "invalid number"},
        {"1e999", "number out of range"},
        {"tru", "invalid literal"},
        {"\"abc", "unterminated string"},
        {"\"a\tb\"", "control character"},
        {"\"\\x\"", "invalid escape"},
        {"\"\\ud800\"", "unpaired surrogate"},
        {"\"\\udc00\"", "unpaired surrogate"},
        {"\"\\u12\"", "truncated \\u escape"},
        {"\"\\u12G4\"", "invalid \\u escape"},
        {"\"\xC3\x28\"", "invalid UTF-8"},
        {"\"\xED\xA0\x80\"", "invalid UTF-8"},
        {"{\"a\" 1}", "expected ':'"},
        {"", "Parse failed!"},
    };
    lua_State* L = env.state();
    for (const Case& c : cases) {
        // Without this, a message left by an earlier case could satisfy the check for this one;
        // "invalid number" is expected twice in a row.
        log->Clear();
        lua_getglobal(L, "J");
        lua_getfield(L, -1, "To");
        // Pushed through the C API so the bytes reach To as written, with no Lua quoting to work
        // around.
        lua_pushstring(L, c.json);
        ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK);
        EXPECT_TRUE(lua_isnil(L, -1)) << c.json;
        // Two values are left, the nil result and the table J; lua_pcall has already taken the
        // function and its argument.
        lua_pop(L, 2);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.problem)) << c.json;
    }
    EXPECT_EQ(lua_gettop(L), 0);

    log->Clear();
    EXPECT_EQ(Text(R"(local ok, e = pcall(J.ToObject, '{"a":\n  x}') return e)"),
              "JsonHelper.ToObject: invalid JSON at line 2, column 3: unexpected character");
    EXPECT_EQ(Text(R"(local ok, v = J.TryTo('[') return tostring(ok) .. tostring(v))"), "falsenil");
    EXPECT_EQ(Text(R"(local ok, v = J.TryTo('[7]') return tostring(ok) .. v[1])"), "true7");
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << "ToObject raises and TryTo answers; neither logs";
    // An argument of the wrong type is a Lua argument error even from To, which reports bad JSON
    // through the log instead.
    EXPECT_NE(Text("local ok, e = pcall(J.To, {}) return e").find("bad argument #1"), std::string::npos);
}

TEST_F(LuaJsonTest, DeepDocumentsAndCyclicTablesAreErrorsNotCrashes) {
    // Far beyond the depth limit. A reader that recursed without one could run out of native stack
    // here.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    lua_State* L = env.state();
    std::string error;
    EXPECT_FALSE(lua_json::Decode(L, deep, error));
    EXPECT_NE(error.find("nested too deep"), std::string::npos) << error;
    EXPECT_EQ(lua_gettop(L), 0);
    // Exactly MaxDepth levels must still be read, so the limit is inclusive. A successful Decode
    // leaves one value on the stack, popped below; the failed one above left none.
    const std::string limit = std::string(JsonHelper::MaxDepth, '[') + std::string(JsonHelper::MaxDepth, ']');
    ASSERT_TRUE(lua_json::Decode(L, limit, error)) << error;
    lua_pop(L, 1);

    // The depth limit is what ends the walk through a table that contains itself; the caller gets
    // an empty string and a log line.
    EXPECT_EQ(Text("local t = {} t.self = t return J.ToJson(t)"), "");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "nested too deep"));
    // A function has no JSON form. The failed call still hands back a string, the empty one, or
    // the concatenation with s would raise an error.
    EXPECT_EQ(Text("local ok, s = J.TryToJson({f = print}) return tostring(ok) .. '[' .. s .. ']'"),
              "false[]");
    EXPECT_EQ(Text("return J.ToJson({[true] = 1})"), "");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "table keys must be strings or integers"));
    EXPECT_EQ(Text("return J.ToJson({0/0})"), "");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "NaN"));
    // C++ leaves '\255' for Lua, which makes it the single byte FF, one that cannot occur in
    // UTF-8.
    EXPECT_EQ(Text("return J.ToJson('\\255')"), "");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaJsonTest, NativeCodeConvertsHeldTables) {
    LuaTable t = Run(R"(return J.To('{"list":[1,2,{"k":"v"}],"empty":[]}'))").AsTable();
    ASSERT_TRUE(t);
    const nlohmann::json tree = nlohmann::json::parse(JsonHelper::ToJson(t));
    EXPECT_EQ(tree, nlohmann::json::parse(R"({"list":[1,2,{"k":"v"}],"empty":[]})"));
    std::string json;
    EXPECT_TRUE(JsonHelper::TryToJson(t, json));
    EXPECT_EQ(nlohmann::json::parse(json), tree);
    LuaTable bad = Run("return {print}").AsTable();
    // json still holds the text of the previous call, so the check below shows that a failure
    // clears the output.
    EXPECT_FALSE(JsonHelper::TryToJson(bad, json));
    EXPECT_EQ(json, "");
    EXPECT_EQ(JsonHelper::ToJson(LuaTable()), "");
}

TEST_F(LuaJsonTest, TheModulesClassesAreReachableUnderNative) {
    EXPECT_EQ(Text("return native.StringEx.Append('a', 'b')"), "ab");
    EXPECT_EQ(Text("return native.StringExtensions.Format('{1}{0}', 'x', 'y')"), "yx");
    EXPECT_TRUE(
        Run("return native.JsonHelper.IsNull('Null') and not native.JsonHelper.IsNull('nuLL')").AsBool());
    EXPECT_EQ(Text("return native.JsonHelper.Nulls[3]"), "Null");
    // RC4 over byte strings, self-inverse; a record of the repository decoded from a script.
    EXPECT_TRUE(Run(R"(
        local rc4 = native.RC4Crypto.RC4
        local c = rc4:EncryptEx('hello', 'pw')
        return c ~= 'hello' and rc4:DecryptEx(c, 'pw') == 'hello' and #native.RC4Crypto.GetKey('k', 256) == 256
    )")
                    .AsBool());
    EXPECT_NE(
        Text("local ok, e = pcall(function() return native.RC4Crypto.RC4:EncryptEx('x', '') end) return e")
            .find("pass string is empty"),
        std::string::npos);
    // The script reads record.LuaCode without passing a password, so one has to be set on the
    // class beforehand.
    LuaCodeEncryData::SetPassWord(kTestPass);
    const LuaCodeEncryData record = LuaCodeEncryData::Encode("App.Main", "return '主'", kTestPass);
    auto shared = std::make_shared<LuaCodeEncryData>(record);
    ASSERT_TRUE(env.SetGlobal("record", shared));
    EXPECT_EQ(Text("return record.FunctionKey .. ' ' .. record.LuaCode"), "App.Main return '主'");
    EXPECT_EQ(Text("return native.LuaCodeEncryData.Decompress(native.LuaCodeEncryData.Compress('abc'))"),
              "abc");
    // The password is set on the class and not on an object, so it would outlast this fixture.
    LuaCodeEncryData::SetPassWord({});
}

}  // namespace
}  // namespace tessary::test
