#pragma once
// Long-running operations of the package service, advanced once per frame by
// AssetPackageService::Update() on the main thread.
//
//   None --start--> Processing --Finish--> Succeed | Failed
//
// An operation is started when it is handed to the loop; it may finish in any
// later step. Completion callbacks are called by the loop right after the step
// in which the operation finished, never inside the call that started it; a
// callback added to a finished operation is called at once. Aborting (service
// shutdown) calls the abort step and fails the operation with "aborted".
//
// Custom operations (the update flow's PatchOperation) derive from
// GameAsyncOperation and implement OnStart / OnUpdate / OnAbort.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

enum class EOperationStatus { None = 0, Processing = 1, Succeed = 2, Failed = 3 };

const char* OperationStatusName(EOperationStatus status);

class AsyncOperationBase : public std::enable_shared_from_this<AsyncOperationBase> {
public:
    virtual ~AsyncOperationBase() = default;

    EOperationStatus Status() const { return status_; }
    const std::string& Error() const { return error_; }
    float Progress() const { return progress_; }
    bool IsDone() const {
        return status_ == EOperationStatus::Succeed || status_ == EOperationStatus::Failed;
    }

    // Main thread; at once when the operation has already finished.
    void Completed(std::function<void(AsyncOperationBase&)> callback);

protected:
    virtual void InternalOnStart() = 0;
    virtual void InternalOnUpdate() = 0;
    virtual void InternalOnAbort() {}

    // Ends the operation; a second call is ignored.
    void Finish(EOperationStatus status, std::string error = {});
    void SetProgress(float progress) { progress_ = progress; }

private:
    friend class OperationSystem;
    void Start();
    void Update();
    void Abort();
    void NotifyCompleted();

    EOperationStatus status_ = EOperationStatus::None;
    std::string error_;
    float progress_ = 0.0f;
    bool notified_ = false;
    std::vector<std::function<void(AsyncOperationBase&)>> completed_;
};

class GameAsyncOperation : public AsyncOperationBase {
protected:
    virtual void OnStart() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnAbort() = 0;

private:
    void InternalOnStart() final { OnStart(); }
    void InternalOnUpdate() final { OnUpdate(); }
    void InternalOnAbort() final { OnAbort(); }
};

// The loop itself (owned by AssetPackageService).
class OperationSystem {
public:
    void StartOperation(std::shared_ptr<AsyncOperationBase> operation);
    // One step of every running operation, in start order; operations started during
    // this step run from the next one.
    void Update();
    void AbortAll();
    size_t RunningCount() const { return running_.size() + starting_.size(); }

private:
    std::vector<std::shared_ptr<AsyncOperationBase>> running_;
    std::vector<std::shared_ptr<AsyncOperationBase>> starting_;
    bool updating_ = false;
};

}  // namespace tessary
