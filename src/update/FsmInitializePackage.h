#pragma once
// FsmInitializePackage: initialises the content package for the play mode, starts the patch music,
// and decides whether the update goes on (newest version, manifest, download) or straight to the end.
//
// Online (play modes 2, 3) the repository address is the host address: the remote setting file's
// "cdn_path" + "/" + "res_version", or, in review mode, "audit_path" + "/" + "audit_res". Review mode
// applies while the installed application is newer than the published one and its version ends in
// ".0" (a build under store review).
//
// A failed initialisation, or versions that are not numbers, send InitializeFailed; the retry
// initialises the same package again.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/assetpkg/PackageServices.h"
#include "update/PatchStateNode.h"

namespace tessary {

class AssetPackage;

class FsmInitializePackage : public PatchStateNode {
public:
    static constexpr const char* kTips = "初始化资源包！";
    static constexpr const char* kPatchMusic = "bgm/bgm005";

    // Repository files of the package: host + "/" + file name, on the main and the fallback server.
    class RemoteServices : public IRemoteServices {
    public:
        RemoteServices(std::string defaultHost, std::string fallbackHost)
            : defaultHostServer(std::move(defaultHost)), fallbackHostServer(std::move(fallbackHost)) {}
        std::string GetRemoteMainURL(const std::string& fileName) override {
            return defaultHostServer + "/" + fileName;
        }
        std::string GetRemoteFallbackURL(const std::string& fileName) override {
            return fallbackHostServer + "/" + fileName;
        }

        std::string defaultHostServer;
        std::string fallbackHostServer;
    };

    void OnEnter() override;

    // The decisions below read and write the machine's blackboard; public so that they can be checked
    // one by one. Version texts that are not numbers raise VersionFormatError (update check) or are
    // swallowed (review mode falls back to the normal repository).

    // Whether the remote application version is at least the local one.
    bool CheckAppVersion();
    // The base of RemoteServices: B + "/" + V (see above).
    std::string GetHostServerURL();
    // Play modes 2 and 3: whether the content must be updated.
    bool CheckNeedUpdate();
    // Whether files of the active version for the start-up tags are neither cached nor built in.
    static bool LacksDownloadedFiles(AssetPackage& package);

private:
    Task Run();
    // Fills "LocalAppVersion" when there is no local setting copy; true when it wrote the remote
    // setting file as the local copy (the local version then equals the remote one).
    bool ApplyLocalAppVersion();
    void WriteLocalSettingCopy();
    void PlayPatchMusic();
    void Fail();
};

}  // namespace tessary
