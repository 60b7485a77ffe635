#pragma once
// FsmGetRemoteConfig: the first state of the online update. Fetches the setting file the content
// server publishes (ApplicationConst.WebUrl + "base_setting.txt"), remembers the newest application
// and resource versions and the repository addresses on the blackboard, reads the application
// version of the local copy, and moves on to the package initialisation.
//
// Every failure - no answer, an HTTP error, a body that is not a setting document, a repository
// address that is not https (only the settings' development repository may be plain http), a local
// copy that cannot be read - logs its reason and sends GetRemoteConfigFailed; the window's retry
// enters the state again from its start.
#include <cstdint>
#include <string>

#include "update/PatchStateNode.h"

namespace tessary {

class FsmGetRemoteConfig : public PatchStateNode {
public:
    static constexpr const char* kTips = "获取服务器配置!";
    // The setting file is small; a longer answer is not one.
    static constexpr std::uint64_t kMaxBodyBytes = 1 << 20;
    static constexpr double kTimeoutSeconds = 60;

    void OnEnter() override;

    // Where the local copy of the setting file lives: the writable data folder + "/" + file name.
    static std::string LocalSettingPath();
    // Whether a repository address from the remote setting file may be used: https, or the same
    // origin (scheme, host and port) as the settings' development repository.
    static bool IsAllowedRepository(const std::string& address);

private:
    Task Run();
    void Fail();
};

}  // namespace tessary
