/*
 * Opens a bundle through a BundleStream, checking the file's CRC-32 first when asked. A file up to
 * the preload limit is checked from the bytes the stream loads, a larger one by a separate check.
 * On success the result carries both the reader and the stream it was opened on.
 */
#include "platform/assetpkg/FileStreamDecryption.h"

#include "platform/assetpkg/BundleStream.h"

namespace tessary {

DecryptResult FileStreamDecryption::LoadAssetBundle(const DecryptFileInfo& fileInfo) {
    DecryptResult result;
    auto stream = std::make_unique<BundleStream>(fileInfo.FileLoadPath);
    if (!stream->IsOpen()) {
        // With checking on, a file that cannot be opened gets the checksum check's message if that
        // fails, and otherwise the stream's own.
        if (fileInfo.CheckCRC && !VerifyBundleFileCrc(fileInfo, result.Error)) return result;
        result.Error = "bundle " + fileInfo.BundleName + ": " + stream->Error();
        return result;
    }
    if (fileInfo.CheckCRC) {
        if (stream->Length() <= BundleStream::kPreloadLimit) {
            // One pass: the bytes read for the checksum are the ones the open and the first
            // loads use (the package releases them once its first asset is read).
            uint32_t crc = 0;
            if (!stream->PreloadWithCrc(crc)) {
                result.Error = "bundle " + fileInfo.BundleName + ": " + stream->Error();
                return result;
            }
            if (crc != fileInfo.FileLoadCRC) {
                result.Error = BundleCrcMismatch(fileInfo, crc);
                return result;
            }
        } else if (!VerifyBundleFileCrc(fileInfo, result.Error)) {
            return result;
        }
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
