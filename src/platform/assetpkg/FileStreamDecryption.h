#pragma once
// Opens scrambled bundle files through BundleStream with the key of BundleStream::KEY.
#include "platform/assetpkg/PackageServices.h"

namespace tessary {

class FileStreamDecryption : public IDecryptionServices {
public:
    DecryptResult LoadAssetBundle(const DecryptFileInfo& fileInfo) override;
    std::unique_ptr<BundleOpenRequest> LoadAssetBundleAsync(const DecryptFileInfo& fileInfo) override;
};

}  // namespace tessary
