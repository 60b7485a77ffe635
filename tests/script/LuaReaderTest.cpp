// [script] LuaReader: bundle mode through an asset source, file mode under LuaCodeFolder, the module
// index of both, and require through a real script environment.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ScriptTestUtil.h"
#include "platform/app/Application.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "script/LuaCodeEncryDataRepository.h"
#include "script/LuaCodeSourcesStep.h"
#include "script/LuaReader.h"

namespace tessary::test {
namespace {

// What AssetsManager would hand out: text assets by address, the repository as a data asset.
struct FakeAssets {
    // An address without an entry yields a null asset, which is how the tests express a missing
    // module.
    std::map<std::string, std::string> texts;  // "Assets/LuaAssets/App/Main" -> text
    // Null until SetRepository is called, so a test that skips that call runs without a
    // repository.
    std::shared_ptr<DataAsset> repository;
    // Addresses in the order they were asked for, found or not, so a test can see how a module
    // name was turned into an address.
    std::vector<std::string> requested;
    // Counts every loadAsset call, also those that return null; tests use it to tell whether and
    // how often the index was built.
    int dataLoads = 0;

    // The lambdas hold this, so the hooks must not be called after the FakeAssets object is gone.
    // bundleMode is captured by value because the parameter ends with the call.
    LuaReaderHooks Hooks(bool bundleMode = true) {
        LuaReaderHooks hooks;
        hooks.loadLuaAsset = [this](const std::string& folder,
                                    const std::string& name) -> std::shared_ptr<const TextAsset> {
            const std::string address = "Assets/" + folder + "/" + name;
            requested.push_back(address);
            auto it = texts.find(address);
            return it == texts.end() ? nullptr : std::make_shared<TextAsset>(it->second);
        };
        hooks.loadAsset = [this](const std::string& folder,
                                 const std::string& name) -> std::shared_ptr<const DataAsset> {
            ++dataLoads;
            // The one data asset that exists here; any other folder or name gets null.
            return "Assets/" + folder + "/" + name == "Assets/LuaAssets/LuaCodeSources.asset" ? repository
                                                                                              : nullptr;
        };
        hooks.assetbundleMode = [bundleMode] { return bundleMode; };
        return hooks;
    }

    // The asset carries the repository in its JSON form and under its template name, so loading it
    // also exercises the way back from JSON.
    void SetRepository(const LuaCodeEncryDataRepository& repo) {
        repository =
            std::make_shared<DataAsset>(repo.ToJson(), LuaCodeEncryDataRepository::TemplateName, std::any());
    }
};

// Each test chooses a mode through FileMode or BundleMode, or sets the hooks itself, before it
// asks the reader for anything. The hooks point into this fixture's assets.
class LuaReaderTest : public ReaderTest {
protected:
    // Points the reader at a folder inside the temporary directory. The path ends with a slash, as
    // the default folder does in the last test, and the files have to be written separately.
    void FileMode() {
        LuaReader::LuaCodeFolder = dir.Path() + "/LuaCode/";
        LuaReader::SetHooks(assets.Hooks(false));
    }
    void BundleMode() { LuaReader::SetHooks(assets.Hooks(true)); }
    // Builds paths under the folder that FileMode sets, so a file written here is one the reader
    // can find.
    std::string Code(const std::string& relative) { return dir / ("LuaCode/" + relative); }

    // require(name) in a fresh environment: the module's result, or the error text.
    std::string Require(const std::string& name) {
        // require keeps results in package.loaded; a reused environment would return the earlier
        // module after the mode or the files changed.
        LuaEnv env;
        env.AddLoader(&LuaReader::RepositoryLoader);
        // pcall turns a failing require into its message, so one string covers both outcomes. The
        // name is pasted into a quoted Lua literal and must not hold quotes or backslashes.
        LuaResult r = env.DoString("local ok, v = pcall(require, '" + name + "') return tostring(v)");
        return r.ok && !r.values.empty() ? r.values[0].AsString() : r.error;
    }

