// [filetools] the copy of the built-in content into the data folder, driven by the index "files".
#include <gtest/gtest.h>

#include "FileToolsFixture.h"
#include "boot/ApplicationConst.h"
#include "filetools/FileHelper.h"
#include "platform/app/Application.h"

namespace tessary {
namespace {

// Lays out a built-in content folder and a data folder, runs the copy coroutine frame by frame and
// compares the results. RunCopy() starts it on a host component and gathers the progress reports
// in reports_ until one carries the done flag; the copies land in persist/Tessary, which Data()
// reads. One test uses an index built from the folder, the others a hand-written one or none, to
// reach names and lengths a real build would not give.
void PutName(std::string& out, const std::string& text) {
    out.push_back(static_cast<char>(text.size()));  // short names: one LEB128 byte
    out += text;
}

// An index written by hand, for names BuildIndexFile would never produce.
std::string IndexOf(const std::vector<std::string>& names) {
    // The count is four bytes, lowest first: six names give 06 00 00 00.
    std::string out(4, '\0');
    out[0] = static_cast<char>(names.size());
    for (const std::string& name : names) {
        PutName(out, name);
        // Digest and size need not match: ok.txt holds two bytes, its entry says 0, and it is
        // still expected to be copied.
        PutName(out, std::string(32, '0'));
        out.append(8, '\0');
    }
    return out;
}

// Does nothing itself; the copy needs a component to run its coroutine on.
class TestHost : public Behaviour {
    TESSARY_COMPONENT(TestHost, Behaviour)
};

class ExtractResourceTest : public FileToolsTest {
protected:
    void SetUp() override {
        FileToolsTest::SetUp();
        // These statics outlive a test, so they are reset on both sides of it, before the paths of
        // this test are set.
        ApplicationConst::ResetStatics();
        app_.SetStreamingAssetsPath(Path("builtin").string());
        app_.SetPersistentDataPath(Path("persist").string());
        host_ = world_.CreateObject("host")->AddComponent<TestHost>();
    }
    void TearDown() override {
        ApplicationConst::ResetStatics();
        FileToolsTest::TearDown();
    }
    std::string Data(const std::string& relative) { return ReadPath(Path("persist/Tessary/" + relative)); }
    // Starts the copy and runs frames until progress(…, true).
    void RunCopy() {
        host_->StartCoroutine(FileHelper::OnExtractResource(
            host_, [this](float value, bool done) { reports_.emplace_back(value, done); }));
        // reports_ is not cleared here, so a second copy in one test must clear it first or this
        // loop ends at once. The limit of 100 frames stops a copy that does not finish.
        for (int i = 0; i < 100 && (reports_.empty() || !reports_.back().second); ++i)
            world_.RunFrame(1.0 / 60);
    }
    size_t DoneCount() const {
        return static_cast<size_t>(
            std::count_if(reports_.begin(), reports_.end(), [](auto& r) { return r.second; }));
    }

    Application app_;
    // Declared after app_ so that it is built after it and released before it.
    ScopedCurrentApplication appScope_{app_};
    TestHost* host_ = nullptr;
    std::vector<std::pair<float, bool>> reports_;
};

TEST_F(ExtractResourceTest, CopiesEveryIndexedFileThenTheVersion) {
    for (int i = 0; i < 120; ++i)
        Write("builtin/lua/f" + std::to_string(i) + ".lua", "file " + std::to_string(i));
    Write("builtin/Android/main.bundle", std::string(70000, 'b'));
    Write("builtin/version.txt", "1.2.3");
    FileHelper::BuildIndexFile(Path("builtin").string());
    RunCopy();
    ASSERT_EQ(DoneCount(), 1u);
    EXPECT_EQ(reports_.back(), std::make_pair(1.0f, true));
    for (auto& r : reports_) EXPECT_LE(r.first, 1.0f);
    EXPECT_EQ(Data("lua/f7.lua"), "file 7");
    EXPECT_EQ(Data("lua/f119.lua"), "file 119");
    EXPECT_EQ(Data("Android/main.bundle"), std::string(70000, 'b'));
    EXPECT_EQ(Data("version.txt"), "1.2.3");
    EXPECT_EQ(Data("files"), Read("builtin/files"));
    EXPECT_EQ(FileHelper::oldfiles.size(), 122u);  // the files and version.txt
    EXPECT_EQ(FileHelper::extract_count, 0);
    EXPECT_FLOAT_EQ(FileHelper::extract_finished, 122.0f);
}

TEST_F(ExtractResourceTest, HostileEmptyAndMissingNamesCopyNothingOutside) {
    Write("builtin/files",
          IndexOf({"", "../../escape.txt", "/abs.txt", "a\\..\\..\\b.txt", "ok.txt", "gone.txt"}));
    Write("builtin/ok.txt", "ok");
    Write("builtin/version.txt", "v");
    // Seen from persist/Tessary, ../../escape.txt leads to this file in the test root; it must not
    // be overwritten.
    Write("escape.txt", "untouched");
    Write("persist/Tessary/gone.txt", "the good old copy");
    RunCopy();
    ASSERT_EQ(DoneCount(), 1u);
    EXPECT_EQ(reports_.back(), std::make_pair(1.0f, true));
    EXPECT_EQ(Data("ok.txt"), "ok");
    EXPECT_EQ(Read("escape.txt"), "untouched");
    EXPECT_FALSE(std::filesystem::exists(Path("persist/escape.txt")));
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
    EXPECT_EQ(Data("gone.txt"), "the good old copy");  // a failed copy replaces nothing
    EXPECT_TRUE(log_->Contains(
        "[FileHelper.OnExtractResource]: index name leaves the data folder: ../../escape.txt"));
    EXPECT_TRUE(log_->Contains("[FileHelper.ExtractOneFile]: cannot read"));
}

TEST_F(ExtractResourceTest, AnIndexOfNoEntriesStillCopiesTheIndexAndTheVersion) {
    Write("builtin/files", IndexOf({}));
    Write("builtin/version.txt", "v0");
    RunCopy();
    // With no entries there are no steps to report, only the end.
    EXPECT_EQ(reports_, (std::vector<std::pair<float, bool>>{{1.0f, true}}));
    EXPECT_EQ(Data("version.txt"), "v0");
    EXPECT_EQ(Data("files"), IndexOf({}));
}

TEST_F(ExtractResourceTest, AMissingOrBrokenIndexEndsWithDoneAndKeepsTheOldIndex) {
    Write("persist/Tessary/files", "old index");
    RunCopy();
    EXPECT_EQ(reports_, (std::vector<std::pair<float, bool>>{{1.0f, true}}));
    EXPECT_TRUE(log_->Contains("[FileHelper.OnExtractResource]: cannot read"));

    reports_.clear();
    // The explicit length keeps the zero bytes, at which a plain literal would stop. The fifth
    // byte announces a three-byte name that is not there.
    Write("builtin/files", std::string("\x05\x00\x00\x00\x03", 5));  // five entries promised, none there
    RunCopy();
    EXPECT_EQ(reports_, (std::vector<std::pair<float, bool>>{{1.0f, true}}));
    EXPECT_EQ(Data("files"), "old index");
}

}  // namespace
}  // namespace tessary
