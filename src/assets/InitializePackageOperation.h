#pragma once
// Brings a package up for a play mode: gets (or creates) the package and runs its initialisation
// with the services of that mode, then ends with the initialisation's result. Run in the package
// service's operation loop; the manager's StartOperation returns it.
//
//   0  editor simulation: the manifest the service simulates from the source tree
//   1  offline: built-in content and cache, bundles opened through FileStreamDecryption
//   2  online, 3 web: as 1, plus the built-in file list and the repository at `hostServer`
//      (base + "/" + resource version) as both main and fallback address
//
// A failed initialisation (or an unknown play mode) fails the operation with the error text; a retry
// is a new operation, which initialises the same package again.
#include <memory>
#include <string>

#include "platform/assetpkg/AsyncOperation.h"
#include "platform/assetpkg/PackageTypes.h"

namespace tessary {
class InitializationOperation;
class IRemoteServices;
}  // namespace tessary

namespace tessary {

// The initialisation parameters of a play mode (table above); `remote` is used in modes 2 and 3.
// False with `error` for an unknown play mode or a source tree that cannot be simulated.
bool InitializeParametersFor(int playMode, const std::string& packageName,
                             std::shared_ptr<tessary::IRemoteServices> remote,
                             tessary::InitializeParameters& parameters, std::string& error);

class InitializePackageOperation : public tessary::GameAsyncOperation {
public:
    InitializePackageOperation(std::string packageName, int playMode, std::string hostServer);

    const std::string& PackageName() const { return packageName_; }
    int PlayMode() const { return playMode_; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override {}

private:
    void Fail(const std::string& error);

    std::string packageName_;
    int playMode_;
    std::string hostServer_;
    std::shared_ptr<tessary::InitializationOperation> initialization_;
};

}  // namespace tessary
