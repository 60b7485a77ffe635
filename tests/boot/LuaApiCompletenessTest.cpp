// [script] The generated Lua annotations cover everything scripts can call under `native`: in an
// environment set up as the client sets up its own (every module's classes registered, the script
// libraries opened), each function found by walking `native` from Lua is declared in the annotations,
// so nothing reaches the scripts around the reflection.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/script/LuaApi.h"
#include "platform/script/LuaEnv.h"
#include "script/ScriptTypes.h"

namespace tessary::test {
namespace {

TEST(LuaApiCompletenessTest, EveryFunctionUnderNativeIsAnnotated) {
    ScopedLogCapture log;
    RegisterModules();
    LuaEnv env;
    OpenScriptLibs(env);

    // `native` resolves names on first use: touch every registered name, then walk what is there.
    std::vector<std::string> names;
    for (const ClassInfo* c : ClassRegistry::Instance().Classes()) names.push_back(c->name());
    for (const EnumInfo* e : ClassRegistry::Instance().Enums()) {
        if (!e->scope()) names.push_back(e->name());
    }
    ASSERT_TRUE(env.SetGlobal("names", names));
    const LuaResult walk = env.DoString(R"(
        for _, name in ipairs(names) do
            local v = native
            for part in name:gmatch('[^.]+') do v = v[part] end
            assert(v ~= nil, name)
        end
        local found, seen = {}, {}
        local function visit(t, path)
            if seen[t] then return end
            seen[t] = true
            for k, v in next, t do
                if type(k) == 'string' then
                    if type(v) == 'function' then
                        found[#found + 1] = path .. '.' .. k
                    elseif type(v) == 'table' then
                        visit(v, path .. '.' .. k)
                    end
                end
            end
        end
        visit(native, 'native')
        table.sort(found)
        return found
    )");
    ASSERT_TRUE(walk.ok) << walk.error;
    const std::vector<std::string> functions = *walk.values.at(0).To<std::vector<std::string>>();

    std::ostringstream out;
    EmitLuaApi(out);
    const std::string api = out.str();
    // Static functions are declared as native.C.F, instance methods (reachable on the class table as
    // C.F(obj, ...)) as native.C:F, each on the class that declares it: a derived class's table
    // also holds what its bases declare (the annotations inherit through `---@class D : B`).
    const auto declared = [&api](const std::string& owner, const std::string& name) {
        return api.find("function " + owner + "." + name + "(") != std::string::npos ||
               api.find("function " + owner + ":" + name + "(") != std::string::npos;
    };
    std::string missing;
    for (const std::string& path : functions) {
        const std::size_t dot = path.rfind('.');
        const std::string owner = path.substr(0, dot);
        const std::string name = path.substr(dot + 1);
        bool found = declared(owner, name);
        const std::string_view prefix = "native.";
        const ClassInfo* cls = owner.starts_with(prefix)
                                   ? ClassRegistry::Instance().FindClass(owner.substr(prefix.size()))
                                   : nullptr;
        for (const ClassInfo* c = cls ? cls->base() : nullptr; c && !found; c = c->base()) {
            found = declared("native." + c->name(), name);
        }
        if (!found) missing += path + "\n";
    }
    EXPECT_EQ(missing, "") << "reachable under native but missing from the annotations";
    // The annotations are a Lua file editors load: it compiles.
    ASSERT_TRUE(env.SetGlobal("api", api));
    const LuaResult compiles =
        env.DoString("local chunk, err = load(api, 'native.lua', 't') return err or ''");
    ASSERT_TRUE(compiles.ok) << compiles.error;
    EXPECT_EQ(compiles.values.at(0).AsString(), "");
    // The walk reaches the functions that do their own stack work as well as the typed ones.
    const auto has = [&functions](const std::string& path) {
        return std::find(functions.begin(), functions.end(), path) != functions.end();
    };
    EXPECT_TRUE(has("native.IsNull"));
    EXPECT_TRUE(has("native.JsonHelper.To"));
    EXPECT_TRUE(has("native.JsonHelper.IsNull"));
    EXPECT_GT(functions.size(), 100u);
}

}  // namespace
}  // namespace tessary::test
