#include "platform/assetpkg/FileStreamDecryption.h"

#include "platform/assetpkg/BundleStream.h"

namespace tessary {

DecryptResult FileStreamDecryption::LoadAssetBundle(const DecryptFileInfo& fileInfo) {
    DecryptResult result;
    if (fileInfo.CheckCRC && !VerifyBundleFileCrc(fileInfo, result.Error)) return result;
    auto stream = std::make_unique<BundleStream>(fileInfo.FileLoadPath);
    if (!stream->IsOpen()) {
        result.Error = "bundle " + fileInfo.BundleName + ": " + stream->Error();
        return result;
    }
    std::string error;
    result.Result = BundleReader::Open(*stream, error);
    if (!result.Result) {
        result.Error = "bundle " + fileInfo.BundleName + " (" + fileInfo.FileLoadPath + "): " + error;
        return result;
    }
    result.ManagedStream = std::move(stream);
    return result;
}

std::unique_ptr<BundleOpenRequest> FileStreamDecryption::LoadAssetBundleAsync(
    const DecryptFileInfo& fileInfo) {
    return std::make_unique<DeferredBundleOpenRequest>(*this, fileInfo);
}

}  // namespace tessary
