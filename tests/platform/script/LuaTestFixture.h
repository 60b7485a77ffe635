#pragma once
// A fresh script environment per test with the test classes registered, a log capture, and helpers
// that run snippets through the real Lua path.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "platform/script/TestTypes.h"

namespace tessary::test {

class LuaTest : public ::testing::Test {
protected:
    LuaTest() { RegisterTestTypes(); }
    ~LuaTest() override { WidgetWorld::Clear(); }

    // Runs code that must succeed; returns its first result.
    LuaValue Run(const std::string& code) {
        LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.values.empty() ? LuaValue() : r.values.front();
    }
    // Runs code that must raise; returns the error message as pcall sees it.
    std::string ErrorOf(const std::string& code) {
        LuaResult r =
            env.DoString("local ok, e = pcall(function() " + code + "\nend) return ok, tostring(e)");
        EXPECT_TRUE(r.ok) << r.error;
        if (r.values.size() != 2) return "<no result>";
        EXPECT_FALSE(r.values[0].AsBool()) << "expected an error from: " << code;
        return r.values[1].AsString();
    }
    lua_State* L() { return env.state(); }

    ScopedLogCapture log;
    LuaEnv env;
};

}  // namespace tessary::test
