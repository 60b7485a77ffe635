#pragma once
// Shared fixtures of the asset manager tests: a sample-like content tree packed with the real content
// builder, a client scope (settings, application folders, a world whose frames tick the manager), and a
// script environment for held script functions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetsManager.h"
#include "platform/app/Application.h"
#include "platform/assetpkg/pack/ContentBuilder.h"
#include "platform/scene/World.h"

namespace tessary::testing {

inline constexpr const char* kPackage = "Sample";
inline constexpr const char* kKey = "TsRy";

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Content laid out like the sample game's under `root`: scripts, UI templates, a sprite, a clip (tag
// "Sound", not built in), a data asset and a shader collection; bundles lua/ui/common/config [Base],
// sound [Sound]. Returns the pack configuration's path.
std::string MakeContent(const std::string& root);

// Packs the configuration as `version` into `repository` (and `builtin` when set); fails the test on error.
void Pack(const std::string& config, const std::string& repository, const std::string& version,
          const std::string& builtin = {});

// One client: the settings (package kPackage, key kKey; or the given settings file), the application
// folders, a world whose Update phase calls AssetsManager::Tick() before any behaviour, and the manager
// initialised.
class ClientScope {
public:
    ClientScope(const std::string& dataFolder, const std::string& builtinFolder,
                const std::string& settingsFile = {});
    ~ClientScope();
    ClientScope(const ClientScope&) = delete;
    ClientScope& operator=(const ClientScope&) = delete;

    AssetsManager& manager() { return manager_; }
    tessary::World& world() { return *world_; }

    void Frame();
    // Frames until `done` holds (true) or `maxFrames` passed (false), sleeping a little per frame so the
    // web worker makes progress.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000);
    // Runs an operation to its end; true when it succeeded.
    bool Await(const std::shared_ptr<tessary::AsyncOperationBase>& operation);
    // StartOperation(playMode) to its end; fails the test when it does not succeed.
    void Start(int playMode);

private:
    tessary::Application app_;
    std::unique_ptr<tessary::World> world_;
    AssetsManager manager_;
};

}  // namespace tessary::testing
