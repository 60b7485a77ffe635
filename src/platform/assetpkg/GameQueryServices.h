#pragma once
// The built-in query service the client installs: a file ships inside the
// application when the BuildinFileManifest lists it (with the same CRC-32 text).
#include "platform/assetpkg/PackageServices.h"

namespace tessary {

class GameQueryServices : public IBuildinQueryServices {
public:
    static bool CompareFileCRC;
    bool Query(const std::string& packageName, const std::string& fileName,
               const std::string& fileCRC) override;
};

}  // namespace tessary
