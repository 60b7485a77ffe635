// [filetools] the file tools as scripts reach them under `native`.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FileToolsFixture.h"
#include "filetools/FileHelper.h"
#include "filetools/FileToolsTypes.h"
#include "filetools/GameUpdate.h"
#include "platform/script/LuaEnv.h"
#include "platform/web/DevServer.h"
#include "platform/web/WebClient.h"
#include "script/ScriptTypes.h"

namespace tessary {
namespace {

// Runs Lua snippets against the registered file tools and checks both the values they return and
// the files they leave. The first two tests make their own environment and use calls that finish
// before they return. The frame fixture is for work spread over frames: one snippet starts it and
// stores results in Lua globals, RunUntilFinished() drives the world and the web client until a
// condition on those globals holds, and a further snippet reads the outcome. Globals are needed
// because locals end with their chunk.
class FileToolsScriptTest : public FileToolsTest {};

TEST_F(FileToolsScriptTest, ZipAndFileHelperAreCallableFromLua) {
    RegisterScriptTypes();
    RegisterFileToolsTypes();
    LuaEnv env;
    OpenScriptLibs(env);
    Write("src/a.txt", "from lua");
    ASSERT_TRUE(env.SetGlobal("root", root_.string()));
    // One archive is unpacked twice into the same folder: the wrong password must give false and
    // must not hinder the second attempt. The zipped folder's own name stays in the entries, hence
    // out/src/a.txt.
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

namespace tessary {
namespace {

TEST_F(FileToolsScriptTest, HookTablesSeeEveryEntryAndCanSkipOne) {
    RegisterScriptTypes();
    RegisterFileToolsTypes();
    LuaEnv env;
    OpenScriptLibs(env);
    Write("src/keep.txt", "keep");
    Write("src/skip.txt", "skip");
    ASSERT_TRUE(env.SetGlobal("root", root_.string()));
    // Hooks are called as methods, with the table as self. Returning false from OnPreZip leaves
    // that entry out of the archive, so the later unzip does not see it either. done is shared by
    // all three calls and records their order: zip, unzip, failed unzip.
    const LuaResult result = env.DoString(R"(
        local seen, done = {}, {}
        local zipHooks = {
            OnPreZip = function(self, e) return e.name ~= 'src/skip.txt' end,
            OnPostZip = function(self, e) seen[#seen + 1] = e.name .. (e.isDirectory and '(dir)' or '') end,
            OnFinished = function(self, ok) done[#done + 1] = ok end,
        }
        local zipped = native.ZipUtility.Zip({root .. '/src'}, root .. '/h.zip', '', zipHooks)
        local processText, lastProcess, unzipped = nil, 0, {}
        local unzipHooks = {
            OnPostUnzip = function(self, e) unzipped[#unzipped + 1] = e.name .. ':' .. e.size end,
            OnPostProcess = function(self, p, text) lastProcess, processText = p, text end,
            OnFinished = function(self, ok) done[#done + 1] = ok end,
        }
        local ok = native.ZipUtility.UnzipFile(root .. '/h.zip', root .. '/out', '', unzipHooks)
        local failed = native.ZipUtility.UnzipFile(root .. '/none.zip', root .. '/out', '', unzipHooks)
        table.sort(seen)
        return zipped, table.concat(seen, ','), ok, table.concat(unzipped, ','), lastProcess, processText,
               failed, #done, done[1], done[2], done[3]
    )");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.values.at(0).To<bool>(), true);
    // The script sorts these names, so the order of the hook calls does not matter; '(' sorts
    // before 'k'.
    EXPECT_EQ(result.values.at(1).To<std::string>(), "src/(dir),src/keep.txt");
    EXPECT_EQ(result.values.at(2).To<bool>(), true);
    // Not sorted, so this also checks that the folder entry comes before the file in it. Sizes: 0
    // for the folder, 4 for 'keep'.
    EXPECT_EQ(result.values.at(3).To<std::string>(), "src/:0,src/keep.txt:4");
    EXPECT_EQ(result.values.at(4).To<float>(), 1.0f);
    EXPECT_EQ(result.values.at(5).To<std::string>(), "资源解压中..");
    EXPECT_EQ(result.values.at(6).To<bool>(), false);
    EXPECT_EQ(result.values.at(7).To<int>(), 3);  // OnFinished once per call
    EXPECT_EQ(result.values.at(8).To<bool>(), true);
    EXPECT_EQ(result.values.at(9).To<bool>(), true);
    EXPECT_EQ(result.values.at(10).To<bool>(), false);
    EXPECT_FALSE(std::filesystem::exists(Path("out/src/skip.txt")));
}

class FileToolsScriptFrameTest : public FileToolsTest {
protected:
    void SetUp() override {
        FileToolsTest::SetUp();
        RegisterScriptTypes();
        RegisterFileToolsTypes();
        OpenScriptLibs(env_);
        ASSERT_TRUE(env_.SetGlobal("root", root_.string()));
    }
    // Runs frames (dispatching the process web client) until the Lua condition holds.
    bool RunUntilFinished(const std::string& condition = "finished == true") {
        // An error or a value without a boolean reading counts as not yet, so a condition may name
        // globals that are still nil. The 2000 rounds sleep at least four seconds in total before
        // giving up.
        for (int i = 0; i < 2000; ++i) {
            const LuaResult done = env_.DoString("return " + condition);
            if (done.ok && done.values.at(0).To<bool>().value_or(false)) return true;
            // Downloads started from scripts use the process-wide client here, not one a test
            // hands over, so that one has to be dispatched.
            WebClient::Default().DispatchCompleted();
            world_.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    LuaEnv env_;
};

TEST_F(FileToolsScriptFrameTest, ScriptsUnzipOverFramesAndReadTheIndexAndTree) {
    Write("src/a.txt", "zipped for a script");
    Write("src/sub/b.lua", "return 1");
    // Zipped before the index is built, so the archive does not hold the index file. Needs the zip
    // command on the machine.
    Shell("cd src && zip -qr ../a.zip .");
    FileHelper::BuildIndexFile(Path("src").string());
    // An empty archive path is refused inside the call: the callback has run by the time the
    // function returns, so a local can carry the false out. The real unzip sets result and
    // finished later, in some frame.
    const LuaResult started = env_.DoString(R"(
        progressCount, result = 0, nil
        native.ZipManager.Instance():UnzipWithPath(root .. '/a.zip', root .. '/out',
            function(ok) result = ok; finished = true end,
            function(p) progressCount = progressCount + 1 end)
        local failedAtOnce
        native.ZipManager.Instance():UnzipWithPath('', root .. '/out', function(ok) failedAtOnce = ok end, nil)
        return failedAtOnce
    )");
    ASSERT_TRUE(started.ok) << started.error;
    EXPECT_EQ(started.values.at(0).To<bool>(), false);
    ASSERT_TRUE(RunUntilFinished());
    // SearchLocalFiles writes into the table it is given. The last index read announces one entry
    // and then ends.
    const LuaResult result = env_.DoString(R"(
        local f = io.open(root .. '/src/files', 'rb'); local bytes = f:read('a'); f:close()
        local index = native.FileHelper.GetBinFiles(bytes)
        local found = { [root .. '/src/keep'] = 'mine' }
        native.FileHelper.SearchLocalFiles(root .. '/src', found, '.lua')
        local n = 0
        for k, v in pairs(found) do n = n + 1 end
        return result, progressCount, #index, index[1].name, index[1].filesize, found[root .. '/src/sub/b.lua'], n,
               #native.FileHelper.GetBinFiles('\1\0\0\0')
    )");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.values.at(0).To<bool>(), true);
    EXPECT_GE(result.values.at(1).To<int>(), 1);
    EXPECT_EQ(result.values.at(2).To<int>(), 2);
    EXPECT_EQ(result.values.at(3).To<std::string>(), "a.txt");
    // The size arrives as text; 'zipped for a script' is 19 bytes.
    EXPECT_EQ(result.values.at(4).To<std::string>(), "19");
    EXPECT_EQ(result.values.at(5).To<std::string>(), Path("src/sub/b.lua").string());
    EXPECT_EQ(result.values.at(6).To<int>(), 2);  // b.lua and the entry that was there
    EXPECT_EQ(result.values.at(7).To<int>(), 0);  // a malformed index gives nothing
    EXPECT_EQ(Read("out/a.txt"), "zipped for a script");
    EXPECT_TRUE(log_->Contains("[FileHelper.GetBinFiles]: "));
}

TEST_F(FileToolsScriptFrameTest, ScriptsDownloadWithListenersAndQueueWorkerEvents) {
    Write("www/f.bin", std::string(5000, 'f'));
    DevServer server(Path("www"));
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    ASSERT_TRUE(env_.SetGlobal("base", server.BaseUrl()));
    GameUpdate* updater = world_.CreateObject("updater")->AddComponent<GameUpdate>();
    ASSERT_TRUE(env_.SetGlobal("updater", updater));
    // Listeners are attached after the start but before the first dispatch. The second start of
    // the same URL returns nil while the first runs. The updater fetches that URL too, into
    // another file, and is not refused: evParams holds source and target, and the listener gets
    // the target back.
    const LuaResult started = env_.DoString(R"(
        local handler = native.DownlaodFile.Instance():StartDownload(base .. '/f.bin', root .. '/dl/f.bin')
        handler:RegisteReceiveTotalLengthBack(function(n) total = n end)
        handler:RegisteProgressBack(function(p) lastProgress = p end)
        handler:RegisteCompleteBack(function(path) completed = path end)
        again = native.DownlaodFile.Instance():StartDownload(base .. '/f.bin', root .. '/dl/f.bin')
        local ev = native.ThreadEvent()
        ev.Key = 'UPDATE_DOWNLOAD'
        ev.evParams = { base .. '/f.bin', root .. '/worker/f.bin' }
        updater:AddDownLoadEvent(ev, function(data) notified = data.evParam end)
        updater:StartTask()
    )");
    ASSERT_TRUE(started.ok) << started.error;
    ASSERT_TRUE(RunUntilFinished("completed ~= nil and notified ~= nil"));
    const LuaResult result = env_.DoString(
        "return total, lastProgress, completed, again == nil, notified, native.GameUpdate.processvalue");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.values.at(0).To<int>(), 5000);
    EXPECT_FLOAT_EQ(result.values.at(1).To<float>().value_or(-1), 1.0f);
    EXPECT_EQ(result.values.at(2).To<std::string>(), Path("dl/f.bin").string());
    EXPECT_EQ(result.values.at(3).To<bool>(), true);
    EXPECT_EQ(result.values.at(4).To<std::string>(), Path("worker/f.bin").string());
    EXPECT_FLOAT_EQ(result.values.at(5).To<float>().value_or(-1), 1.0f);
    EXPECT_EQ(Read("dl/f.bin"), std::string(5000, 'f'));
    EXPECT_EQ(Read("worker/f.bin"), std::string(5000, 'f'));
    // world_ outlives both the server and the Lua environment the listener lives in, so the
    // updater is destroyed here while they still exist.
    DestroyImmediate(updater->sceneObject());
}

}  // namespace
}  // namespace tessary