    TempDir dir;
    FakeAssets assets;
    ScopedLogCapture log;
};

TEST_F(LuaReaderTest, DottedAndSlashedNamesResolveToTheSameAddressAndFile) {
    BundleMode();
    assets.texts["Assets/LuaAssets/App/Main"] = "return 'bundle main'";
    std::string full = "unchanged";
    EXPECT_EQ(LuaReader::GetLuaSourceCode("App.Main", full), "return 'bundle main'");
    EXPECT_EQ(full, "unchanged") << "bundle mode leaves the path alone";
    EXPECT_EQ(LuaReader::GetLuaSourceCode("App/Main", full), "return 'bundle main'");
    // Both spellings led to one address. The two entries also show that the second call asked the
    // asset source again.
    EXPECT_EQ(assets.requested,
              (std::vector<std::string>{"Assets/LuaAssets/App/Main", "Assets/LuaAssets/App/Main"}));
    EXPECT_EQ(Require("App.Main"), "bundle main");
    // In bundle mode the chunk is named by the slashed module name, without folder or extension.
    std::optional<LuaChunk> chunk = LuaReader::RepositoryLoader("App.Main");
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->fileName, "App/Main");

    // This lower-level call does write the path, even when it fails, unlike GetLuaSourceCode
    // above.
    EXPECT_FALSE(LuaReader::ReadLuaSourceCodeFromBundle("App.Missing", full));
    EXPECT_EQ(full, "App/Missing");
    EXPECT_TRUE(log->Entries().empty()) << "a missing module is silent in bundle mode";

    FileMode();
    // The text differs from the bundle's 'bundle main', so the result shows which source answered.
    WriteFile(Code("App/Main.lua"), "return 'file main'");
    EXPECT_EQ(LuaReader::ConvertLuaPathToFilePath("App.Main"), Code("App/Main.lua"));
    EXPECT_EQ(LuaReader::ConvertLuaPathToFilePath("App/Main"), Code("App/Main.lua"));
    EXPECT_EQ(LuaReader::GetLuaSourceCode("App.Main", full), "return 'file main'");
    EXPECT_EQ(full, Code("App/Main.lua"));
    EXPECT_EQ(LuaReader::GetLuaSourceCode("App/Main", full), "return 'file main'");
    EXPECT_EQ(full, Code("App/Main.lua"));
}

TEST_F(LuaReaderTest, FileModeFallsBackToShareBattleAndNamesTheChunkAfterTheFile) {
    FileMode();
    WriteFile(Code("share_battle/Battle/Skill.lua"),
              "\xEF\xBB\xBFlocal t = {}\nerror('skill failed')\nreturn t");
    std::optional<LuaChunk> chunk = LuaReader::RepositoryLoader("Battle.Skill");
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->fileName, Code("share_battle/Battle/Skill.lua"));
    // Lua skips a byte order mark when it loads a file itself, but not in a buffer, where the
    // three bytes would be a syntax error.
    EXPECT_EQ(chunk->bytes.substr(0, 5), "local") << "the UTF-8 byte order mark is dropped";
    // The chunk is named after the file: its source and error positions show the path.
    EXPECT_NE(Require("Battle.Skill").find("share_battle/Battle/Skill.lua:2: skill failed"),
              std::string::npos)
        << Require("Battle.Skill");
    // debug.getinfo gives the chunk name in full, with the @ that marks a file name. Error
    // messages drop the @ and shorten long paths from the front, so the check above looks for the
    // tail.
    WriteFile(Code("share_battle/Battle/Where.lua"), "return debug.getinfo(1, 'S').source");
    EXPECT_EQ(Require("Battle.Where"), "@" + Code("share_battle/Battle/Where.lua"));
}

TEST_F(LuaReaderTest, AMissingFileIsLoggedExceptUnderPerfAndTheSupportFolder) {
    FileMode();
    std::string full;
    EXPECT_FALSE(LuaReader::ReadLuaSourceCodeFromFileDirectly("App.Nothing", full));
    // After a miss in both places the path holds the last one tried, the share_battle fallback.
    EXPECT_EQ(full, Code("share_battle/App/Nothing.lua"));
    // Two places were searched but one line is logged, for the fallback path.
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].message, "找不到Lua文件<" + Code("share_battle/App/Nothing.lua") + ">");
    EXPECT_EQ(log->Entries()[0].level, LogLevel::Error);

    // Both calls still fail like any miss; the folder in the path decides that nothing is logged.
    EXPECT_FALSE(LuaReader::ReadLuaSourceCodeFromFileDirectly("perf.Probe", full));
    EXPECT_FALSE(LuaReader::ReadLuaSourceCodeFromFileDirectly("tsupport.util", full));
    EXPECT_EQ(log->Entries().size(), 1u) << "silent for /perf/ and the support folder";

    // Require goes on to the other searchers and reports the module as not found.
    EXPECT_NE(Require("App.Nothing").find("module 'App.Nothing' not found"), std::string::npos);
}

