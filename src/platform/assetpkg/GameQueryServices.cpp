/*
 * Answers whether a file ships with the application by passing the package, name and checksum text
 * unchanged to StreamingAssetsHelper.
 */
#include "platform/assetpkg/GameQueryServices.h"

#include "platform/assetpkg/StreamingAssetsHelper.h"

namespace tessary {

bool GameQueryServices::CompareFileCRC = true;

bool GameQueryServices::Query(const std::string& packageName, const std::string& fileName,
                              const std::string& fileCRC) {
    return StreamingAssetsHelper::FileExists(packageName, fileName, fileCRC);
}

}  // namespace tessary
