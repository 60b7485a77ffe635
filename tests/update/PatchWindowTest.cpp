// [update] the update window over its built-in template: every patch event's reaction, message boxes
// made on demand and reused, confirm actions.
#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "boot/BuiltinResources.h"
#include "platform/app/Application.h"
#include "platform/fsm/EventGroup.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary::test {
namespace {

using namespace PatchEventDefine;
using namespace UserEventDefine;

// Runs one window in a world of its own, with no update flow behind it: tests send patch events
// and read the window's state. The world owns the window, so window_ is a borrowed pointer. clock_
// is declared before world_, which takes it, and scope_ after world_, so the scope ends before the
// world does.
class PatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This call also sets the folder that BuiltinResources loads from, so it has to precede
        // Load below.
        RegisterTypesOnce();
        Application::SetCurrent(&app_);
        const SceneObject* original = BuiltinResources::Load("PatchWindow");
        ASSERT_NE(original, nullptr);
        window_ = world_.Instantiate(*original)->GetComponent<PatchWindow>();
        ASSERT_NE(window_, nullptr);
        // Confirming a box sends a user event. No operation listens here, so these counters show
        // which event each confirm sent.
        retries_.AddListener<UserTryDownloadWebFiles>([this](const auto&) { ++downloadRetries_; });
        retries_.AddListener<UserBeginDownloadWebFiles>([this](const auto&) { ++begins_; });
    }
    void TearDown() override { Application::SetCurrent(nullptr); }
    // Contents of the active boxes, in the order of the window's list; hidden boxes stay in that
    // list for reuse.
    std::vector<std::string> Visible() const {
        std::vector<std::string> texts;
        for (const auto& box : window_->MessageBoxes()) {
            if (box->ActiveSelf()) texts.push_back(box->Content());
        }
        return texts;
    }

    // Later(): past the buttons' real-time click debounce.
    void Later() {
        // The clock moves first and the frame gets the same step, so code reading either one sees
        // 0.2 s pass.
        clock_->Advance(0.2);
        world_.RunFrame(0.2);
    }

    Application app_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(10.0);
    World world_{clock_};
    World::Scope scope_{world_};
    PatchWindow* window_ = nullptr;
    EventGroup retries_;
    int downloadRetries_ = 0;
    int begins_ = 0;
};

TEST_F(PatchWindowTest, StatusLineAndBar) {
    EXPECT_EQ(window_->TipsText(), "正在初始化游戏...");
    EXPECT_TRUE(window_->MessageBoxes().empty());
    PatchStatesChange::SendEventMessage("更新资源清单！");
    EXPECT_EQ(window_->TipsText(), "更新资源清单！");
    // Out-of-range progress is clamped: 1.7 shows as a full bar.
    UpdateProgress::SendEventMessage(1.7f);
    EXPECT_FLOAT_EQ(window_->Progress(), 1.0f);
    UpdateProgress::SendEventMessage(0.5f);
    EXPECT_FLOAT_EQ(window_->Progress(), 0.5f);

    // The bar follows file counts while the text follows bytes: 1 of 4 files gives 0.25, though
    // about 37% of the bytes are in. 104858 bytes are just over a tenth of 1048576, hence 1.1MB.
    DownloadProgressUpdate::SendEventMessage(4, 1, 3 * 1048576, 1048576 + 104858);
    EXPECT_FLOAT_EQ(window_->Progress(), 0.25f);
    EXPECT_EQ(window_->TipsText(), "正在下载资源文件,请稍后...1.1MB/3.0MB");
    DownloadProgressUpdate::SendEventMessage(4, 2, 1310720, 262144);  // 0.25 and 1.25 MB: halves round up
    EXPECT_EQ(window_->TipsText(), "正在下载资源文件,请稍后...0.3MB/1.3MB");
    DownloadProgressUpdate::SendEventMessage(0, 0, 0, 0);  // no files: empty bar, not a division by zero
    EXPECT_FLOAT_EQ(window_->Progress(), 0.0f);
}

