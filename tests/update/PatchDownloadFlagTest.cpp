// [update] the record of wanted content tags, and the download log's name.
#include <gtest/gtest.h>

#include "../assets/AssetsFixture.h"
#include "platform/app/Application.h"
#include "update/PatchDownloadFlag.h"
#include "update/PatchStates.h"

namespace tessary::test {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Follows the record of wanted content tags through creation, additions, a hand-edited file and
// clearing, comparing the returned tags with the file's text. The record is a semicolon-separated
// file in the current application's persistent data folder, so a temporary folder has to be set
// before the first call.
TEST(PatchDownloadFlagTest, DefaultAddDistinctAndClear) {
    testing::TempDir data;
    Application app;
    app.SetPersistentDataPath(data.Path());
    Application::SetCurrent(&app);
    const std::string file = data / "download_complete.flag";

    // There is no file yet: reading returns the default tag and also writes it, as the next check
    // shows.
    EXPECT_EQ(PatchDownloadFlag::GetFlagContents(), std::vector<std::string>{"Base"});
    EXPECT_EQ(ReadFile(file), "Base");
    PatchDownloadFlag::SetDownloadCompleted("Sound");
    PatchDownloadFlag::SetDownloadCompleted("Sound");
    PatchDownloadFlag::SetDownloadCompleted(std::vector<std::string>{"", "Scene"});
    EXPECT_EQ(ReadFile(file), "Base;Sound;Scene");
    EXPECT_TRUE(PatchDownloadFlag::HasFlagContent("Scene"));
    EXPECT_FALSE(PatchDownloadFlag::HasFlagContent(""));

    // Each missing tag is added on its own: one already there is not added again inside a joined text.
    PatchDownloadFlag::SetDownloadCompleted(std::vector<std::string>{"Sound", "map", "map"});
    EXPECT_EQ(ReadFile(file), "Base;Sound;Scene;map");

    // Spaces and the line end are trimmed, blank entries dropped, and the second Base ignored,
    // which leaves two tags.
    WriteFile(file, "  Base ; ;Sound;Base;  \n");
    EXPECT_EQ(PatchDownloadFlag::GetFlagContents(), (std::vector<std::string>{"Base", "Sound"}));
    // False only deletes the file; true leaves a fresh one with the default tag.
    PatchDownloadFlag::ClearFlag(false);
    EXPECT_FALSE(std::filesystem::exists(file));
    PatchDownloadFlag::ClearFlag(true);
    EXPECT_EQ(ReadFile(file), "Base");
    // `app` is local to this test, so the current pointer is reset before it goes out of scope.
    Application::SetCurrent(nullptr);
}

TEST(DownloadLogTest, NamedByLocalTime) {
    std::tm time{};
    time.tm_year = 2025 - 1900;
    // Months in std::tm count from 0, so 2 is March and appears as 03 in the name.
    time.tm_mon = 2;
    time.tm_mday = 3;
    time.tm_hour = 9;
    time.tm_min = 5;
    EXPECT_EQ(FsmDownloadPackageOver::DownloadLogFileName(time), "2025-03-03-0905.log");
}

}  // namespace
}  // namespace tessary::test
