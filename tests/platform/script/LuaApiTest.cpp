// The generated LuaLS annotations.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/script/LuaApi.h"
#include "platform/script/LuaTestFixture.h"

namespace tessary::test {
namespace {

using LuaApiTest = LuaTest;

// Generates the annotations into memory and checks them twice: fragment by fragment for content,
// then as one chunk for syntax.
TEST_F(LuaApiTest, AnnotatesEverythingUnderNative) {
    std::ostringstream out;
    EmitLuaApi(out);
    const std::string api = out.str();
    // Fragments are searched for independently, so their order in this list does not matter. A
    // closing newline pins the end of a line: integer[] with anything after it would not match.
    // Fragments of several lines also fix the order within one declaration, such as description,
    // parameters, result, overloads and then the function. Parameters without a declared name are
    // expected as arg1.
    const char* expected[] = {
        "---@class native.Button : native.Widget\n",
        "--- A widget that counts clicks.\n---@class native.Button",
        "--- A test counter with one field of every kind.\n---@class native.Counter\n",
        "---@field count integer the current count\n",
        "---@field onChange function? called with (counter, value)\n",
        "---@field readTotal integer (read-only)\n",
        "---@field values integer[]\n",
        "---@field scores table<string, integer>\n",
        "---@field mode native.Counter.Mode\n",
        "---@field motto string (static)\n",
        "---@overload fun(start: integer): native.Counter\n",
        "--- adds n\n---@param n integer\n---@return integer\n"
        "---@overload fun(self: native.Counter, a: integer, b: integer): integer\n"
        "---@overload fun(self: native.Counter, suffix: string): string\n"
        "function native.Counter:Add(n) end\n",
        "---@enum native.Counter.Mode\nnative.Counter.Mode = {\n    Slow = 0,\n    Fast = 1,\n    Turbo = "
        "7,\n}\n",
        "---@param arg1 string\n---@return native.Widget?\nfunction native.Widget.Find(arg1) end\n",
        "---@param arg1 native.Widget\nfunction native.Widget:Attach(arg1) end\n",
        "---@operator add(native.Vector3): native.Vector3\n",
        "---@operator mul(number): native.Vector3\n",
        "---@operator unm: native.Vector3\n",
        "---@overload fun(x: number, y: number, z: number): native.Vector3\n",
        "---@field zero native.Vector3 (static)\n",
        "function native.IsNull(obj) end\n",
        // A raw static: its declared parameters and results.
        "--- how many numbers, and their sum\n---@param first number\n---@param second number?\n"
        "---@return integer\n---@return number\nfunction native.Counter.CountAndSum(first, second) end\n",
    };
    for (const char* fragment : expected) {
        // EXPECT lets the loop go on, so one run reports every missing fragment along with its
        // text.
        EXPECT_NE(api.find(fragment), std::string::npos) << "missing:\n" << fragment;
    }
    // The file is valid Lua (editors load it as a library).
    env.SetGlobal("api", api);
    // load compiles the text without running it and returns nil on a syntax error, so this proves
    // that it parses, not that native's tables exist.
    EXPECT_TRUE(Run("return load(api, 'api') ~= nil").AsBool());
}

}  // namespace
}  // namespace tessary::test
