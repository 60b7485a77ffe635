// [script] ScriptReloader: a changed loose module is required again and told through OnReload; a
// syntax error or a module that raises keeps the old one; unchanged and never-required files do nothing.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "script/LuaReader.h"
#include "script/ScriptReloader.h"

namespace tessary::test {
namespace {

class ScriptReloaderTest : public ReaderTest {
protected:
    ScriptReloaderTest() {
        LuaReader::LuaCodeFolder = dir.Path() + "/";
        LuaReaderHooks hooks;
        hooks.assetbundleMode = [] { return false; };
        LuaReader::SetHooks(std::move(hooks));
        env.AddLoader(&LuaReader::RepositoryLoader);
    }
    // A module with a value; OnReload keeps what the old one counted.
    static std::string Counter(int value) {
        return "local M = {value = " + std::to_string(value) +
               "}\n"
               "function M.OnReload(old) M.previous = old.value; M.reloads = (old.reloads or 0) + 1 end\n"
               "return M\n";
    }
    std::string Eval(const std::string& expression) {
        LuaResult r = env.DoString("return tostring(" + expression + ")");
        return r.ok && !r.values.empty() ? r.values[0].AsString() : r.error;
    }

    TempDir dir;
    ScopedLogCapture log;
    LuaEnv env;
};

TEST_F(ScriptReloaderTest, ChangedModuleRunsAgainAndASyntaxErrorKeepsTheOldOne) {
    WriteFile(dir / "App/Counter.lua", Counter(1));
    WriteFile(dir / "App/Unused.lua", "return 1");
    ASSERT_EQ(Eval("require('App/Counter').value"), "1");
    ScriptReloader reloader(env, dir.Path());
    EXPECT_EQ(reloader.Poll(), 0) << "nothing changed yet";

    WriteFile(dir / "App/Counter.lua", Counter(22));
    EXPECT_EQ(reloader.Poll(), 1);
    EXPECT_EQ(Eval("package.loaded['App/Counter'].value"), "22");
    EXPECT_EQ(Eval("require('App/Counter').previous"), "1") << "OnReload got the old module";
    EXPECT_EQ(Eval("require('App/Counter').reloads"), "1");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "reloaded App.Counter"));

    // A syntax error: logged with file and line, the module of the last good text stays.
    WriteFile(dir / "App/Counter.lua", "local M = {value = 3}\nlocal x = = 1\nreturn M\n");
    EXPECT_EQ(reloader.Poll(), 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "App/Counter.lua:2:")) << log->Text();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the old module App.Counter stays")) << log->Text();
    EXPECT_EQ(Eval("require('App/Counter').value"), "22");

    // A module that raises while it runs: the old one is put back.
    WriteFile(dir / "App/Counter.lua", "error('broken on purpose')\n");
    EXPECT_EQ(reloader.Poll(), 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "broken on purpose")) << log->Text();
    EXPECT_EQ(Eval("require('App/Counter').value"), "22");
    EXPECT_EQ(reloader.failureCount(), 2);

    // Fixed again: reloads, and the hook sees the module that stayed.
    WriteFile(dir / "App/Counter.lua", Counter(4));
    EXPECT_EQ(reloader.Poll(), 1);
    EXPECT_EQ(Eval("require('App/Counter').value .. '/' .. require('App/Counter').previous"), "4/22");
    EXPECT_EQ(Eval("require('App/Counter').reloads"), "2");

    // Same bytes written again, a module nobody required, a new file: nothing reloads, nothing fails.
    log->Clear();
    WriteFile(dir / "App/Counter.lua", Counter(4) + "");
    WriteFile(dir / "App/Unused.lua", "return 2");
    WriteFile(dir / "App/New.lua", "return 3");
    EXPECT_EQ(reloader.Poll(), 0);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << log->Text();
    EXPECT_EQ(reloader.reloadCount(), 2);
}

TEST_F(ScriptReloaderTest, DottedRequiresAndHookErrorsAreHandled) {
    WriteFile(dir / "App/Plain.lua", "return {n = 1}");
    ASSERT_EQ(Eval("require('App.Plain').n"), "1");
    ScriptReloader reloader(env, dir.Path());
    WriteFile(dir / "App/Plain.lua",
              "local M = {n = 2}\nfunction M.OnReload() error('hook fails') end\nreturn M");
    EXPECT_EQ(reloader.Poll(), 1) << "the new module is in place even when its hook raises";
    EXPECT_EQ(Eval("require('App.Plain').n"), "2");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "hook fails")) << log->Text();
}

}  // namespace
}  // namespace tessary::test
