#pragma once
// Opens bundle files whose plain bundle data starts at byte 32 of the file (a
// 32-byte header precedes each bundle); no scrambling.
#include "platform/assetpkg/PackageServices.h"

namespace tessary {

class FileOffsetDecryption : public IDecryptionServices {
public:
    static constexpr uint64_t kBundleOffset = 32;
    DecryptResult LoadAssetBundle(const DecryptFileInfo& fileInfo) override;
    std::unique_ptr<BundleOpenRequest> LoadAssetBundleAsync(const DecryptFileInfo& fileInfo) override;
};

}  // namespace tessary
