// Fonts through the real Lua bridge: a shared font handed to a script stays the same object, and
// its metrics and character queries are reachable.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "platform/text/TestFont.h"
#include "platform/text/TextRegistration.h"

namespace tessary {
namespace {

TEST(TextScriptTest, SharedFontFromLua) {
    RegisterTextClasses();
    ScopedLogCapture log;
    LuaEnv env;
    std::shared_ptr<Font> font = std::make_shared<TestFont>(12, "Body");
    ASSERT_TRUE(env.SetGlobal("font", font));
    const FontMetrics metrics = font->GetMetrics(24);

    LuaResult r = env.DoString(R"(
        local m = font:GetMetrics(24)
        return font.name .. " " .. tostring(font.fontSize) .. " " .. tostring(font:HasCharacter("A")) .. " " ..
               tostring(font:HasCharacter("")) .. " " .. tostring(font:HasCharacter("AB")) .. " " ..
               string.format("%.3f", m.lineHeight) .. " " .. tostring(native.FontStyle.Bold))");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.values.empty());
    EXPECT_EQ(r.values.front().AsString(),
              Format("Body 12 {0} false false {1:.3f} 1", font->HasCharacter(U'A') ? "true" : "false",
                     metrics.lineHeight));
}

}  // namespace
}  // namespace tessary