TEST_F(LuaReaderTest, FileModeRefusesNamesThatLeaveTheCodeFolder) {
    FileMode();
    // A real file just outside the code folder, the one that "../secret" names.
    WriteFile(dir / "secret.lua", "return 'outside'");
    // The names cover a parent folder, an empty part between two dots, absolute paths with either
    // slash, and a drive letter.
    for (const char* name : {"../secret", "..", "App..Main", "/etc/passwd", "\\windows\\x", "C:/x"}) {
        std::string full;
        EXPECT_FALSE(LuaReader::ReadLuaSourceCodeFromFileDirectly(name, full)) << name;
        // A refused name leaves the path empty, whereas a file that was merely not found leaves
        // the last path tried.
        EXPECT_TRUE(full.empty()) << name;
    }
    ASSERT_FALSE(log->Entries().empty());
    EXPECT_NE(log->Entries().back().message.find("refused module name"), std::string::npos);
}

TEST_F(LuaReaderTest, TheFileModeIndexWalksTheFolderAndTurnsSeparatorsIntoDots) {
    FileMode();
    WriteFile(Code("App/Main.lua"), "return 1");
    WriteFile(Code("App\\Util.lua"), "return 2");  // a backslash in the file name itself
    WriteFile(Code("share_battle/Fight.lua"), "return 3");
    // Checks that .lua has to end the name and not just occur in it.
    WriteFile(Code("App/Old.lua.bak"), "return 4");
    WriteFile(Code("App/readme.txt"), "no");
    const LuaSourceCodeMap& index = LuaReader::LuaSourceCodeDict();
    // Keys are collected in iteration order, so the comparison also requires them to come out
    // ascending.
    std::vector<std::string> keys;
    for (const auto& [key, record] : index) keys.push_back(key);
    // Files under share_battle keep that prefix in their key, although require finds them without
    // it.
    EXPECT_EQ(keys, (std::vector<std::string>{"App.Main", "App.Util", "share_battle.Fight"}));
    EXPECT_EQ(LuaReader::ConvertFilePathToLuaPath(Code("App\\Util.lua")), "App.Util");
    EXPECT_TRUE(LuaReader::VerifyLuaFunction("App.Util"));
    EXPECT_FALSE(LuaReader::VerifyLuaFunction("App/Util")) << "keys are dotted";

    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> paths;
    // Fills two maps under the same dotted keys, one with the file's text and one with its path.
    LuaReader::CollectLuaSourceFiles(texts, paths);
    EXPECT_EQ(texts["App.Util"], "return 2");
    EXPECT_EQ(paths["share_battle.Fight"], Code("share_battle/Fight.lua"));
    EXPECT_EQ(texts.size(), 3u);
}

TEST_F(LuaReaderTest, VerifyOfTheEmptyKeyIsFalseWithoutBuildingTheIndex) {
    BundleMode();
    // The repository has a module in it, so a false answer for the empty key cannot be put down to
    // a missing asset.
    assets.SetRepository(LuaCodeSourcesStep::BuildRepository({{"App.Main", "return 1"}}, kTestPass));
    EXPECT_FALSE(LuaReader::VerifyLuaFunction(""));
    // Has to stay ahead of the next lookup, which builds the index and raises the count to 1.
    EXPECT_EQ(assets.dataLoads, 0);
    EXPECT_TRUE(LuaReader::VerifyLuaFunction("App.Main"));
    EXPECT_FALSE(LuaReader::VerifyLuaFunction("App.Other"));
    EXPECT_EQ(assets.dataLoads, 1) << "the index is built once";
}

