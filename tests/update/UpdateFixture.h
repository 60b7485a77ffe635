#pragma once
// Fixture of the update flow tests: a client scope (settings, folders, asset manager) whose world also
// holds the boot's task host, the "SoundManager" object and the update window from the built-in
// template, plus a recorder of every patch event in the order it was sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../assets/AssetsFixture.h"
#include "platform/fsm/EventGroup.h"
#include "update/PatchOperation.h"
#include "update/PatchWindow.h"

namespace tessary::test {

using testing::TempDir;

// Registers boot, serial and update types once and points the built-in resources at the sample's.
void RegisterTypesOnce();

// Records the class name of each patch event (and the status texts separately).
class PatchEventRecorder {
public:
    PatchEventRecorder();
    std::vector<std::string> events;
    std::vector<std::string> tips;
    size_t Count(const std::string& name) const;

private:
    EventGroup group_;
};

class UpdateClient {
public:
    // `settingsFile`: a settings file for the client (see WriteSettings).
    UpdateClient(const std::string& dataFolder, const std::string& builtinFolder,
                 const std::string& settingsFile);
    ~UpdateClient();

    World& world() { return scope_->world(); }
    PatchWindow& window() { return *window_.TryGet(); }
    PatchEventRecorder& recorder() { return *recorder_; }
    AssetsManager& manager() { return scope_->manager(); }

    // Starts the update flow in a play mode.
    std::shared_ptr<PatchOperation> Start(int playMode);
    // One frame of `seconds` (real time included: the clock is manual).
    void Frame(double seconds = 1.0 / 60);
    // Frames of `frameSeconds` until `done` holds or `timeoutSeconds` of wall time passed (the
    // downloader's back-off between attempts is wall time); false when it never held. The clock only
    // moves with the frames, so a wait on real time lasts a number of frames, however long the
    // transfers take in wall time: frames of 0 s hold such waits while transfers finish.
    bool RunUntil(const std::function<bool()>& done, double timeoutSeconds = 30,
                  double frameSeconds = 1.0 / 60);
    // Frames until a message box is visible; its text, or "" when none appeared.
    std::string WaitForMessage(double timeoutSeconds = 30);
    // Frames until the operation has finished.
    bool RunToEnd(const std::shared_ptr<PatchOperation>& operation, double timeoutSeconds = 30);
    // The visible message texts, oldest first.
    std::vector<std::string> VisibleMessages() const;

private:
    std::unique_ptr<testing::ClientScope> scope_;
    std::unique_ptr<PatchEventRecorder> recorder_;
    Handle<PatchWindow> window_;
};

// Settings with the sample package name and key and `repositoryBase` as the development repository.
std::string WriteSettings(const std::string& folder, const std::string& repositoryBase);

}  // namespace tessary::test
