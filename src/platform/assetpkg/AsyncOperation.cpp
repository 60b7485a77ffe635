/*
 * Runs operations through their states and steps them in a loop. StartOperation starts an
 * operation at once but parks it in starting_; the next Update moves it to running_, steps it if
 * unfinished, and notifies and removes it once done. AbortAll takes both lists and ends their
 * operations straight away.
 */
#include "platform/assetpkg/AsyncOperation.h"

#include <exception>

#include "platform/assetpkg/AssetLogger.h"

namespace tessary {

const char* OperationStatusName(EOperationStatus status) {
    switch (status) {
        case EOperationStatus::None:
            return "None";
        case EOperationStatus::Processing:
            return "Processing";
        case EOperationStatus::Succeed:
            return "Succeed";
        case EOperationStatus::Failed:
            return "Failed";
    }
    return "?";
}

void AsyncOperationBase::Completed(std::function<void(AsyncOperationBase&)> callback) {
    if (!callback) return;
    // This goes by notified_, not IsDone(): a callback added after Finish but before the loop's
    // notification is queued, and runs in order with the others.
    if (notified_) {
        callback(*this);
    } else {
        completed_.push_back(std::move(callback));
    }
}

void AsyncOperationBase::Finish(EOperationStatus status, std::string error) {
    if (IsDone()) return;
    status_ = status;
    error_ = std::move(error);
    if (status == EOperationStatus::Succeed) progress_ = 1.0f;
}

void AsyncOperationBase::Start() {
    if (status_ != EOperationStatus::None) return;
    status_ = EOperationStatus::Processing;
    InternalOnStart();
}

void AsyncOperationBase::Update() {
    if (status_ == EOperationStatus::Processing) InternalOnUpdate();
}

void AsyncOperationBase::Abort() {
    if (IsDone()) return;
    // The abort step runs before the status changes. If it calls Finish itself, that result stands
    // and the "aborted" below is ignored.
    InternalOnAbort();
    Finish(EOperationStatus::Failed, "aborted");
}

void AsyncOperationBase::NotifyCompleted() {
    if (notified_) return;
    notified_ = true;
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& callback : callbacks) callback(*this);
}

void OperationSystem::StartOperation(std::shared_ptr<AsyncOperationBase> operation) {
    if (!operation) return;
    // Queued before Start, so operations that this one starts from its own start step line up
    // behind it.
    starting_.push_back(operation);
    operation->Start();
}

void OperationSystem::Update() {
    // A step or callback that calls Update again would otherwise step operations in the middle of
    // the running pass.
    if (updating_) return;
    updating_ = true;
    for (auto& op : starting_) running_.push_back(std::move(op));
    starting_.clear();
    // Steps may start new operations (into starting_) but never touch running_.
    for (size_t i = 0; i < running_.size(); ++i) {
        // The copy keeps the operation alive even if a callback empties running_ through AbortAll.
        auto op = running_[i];
        if (!op->IsDone()) {
            try {
                op->Update();
            } catch (const std::exception& e) {
                assetlog::Error(std::string("package operation failed with an exception: ") + e.what());
                op->Finish(EOperationStatus::Failed, e.what());
            }
        }
        if (op->IsDone()) op->NotifyCompleted();
    }
    std::erase_if(running_, [](const auto& op) { return op->IsDone(); });
    updating_ = false;
}

void OperationSystem::AbortAll() {
    auto all = std::move(running_);
    for (auto& op : starting_) all.push_back(std::move(op));
    running_.clear();
    starting_.clear();
    for (auto& op : all) {
        op->Abort();
        op->NotifyCompleted();
    }
}

}  // namespace tessary
