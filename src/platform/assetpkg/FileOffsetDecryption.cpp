/*
 * Opens a bundle through a file source that starts at a fixed offset, after an optional checksum
 * check of the file. The asynchronous form wraps the same call in a deferred request.
 */
#include "platform/assetpkg/FileOffsetDecryption.h"

namespace tessary {

DecryptResult FileOffsetDecryption::LoadAssetBundle(const DecryptFileInfo& fileInfo) {
    DecryptResult result;
    if (fileInfo.CheckCRC && !VerifyBundleFileCrc(fileInfo, result.Error)) return result;
    auto source = std::make_unique<OffsetFileSource>(fileInfo.FileLoadPath, kBundleOffset);
    if (!source->IsOpen()) {
        result.Error = "bundle " + fileInfo.BundleName + ": " + source->Error();
        return result;
    }
    std::string error;
    result.Result = BundleReader::Open(*source, error);
    if (!result.Result) {
        result.Error = "bundle " + fileInfo.BundleName + " (" + fileInfo.FileLoadPath + "): " + error;
        return result;
    }
    // The reader was opened on this source, so the two are handed over together; on failure the
    // source is closed with this scope.
    result.ManagedStream = std::move(source);
    return result;
}

std::unique_ptr<BundleOpenRequest> FileOffsetDecryption::LoadAssetBundleAsync(
    const DecryptFileInfo& fileInfo) {
    return std::make_unique<DeferredBundleOpenRequest>(*this, fileInfo);
}

}  // namespace tessary