TEST_F(LuaReaderTest, BundleModeIndexesTheRepositoryAndDecodesModulesThatHaveNoTextAsset) {
    BundleMode();
    LuaCodeEncryDataRepository repo = LuaCodeSourcesStep::BuildRepository(
        {{"App.Main", "return '主'"}, {"App.Broken", "return 0"}, {"App.Util", "return 'util'"}}, kTestPass);
    // Cuts the record of App.Broken, second in the list, to half its data so that decoding fails.
    // This relies on BuildRepository keeping the order of its input.
    repo.LuaCodeEncryDatas[1]->_Datas.resize(repo.LuaCodeEncryDatas[1]->_Datas.size() / 2);
    assets.SetRepository(repo);
    // App.Main now exists in both places with different code, which lets the test see which one
    // wins.
    assets.texts["Assets/LuaAssets/App/Main"] = "return 'plain main'";

    EXPECT_EQ(Require("App.Main"), "plain main") << "the text asset comes first";
    EXPECT_EQ(Require("App.Util"), "util") << "else the repository record";
    EXPECT_NE(Require("App.Broken").find("not found"), std::string::npos);
    bool named = false;
    // Searches all entries, as the bad record need not be the last thing logged.
    for (const auto& line : log->Entries()) named |= line.message.find("'App.Broken'") != std::string::npos;
    EXPECT_TRUE(named) << "the bad record is logged with its module key";

    // Decodes the repository by itself: App.Main counts as decoded although require took it from
    // the text asset. Two decoded and one failed make up the three records.
    const LuaReader::DecodeReport report = LuaReader::DecodeRepository();
    EXPECT_EQ(report.decoded, 2u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(LuaReader::LuaSourceCodeDict().at("App.Main")->LuaCode(), "return '主'");
}

TEST_F(LuaReaderTest, AMissingOrInvalidRepositoryLeavesTheIndexEmpty) {
    BundleMode();
    // No repository was set, so the load returns null and the index stays empty.
    EXPECT_FALSE(LuaReader::VerifyLuaFunction("App.Main"));
    EXPECT_TRUE(LuaReader::LuaSourceCodeDict().empty());
    // The index is built once; without the reset the empty one from above would answer and the
    // asset below would not be loaded.
    LuaReader::Reset();
    assets.repository = std::make_shared<DataAsset>(nlohmann::json{{"$type", "Other"}}, "Other", std::any());
    EXPECT_TRUE(LuaReader::LuaSourceCodeDict().empty());
    ASSERT_FALSE(log->Entries().empty());
    EXPECT_NE(log->Entries().back().message.find("LuaCodeSources.asset"), std::string::npos);
}

TEST_F(LuaReaderTest, TheCodeFolderDefaultsToTheDataPathAndScriptsSeeTheReader) {
    Application::Current().SetDataPath(dir.Path());
    // Sets the hooks directly because FileMode would also assign LuaCodeFolder and so hide the
    // default under test.
    LuaReader::SetHooks(assets.Hooks(false));
    EXPECT_EQ(LuaReader::GetLuaCodeFolder(), dir.Path() + "/LuaCode/");
    WriteFile(Code("App/Main.lua"), "return 1");

    LuaEnv env;
    LuaResult r = env.DoString(R"(
        local R = native.LuaReader
        return R.LuaAssetsFolder, R.LuaAssetsName, R.LuaShareBattleExt, R.LuaSourceCodeFileExt,
               R.VerifyLuaFunction('App.Main'), R.VerifyLuaFunction(''), R.ConvertFilePathToLuaPath(
               R.ConvertLuaPathToFilePath('App.Main')), R.LuaCodeFolder
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // Fatal on a mismatch, since the lines below index all eight results in the order of the
    // return statement.
    ASSERT_EQ(r.values.size(), 8u);
    EXPECT_EQ(r.values[0].AsString(), "LuaAssets");
    EXPECT_EQ(r.values[1].AsString(), "LuaCodeSources.asset");
    EXPECT_EQ(r.values[2].AsString(), "share_battle/");
    EXPECT_EQ(r.values[3].AsString(), ".lua");
    EXPECT_TRUE(r.values[4].AsBool());
    EXPECT_FALSE(r.values[5].AsBool());
    EXPECT_EQ(r.values[6].AsString(), "App.Main");
    // The test did not assign LuaCodeFolder, so the script sees the default derived from the data
    // path.
    EXPECT_EQ(r.values[7].AsString(), dir.Path() + "/LuaCode/");
    // The data path belongs to the current Application, not to the fixture, so it is put back for
    // later tests.
    Application::Current().SetDataPath("");
}

}  // namespace
}  // namespace tessary::test
