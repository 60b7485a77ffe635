// [assetpkg] the operation loop that custom long-running operations run in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackFixture.h"

namespace tessary {
namespace {

// Records its steps; finishes after `steps` updates (0: inside its start).
class CountingOperation : public GameAsyncOperation {
public:
    // Keeps a reference to the log, so the vector has to outlive the operation, including an abort
    // at shutdown.
    CountingOperation(std::vector<std::string>& log, int steps) : log_(log), steps_(steps) {}
    void Succeed() { Finish(EOperationStatus::Succeed); }

protected:
    void OnStart() override {
        log_.push_back("start");
        if (steps_ == 0) Finish(EOperationStatus::Succeed);
    }
    void OnUpdate() override {
        log_.push_back("update");
        // Counts first and compares after: with steps 2 the first update gives 1 and goes on, the
        // second gives 2 and finishes.
        if (++updates_ == steps_) Finish(steps_ > 0 ? EOperationStatus::Succeed : EOperationStatus::Failed);
    }
    void OnAbort() override { log_.push_back("abort"); }

private:
    std::vector<std::string>& log_;
    int steps_;
    int updates_ = 0;
};

TEST(OperationLoopTest, StartsAtOnceUpdatesPerFrameAndNotifiesAfterTheFinishingStep) {
    testing::ServiceScope service({});
    std::vector<std::string> log;
    auto op = std::make_shared<CountingOperation>(log, 2);
    // Subscribes before the start, so the order of this entry in the log shows when the
    // notification comes.
    op->Completed([&](AsyncOperationBase& o) {
        log.push_back(std::string("done ") + OperationStatusName(o.Status()));
    });
    AssetPackageService::StartOperation(op);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(op->Status(), EOperationStatus::Processing);
    // Three frames for two steps: the third shows that a finished operation gets no further update
    // and that its callback runs only once.
    AssetPackageService::Update();
    AssetPackageService::Update();
    AssetPackageService::Update();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "done Succeed"}));
    EXPECT_EQ(op->Progress(), 1.0f);
    bool late = false;
    op->Completed([&](AsyncOperationBase&) { late = true; });
    EXPECT_TRUE(late) << "a subscriber to a finished operation is called at once";
}

TEST(OperationLoopTest, FinishingInsideStartIsReportedInTheNextFrame) {
    testing::ServiceScope service({});
    std::vector<std::string> log;
    // Zero steps make OnStart() finish the operation, so it is done before StartOperation()
    // returns while its callback waits for a frame.
    auto op = std::make_shared<CountingOperation>(log, 0);
    bool notified = false;
    op->Completed([&](AsyncOperationBase&) { notified = true; });
    AssetPackageService::StartOperation(op);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(notified) << "never inside the call that started it";
    AssetPackageService::Update();
    EXPECT_TRUE(notified);
}

TEST(OperationLoopTest, ShutdownAbortsRunningOperations) {
    // The log, the operation and the error text live outside the inner scope, because leaving that
    // scope triggers the abort that writes to them.
    std::vector<std::string> log;
    // With 100 steps and a single frame, the operation is sure to be still running at shutdown.
    auto op = std::make_shared<CountingOperation>(log, 100);
    std::string error;
    {
        testing::ServiceScope service({});
        op->Completed([&](AsyncOperationBase& o) { error = o.Error(); });
        AssetPackageService::StartOperation(op);
        AssetPackageService::Update();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "abort"}));
    EXPECT_EQ(op->Status(), EOperationStatus::Failed);
    EXPECT_EQ(error, "aborted");
}

TEST(OperationLoopTest, PackagesByName) {
    testing::ServiceScope service({});
    auto main = AssetPackageService::CreatePackage("Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(AssetPackageService::GetPackage("Main"), main);
    EXPECT_FALSE(AssetPackageService::CreatePackage("Main")) << "a name is taken once";
    // The package name becomes a folder below ContentCache, so one that contains path parts is
    // refused.
    EXPECT_FALSE(AssetPackageService::CreatePackage("../x"));
    EXPECT_FALSE(AssetPackageService::TryGetPackage("Other"));
    // Initialising again after a failure is allowed; after a success it is refused.
    InitializeParameters offline;
    offline.playMode = EPlayMode::OfflinePlayMode;
    // The default settings name no content folders, so an offline start finds nothing to work with
    // and must fail with that reason.
    auto first = main->InitializeAsync(offline);
    EXPECT_FALSE(testing::Await(first));
    EXPECT_NE(first->Error().find("has no content"), std::string::npos) << first->Error();
    EXPECT_EQ(main->InitializeStatus(), EOperationStatus::Failed);
    auto second = main->InitializeAsync(offline);
    EXPECT_FALSE(testing::Await(second));
    // Loading from a package that is not initialised still returns a handle, with status Failed,
    // so callers can check it without testing for null.
    EXPECT_EQ(main->LoadAssetSync("Assets/A/b.txt")->Status(), EOperationStatus::Failed);
}

}  // namespace
}  // namespace tessary
