#pragma once
// PlayWhileOperation: a foreground download of further content while the game runs, behind the update
// window. It runs the last four states of the start-up update for one downloader:
//
//   FsmDownloadPackageFiles ─► FsmDownloadPackageOver ─► FsmClearPackageCache ─► FsmUpdaterDone
//
// so a success also writes the download log, makes the manifest version permanent, clears unused
// cache files and warms the shader variants up. The download starts at once (no size question).
//
// A file that finally fails shows the window's message box; its confirm (UserTryDownloadWebFiles)
// ends this operation as failed, and the caller retries with a new downloader. The operation takes
// that retry only after its own downloader failed, and UserBeginDownloadWebFiles only when one of its
// states offered it (none does), so a confirm meant for another flow never moves it.
//
// Main thread only.
#include <memory>

#include "platform/assetpkg/AsyncOperation.h"
#include "platform/fsm/EventGroup.h"
#include "platform/fsm/StateMachine.h"
#include "update/UserEventOffer.h"

namespace tessary {

class IEventMessage;
class ResourceDownloaderOperation;

class PlayWhileOperation : public GameAsyncOperation, public UserEventOffer {
public:
    enum class ESteps { None = 0, Update = 1, Done = 2 };

    explicit PlayWhileOperation(std::shared_ptr<ResourceDownloaderOperation> downloader);
    ~PlayWhileOperation() override;

    ESteps Steps() const { return _steps; }
    StateMachine& Machine() { return *_machine; }

    // Ends the operation as failed now (its owner went away): subscriptions removed, the states left,
    // a download still running cancelled.
    void Stop();

    // The user-event handler (UserBeginDownloadWebFiles, UserTryDownloadWebFiles).
    void OnHandleEventMessage(const IEventMessage& message);

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override { Stop(); }

private:
    void End(EOperationStatus status, std::string error);

    std::unique_ptr<EventGroup> _eventGroup;
    std::unique_ptr<StateMachine> _machine;
    ESteps _steps = ESteps::None;
    std::shared_ptr<ResourceDownloaderOperation> downloader_;
};

}  // namespace tessary
