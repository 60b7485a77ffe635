// [filetools] the file tools as scripts reach them under `native`.
#include <gtest/gtest.h>

#include "FileToolsFixture.h"
#include "filetools/FileToolsTypes.h"
#include "platform/script/LuaEnv.h"
#include "script/ScriptTypes.h"

namespace tessary {
namespace {

class FileToolsScriptTest : public FileToolsTest {};

TEST_F(FileToolsScriptTest, ZipAndFileHelperAreCallableFromLua) {
    RegisterScriptTypes();
    RegisterFileToolsTypes();
    LuaEnv env;
    OpenScriptLibs(env);
    Write("src/a.txt", "from lua");
    ASSERT_TRUE(env.SetGlobal("root", root_.string()));
    const LuaResult result = env.DoString(R"(
        local zipped = native.ZipUtility.Zip({root .. '/src'}, root .. '/p.zip', 'pw')
        local wrong = native.ZipUtility.UnzipFile(root .. '/p.zip', root .. '/out', '')
        local right = native.ZipUtility.UnzipFile(root .. '/p.zip', root .. '/out', 'pw')
        return zipped, wrong, right, native.FileHelper.FormatJson('{"a":1}')
    )");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.values.at(0).To<bool>(), true);
    EXPECT_EQ(result.values.at(1).To<bool>(), false);
    EXPECT_EQ(result.values.at(2).To<bool>(), true);
    EXPECT_EQ(result.values.at(3).To<std::string>(), "{\n\t\"a\": 1\n}");
    EXPECT_EQ(Read("out/src/a.txt"), "from lua");
}

}  // namespace
}  // namespace tessary
