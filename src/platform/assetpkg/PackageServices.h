#pragma once
// The services a package is given when it is initialised: where remote files
// are, which files ship inside the application, and how bundle files are
// opened (and descrambled).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/assetpkg/BundleReader.h"
#include "platform/assetpkg/BundleSource.h"

namespace tessary {

class IRemoteServices {
public:
    virtual ~IRemoteServices() = default;
    // Address of a repository file (bundle, manifest, version file) on the main and the fallback server.
    virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
    virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

class IBuildinQueryServices {
public:
    virtual ~IBuildinQueryServices() = default;
    // Whether the file ships inside the application; `fileCRC` is the manifest's CRC-32 text.
    virtual bool Query(const std::string& packageName, const std::string& fileName,
                       const std::string& fileCRC) = 0;
};

struct DecryptFileInfo {
    std::string BundleName;
    std::string FileLoadPath;
    uint32_t FileLoadCRC = 0;  // CRC-32 of the stored file, from the manifest
    bool CheckCRC = false;     // the package has not verified this file yet: check FileLoadCRC first
};

struct DecryptResult {
    // The opened bundle; it reads from ManagedStream.
    std::unique_ptr<BundleReader> Result;
    // The stream the bundle reads from: the package keeps it open while the bundle is in use.
    std::unique_ptr<BundleSource> ManagedStream;
    std::string Error;
};

// An asynchronous bundle open; the package polls it once per frame.
class BundleOpenRequest {
public:
    virtual ~BundleOpenRequest() = default;
    virtual bool IsDone() = 0;
    virtual DecryptResult TakeResult() = 0;
};

class IDecryptionServices {
public:
    virtual ~IDecryptionServices() = default;
    virtual DecryptResult LoadAssetBundle(const DecryptFileInfo& fileInfo) = 0;
    virtual std::unique_ptr<BundleOpenRequest> LoadAssetBundleAsync(const DecryptFileInfo& fileInfo) = 0;
};

// An asynchronous open that does the synchronous open when it is first polled,
// so the work happens in a later frame than the request.
class DeferredBundleOpenRequest : public BundleOpenRequest {
public:
    DeferredBundleOpenRequest(IDecryptionServices& services, DecryptFileInfo info)
        : services_(services), info_(std::move(info)) {}
    bool IsDone() override;
    DecryptResult TakeResult() override { return std::move(result_); }

private:
    IDecryptionServices& services_;
    DecryptFileInfo info_;
    DecryptResult result_;
    bool done_ = false;
};

// Checks a stored bundle file against its manifest CRC-32; the error names the bundle and both checksums.
bool VerifyBundleFileCrc(const DecryptFileInfo& info, std::string& error);
// The error of a bundle file whose CRC-32 is `crc` instead of the manifest's.
std::string BundleCrcMismatch(const DecryptFileInfo& info, uint32_t crc);

}  // namespace tessary
