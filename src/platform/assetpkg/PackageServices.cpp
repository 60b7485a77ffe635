/*
 * Runs a deferred bundle open through the decryption services on its first poll, and compares
 * stored bundle files with the manifest's CRC-32.
 */
#include "platform/assetpkg/PackageServices.h"

#include "platform/assetpkg/Checksum.h"

namespace tessary {

// The first poll blocks for the whole open; done_ then keeps later polls from opening the bundle
// again, even when the result holds an error.
bool DeferredBundleOpenRequest::IsDone() {
    if (!done_) {
        result_ = services_.LoadAssetBundle(info_);
        done_ = true;
    }
    return true;
}

// Compares whatever info.CheckCRC says; testing that flag is left to the caller.
bool VerifyBundleFileCrc(const DecryptFileInfo& info, std::string& error) {
    uint32_t crc = 0;
    std::string why;
    if (!FileCrc32(info.FileLoadPath, crc, why)) {
        error = "bundle " + info.BundleName + ": " + why;
        return false;
    }
    if (crc != info.FileLoadCRC) {
        error = BundleCrcMismatch(info, crc);
        return false;
    }
    return true;
}

std::string BundleCrcMismatch(const DecryptFileInfo& info, uint32_t crc) {
    return "bundle " + info.BundleName + " failed its checksum (CRC-32 " + Crc32Text(crc) + ", manifest says " +
           Crc32Text(info.FileLoadCRC) + "): " + info.FileLoadPath;
}

}  // namespace tessary