TEST_F(PatchWindowTest, MessagesOfEveryEvent) {
    // Sizes have a floor of 0.1MB: 1000 bytes would otherwise round to 0.0MB. The second row is
    // 2621440 bytes, exactly 2.5MB.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] { FoundUpdateFiles::SendEventMessage(3, 1000); }, "有资源文件需要更新, 总计3个文件,共0.1MB大小"},
        {[] { FoundUpdateFiles::SendEventMessage(12, 5 * 1048576 / 2); },
         "有资源文件需要更新, 总计12个文件,共2.5MB大小"},
        {[] { GetRemoteConfigFailed::SendEventMessage(); }, "获取服务器配置失败 !"},
        {[] { InitializeFailed::SendEventMessage(); }, "补丁包初始化失败 !"},
        {[] { PackageVersionUpdateFailed::SendEventMessage(); }, "资源版本更新失败,请检查网络状态."},
        {[] { PatchManifestUpdateFailed::SendEventMessage(); }, "补丁清单更新失败, 请检查网络状态."},
        {[] { WebFileDownloadFailed::SendEventMessage("ui_1a2b.bundle", "timeout"); },
         "资源文件下载失败 : ui_1a2b.bundle"},
        {[] { DiskNotEnough::SendEventMessage(); }, "存储空间不足，请释放空间后重新进入游戏。"},
        {[] { FoundNewAppVersion::SendEventMessage("https://example.com/app"); },
         "应用版本已更新，请更新到最新的版本！"},
    };
    for (const auto& [send, text] : cases) {
        send();
        // The assertion must be fatal, because front() on an empty list is undefined.
        ASSERT_EQ(Visible().size(), 1u) << text;
        EXPECT_EQ(Visible().front(), text);
        // Hiding the box frees it for the next event. Left active, it would force a second box and
        // break both the count above and the final check.
        window_->MessageBoxes().front()->Hide();
    }
    // One box served every message.
    EXPECT_EQ(window_->MessageBoxes().size(), 1u);
}

TEST_F(PatchWindowTest, BoxesConfirmIndependentlyAndAreReused) {
    // The first box is still showing when the second event arrives, so it cannot be taken and
    // another one is made.
    WebFileDownloadFailed::SendEventMessage("a.bundle", "e");
    WebFileDownloadFailed::SendEventMessage("b.bundle", "e");
    ASSERT_EQ(Visible().size(), 2u);
    Later();
    EXPECT_TRUE(window_->ConfirmOldestMessage());
    EXPECT_EQ(downloadRetries_, 1);
    EXPECT_EQ(Visible(), std::vector<std::string>{"资源文件下载失败 : b.bundle"});
    // The confirmed box is taken again instead of a third copy.
    FoundUpdateFiles::SendEventMessage(1, 1);
    EXPECT_EQ(window_->MessageBoxes().size(), 2u);
    EXPECT_EQ(Visible().size(), 2u);
    // The newest box is drawn on top of its siblings.
    const SceneObject* newest = window_->MessageBoxes().front()->CloneObject();
    // A reused box would keep its old place among the siblings, possibly under another box, so
    // showing it has to move it to the last child position.
    const Transform* parent = newest->transform()->parent();
    EXPECT_EQ(parent->GetChild(parent->childCount() - 1), newest->transform());

    // Every confirm is a click, so each needs its own pause to get past the debounce.
    Later();
    EXPECT_TRUE(window_->ConfirmOldestMessage());  // "b.bundle", created first of the two
    Later();
    EXPECT_TRUE(window_->ConfirmOldestMessage());
    // Two failed files make two retries, and the found-files message makes the single begin event.
    EXPECT_EQ(downloadRetries_, 2);
    EXPECT_EQ(begins_, 1);
    // With no box left showing there is nothing to confirm, which is reported as false.
    EXPECT_FALSE(window_->ConfirmOldestMessage());
}

TEST_F(PatchWindowTest, LeavingActions) {
    // An address that is not a web address is logged and not opened, yet confirming still requests
    // the quit.
    FoundNewAppVersion::SendEventMessage("file:///etc/passwd");
    Later();
    ScopedLogCapture log;
    window_->ConfirmOldestMessage();
    EXPECT_TRUE(app_.OpenedURLs().empty());
    EXPECT_TRUE(log->Contains("is not a web address"));
    EXPECT_TRUE(app_.IsQuitRequested());

    // The quit request on app_ is already set, so a fresh application is needed to show that the
    // second confirm makes its own.
    Application second;
    Application::SetCurrent(&second);
    FoundNewAppVersion::SendEventMessage("https://example.com/app.apk");
    Later();
    window_->ConfirmOldestMessage();
    EXPECT_EQ(second.OpenedURLs(), std::vector<std::string>{"https://example.com/app.apk"});
    EXPECT_TRUE(second.IsQuitRequested());
    // second dies at the end of this body, before TearDown runs, so the current pointer must leave
    // it here.
    Application::SetCurrent(&app_);
}

TEST_F(PatchWindowTest, DestroyedWindowStopsListening) {
    // window_ dangles from here on and must not be read. The test therefore has no state to
    // compare: it passes by getting through both events, one of which sets the status line while
    // the other would open a box.
    world_.DestroyImmediate(window_->sceneObject());
    PatchStatesChange::SendEventMessage("x");  // would touch a destroyed window
    GetRemoteConfigFailed::SendEventMessage();
    SUCCEED();
}

}  // namespace
}  // namespace tessary::test
